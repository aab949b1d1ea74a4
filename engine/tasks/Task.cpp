/*
 * Links awaited tasks into a chain that can be resumed from its root. Awaiting a child stores the
 * parent as its continuation and points the root's leaf at the child; when the child ends, its
 * final suspend points the leaf back and resumes the parent. The frame awaiters write the kind of
 * wait and its frame, deadline or condition into the innermost promise, where TaskScheduler reads
 * them.
 */
#include "engine/tasks/Task.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"

namespace engine {

Task& Task::operator=(Task&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(o.handle_, {});
    }
    return *this;
}

Task::~Task() {
    if (handle_) handle_.destroy();
}

// An empty or finished child does not suspend the parent, so await_suspend can use handle_
// unchecked.
bool Task::await_ready() const noexcept {
    return !handle_ || handle_.done();
}

TaskHandle Task::await_suspend(TaskHandle parent) noexcept {
    TaskPromise& child = handle_.promise();
    child.continuation = parent;
    child.root = parent.promise().root;
    child.root->leaf = handle_;
    return handle_;  // start the child at once
}

// Returning the parent's handle resumes it at once; with no parent, the no-op handle gives control
// back to whoever resumed the task.
std::coroutine_handle<> TaskPromise::FinalAwaiter::await_suspend(TaskHandle h) noexcept {
    TaskPromise& p = h.promise();
    if (p.continuation) {
        p.root->leaf = p.continuation;
        return p.continuation;
    }
    return std::noop_coroutine();
}

// The coroutine then reaches its final suspend, so a parent awaiting a failed child goes on as if
// it had finished.
void TaskPromise::unhandled_exception() {
    // A failing task ends; the game goes on.
    try {
        throw;
    } catch (const std::exception& e) {
        Log(std::string("task ended by an error: ") + e.what());
    } catch (...) {
        Log("task ended by an unknown error");
    }
}

namespace {
TaskPromise& Leaf(TaskHandle h) {
    return h.promise();
}
}  // namespace

void NextFrame::await_suspend(TaskHandle h) const noexcept {
    TaskPromise& p = Leaf(h);
    p.wait = WaitKind::NextFrame;
    p.waitFrame = Time::FrameCount();
}

void WaitSeconds::await_suspend(TaskHandle h) const noexcept {
    TaskPromise& p = Leaf(h);
    p.wait = WaitKind::Seconds;
    p.waitFrame = Time::FrameCount();
    p.waitUntil = Time::ScaledTime() + seconds;
}

void WaitSecondsRealtime::await_suspend(TaskHandle h) const noexcept {
    TaskPromise& p = Leaf(h);
    p.wait = WaitKind::SecondsRealtime;
    p.waitFrame = Time::FrameCount();
    p.waitUntil = Time::UnscaledTime() + seconds;
}

void EndOfFrame::await_suspend(TaskHandle h) const noexcept {
    TaskPromise& p = Leaf(h);
    p.wait = WaitKind::EndOfFrame;
    int64_t frame = Time::FrameCount();
    // Awaited during this frame's own end-of-frame phase: wait for the next one.
    bool phaseDone = World::Current().tasks().endOfFrameDone_ == frame;
    // Once frame 8's phase has run, this gives 9; before that it gives 8.
    p.waitFrame = phaseDone ? frame + 1 : frame;
}

void WaitUntil::await_suspend(TaskHandle h) noexcept {
    TaskPromise& p = Leaf(h);
    p.wait = WaitKind::Until;
    p.waitFrame = Time::FrameCount();
    p.until = std::move(condition);
}

}  // namespace engine
