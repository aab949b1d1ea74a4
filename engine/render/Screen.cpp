/*
 * Holds the program's one screen size and its safe insets. Both setters bump the generation only
 * on a real change, so a layout that remembers the number can skip needless work.
 */
#include "engine/render/Screen.h"

namespace engine {
namespace {
int width = 540;
int height = 960;
SafeInsets safe;
unsigned generation = 0;
}  // namespace

int Screen::Width() {
    return width;
}
int Screen::Height() {
    return height;
}
void Screen::SetSize(int w, int h) {
    int was = width, wasH = height;
    // A side that is not positive keeps its old value: SetSize(0, 800) changes only the height.
    if (w > 0) width = w;
    if (h > 0) height = h;
    if (width != was || height != wasH) ++generation;
}
SafeInsets Screen::Safe() {
    return safe;
}
void Screen::SetSafe(SafeInsets insets) {
    auto fix = [](int v) { return v > 0 ? v : 0; };
    insets = {fix(insets.left), fix(insets.top), fix(insets.right), fix(insets.bottom)};
    if (insets.left == safe.left && insets.top == safe.top && insets.right == safe.right &&
        insets.bottom == safe.bottom)
        return;
    safe = insets;
    ++generation;
}
unsigned Screen::Generation() {
    return generation;
}

}  // namespace engine
