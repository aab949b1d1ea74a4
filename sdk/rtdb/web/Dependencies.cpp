#include "sdk/rtdb/Dependencies.h"

namespace sdk::rtdb {

// In the browser the client reads through the browser's own fetch, always there.
void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus status)> done) {
    if (done) done(DependencyStatus::Available);
}

}  // namespace sdk::rtdb
