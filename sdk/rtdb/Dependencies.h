#pragma once
#include <functional>

namespace sdk::rtdb {

/// Whether the client can run here.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableMissing,
    UnavailableOther
};

/// Checks what the client needs (libcurl with http and https) and reports; the completion runs
/// before this returns.
void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus status)> done);

}  // namespace sdk::rtdb
