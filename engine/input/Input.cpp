#include "engine/input/Input.h"

#include "engine/core/Assert.h"

namespace engine {
namespace {
struct Finger {
    bool used = false;      // slot holds a finger (down, or lifted awaiting its Ended frame)
    bool down = false;      // finger currently on the screen
    bool pressed = false;   // went down since the last frame
    bool released = false;  // lifted since the last frame
    bool canceled = false;
    bool moved = false;
    int id = 0;
    Vec2 position;
    Vec2 framePosition;  // position at the previous frame
};
struct State {
    std::array<Finger, Input::MAX_TOUCHES> fingers{};
    std::array<Touch, Input::MAX_TOUCHES> touches{};
    int count = 0;
};
State state;

Finger* FindFinger(int id) {
    for (auto& f : state.fingers)
        if (f.used && f.id == id) return &f;
    return nullptr;
}
}  // namespace

int Input::TouchCount() {
    return state.count;
}

const Touch& Input::GetTouch(int index) {
    VX_ASSERT(index >= 0 && index < state.count);
    return state.touches[static_cast<size_t>(index)];
}

void Input::FingerDown(int fingerId, Vec2 position) {
    Finger* f = FindFinger(fingerId);
    if (!f) {
        for (auto& slot : state.fingers)
            if (!slot.used) {
                f = &slot;
                break;
            }
        if (!f) return;  // more fingers than we track
        *f = Finger{};
        f->used = true;
        f->id = fingerId;
        f->framePosition = position;
    }
    f->down = true;
    f->pressed = true;
    f->position = position;
}

void Input::FingerMove(int fingerId, Vec2 position) {
    Finger* f = FindFinger(fingerId);
    if (!f || !f->down) return;
    if (!(f->position == position)) f->moved = true;
    f->position = position;
}

void Input::FingerUp(int fingerId, Vec2 position) {
    Finger* f = FindFinger(fingerId);
    if (!f || !f->down) return;
    f->down = false;
    f->released = true;
    f->position = position;
}

void Input::CancelAll() {
    for (auto& f : state.fingers)
        if (f.used && f.down) {
            f.down = false;
            f.released = true;
            f.canceled = true;
        }
}

void Input::BeginFrame() {
    // Fingers that ended last frame are gone now.
    for (auto& f : state.fingers)
        if (f.used && !f.down && !f.pressed && !f.released) f.used = false;
    state.count = 0;
    for (auto& f : state.fingers) {
        if (!f.used) continue;
        Touch& t = state.touches[static_cast<size_t>(state.count++)];
        t.fingerId = f.id;
        t.position = f.position;
        t.deltaPosition = f.position - f.framePosition;
        if (f.pressed)
            t.phase = TouchPhase::Began;
        else if (f.released)
            t.phase = f.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
        else if (f.moved)
            t.phase = TouchPhase::Moved;
        else
            t.phase = TouchPhase::Stationary;
        // A tap shorter than a frame still reports Began; its Ended follows next frame.
        if (f.pressed && f.released) {
            f.pressed = false;
            f.down = false;
        } else {
            f.pressed = false;
            f.released = false;
        }
        f.moved = false;
        f.canceled = f.canceled && f.released;
        f.framePosition = f.position;
    }
}

void Input::Reset() {
    state = State{};
}

}  // namespace engine
