/*
 * Keeps a list of the living cameras and maps points between world units and screen pixels. The
 * constructor and destructor maintain the list that main() scans. Both point conversions take
 * their scale from PixelsPerUnit() and read the screen size on every call, so a result holds only
 * until that size changes.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <vector>

#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {
// Cameras in creation order; few, so a linear scan is the fastest lookup.
std::vector<Camera*>& AllCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}
}  // namespace

Camera::Camera() {
    AllCameras().push_back(this);
}

Camera::~Camera() {
    auto& all = AllCameras();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

Camera* Camera::main() {
    for (Camera* c : AllCameras())
        if (c->isActiveAndEnabled() && !c->gameObject().IsDestroying()) return c;
    return nullptr;
}

float Camera::PixelsPerUnit() const {
    // The floor keeps the division finite for a zero or negative size. With height 960 and size 5
    // the result is 960 / 10 = 96.
    float size = orthographicSize > 1e-6f ? orthographicSize : 1e-6f;
    return static_cast<float>(Screen::Height()) / (2 * size);
}

float Camera::HalfWidth() const {
    return orthographicSize * static_cast<float>(Screen::Width()) /
           static_cast<float>(Screen::Height());
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 eye = transform().Position();
    float ppu = PixelsPerUnit();
    return {(world.x - eye.x) * ppu + static_cast<float>(Screen::Width()) * 0.5f,
            (world.y - eye.y) * ppu + static_cast<float>(Screen::Height()) * 0.5f, world.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Vec3 eye = transform().Position();
    float ppu = PixelsPerUnit();
    return {(screen.x - static_cast<float>(Screen::Width()) * 0.5f) / ppu + eye.x,
            (screen.y - static_cast<float>(Screen::Height()) * 0.5f) / ppu + eye.y, screen.z};
}

}  // namespace engine
