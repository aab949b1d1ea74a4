/*
 * Holds the process-wide screen size and the pointer to the current platform, which is not owned
 * here.
 */
#include "engine/platform/Platform.h"

namespace engine {
namespace {
int width = 540;
int height = 960;
}  // namespace

int Screen::Width() {
    return width;
}
int Screen::Height() {
    return height;
}
void Screen::SetSize(int w, int h) {
    // Each side is checked alone: SetSize(0, 800) keeps the width and changes the height.
    if (w > 0) width = w;
    if (h > 0) height = h;
}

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
