#include "engine/platform/Host.h"
#include "engine/platform/web/WebHost.h"

namespace engine::host {

void Attach() {
    web::Install();
}

void DataChanged() {
    // The store's file lives in memory until written out to the browser's storage.
    web::PersistData();
}

bool StopsCallingWhileHidden() {
    return true;
}

}  // namespace engine::host
