/*
 * Keeps the current backend as a plain pointer, which does not own it.
 */
#include "engine/platform/Platform.h"

namespace engine {

namespace {
Platform* currentPlatform = nullptr;
}

Platform* Platform::Current() {
    return currentPlatform;
}

void Platform::SetCurrent(Platform* platform) {
    currentPlatform = platform;
}

}  // namespace engine
