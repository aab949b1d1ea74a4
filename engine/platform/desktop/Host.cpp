/*
 * Meets the host hooks with no-ops, so callers need no platform branch.
 */
#include "engine/platform/Host.h"

namespace engine::host {

void Attach() {}

void DataChanged() {}

bool StopsCallingWhileHidden() {
    return false;
}

}  // namespace engine::host
