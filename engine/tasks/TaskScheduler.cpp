/*
 * Keeps started coroutines in slots and resumes each one once its wait is over. A start runs the
 * task at once to its first wait; after that, the frame pass and the end-of-frame pass ask Ready
 * about the innermost task of a chain and continue it through ResumeSlot. Stopping destroys the
 * coroutine, or only flags it while it is executing. Emptied slots stay in the vector until no
 * pass or start is under way, which depth_ and dirty_ track.
 */
#include "engine/tasks/TaskScheduler.h"

#include <algorithm>

#include "engine/scene/Component.h"
#include "engine/time/Time.h"

namespace engine {

TaskScheduler::~TaskScheduler() {
    Clear();
}

void TaskScheduler::Start(Component& owner, std::string_view name, Task task) {
    TaskHandle h = task.Release();
    if (!h) return;
    auto slot = std::make_unique<Slot>();
    owner.hadTasks_ = true;
    slot->owner = &owner;
    slot->name = std::string(name);
    slot->root = h;
    h.promise().leaf = h;
    Slot& ref = *slot;
    // The slot lives behind a unique_ptr, so `ref` stays valid when tasks started from within this
    // one make the vector grow.
    slots_.push_back(std::move(slot));
    ++depth_;
    ResumeSlot(ref);
    --depth_;
    if (depth_ == 0 && dirty_) Compact();
}

void TaskScheduler::Kill(Slot& slot) {
    if (!slot.root) return;
    if (slot.running) {
        // A task cannot destroy the frame it is running in; it goes when it next suspends.
        slot.stopRequested = true;
        return;
    }
    slot.root.destroy();
    slot.root = {};
    slot.owner = nullptr;
    dirty_ = true;
}

void TaskScheduler::Stop(const Component& owner, std::string_view name) {
    for (auto& s : slots_)
        if (s->owner == &owner && s->root && s->name == name) Kill(*s);
    if (depth_ == 0 && dirty_) Compact();
}

void TaskScheduler::StopAll(const Component& owner) {
    if (!owner.hadTasks_) return;  // retiring pooled objects asks this for every component
    for (auto& s : slots_)
        if (s->owner == &owner && s->root) Kill(*s);
    if (depth_ == 0 && dirty_) Compact();
}

bool TaskScheduler::IsRunning(const Component& owner, std::string_view name) const {
    return std::any_of(slots_.begin(), slots_.end(), [&](const auto& s) {
        // A task flagged to stop while it executes already counts as gone.
        return s->owner == &owner && s->root && !s->stopRequested && s->name == name;
    });
}

size_t TaskScheduler::Count() const {
    return static_cast<size_t>(std::count_if(
        slots_.begin(), slots_.end(), [](const auto& s) { return s->root && !s->stopRequested; }));
}

bool TaskScheduler::Ready(const TaskPromise& p, bool endOfFramePhase) const {
    int64_t frame = Time::FrameCount();
    if (endOfFramePhase) return p.wait == WaitKind::EndOfFrame && frame >= p.waitFrame;
    // With waitFrame 7 nothing here is due before frame 8, even if the time has passed or the
    // condition holds. The end-of-frame test above accepts frame 7 itself.
    if (frame <= p.waitFrame) return false;
    switch (p.wait) {
        case WaitKind::NextFrame:
            return true;
        case WaitKind::Seconds:
            return Time::Reached(Time::ScaledTime(), p.waitUntil);
        case WaitKind::SecondsRealtime:
            return Time::Reached(Time::UnscaledTime(), p.waitUntil);
        case WaitKind::Until:
            return !p.until || p.until();
        default:
            return false;
    }
}

void TaskScheduler::ResumeSlot(Slot& slot) {
    slot.running = true;
    TaskHandle leaf = slot.root.promise().leaf;
    TaskPromise& p = leaf.promise();
    // Cleared before the resume, so that a wait the task sets up while it runs is not wiped.
    p.wait = WaitKind::None;
    p.until = nullptr;
    leaf.resume();
    // Must come before Kill, which would otherwise only flag the slot again instead of destroying
    // the coroutine.
    slot.running = false;
    if (slot.stopRequested || slot.root.done()) {
        slot.stopRequested = false;
        Kill(slot);
    }
}

void TaskScheduler::ResumeFrameTasks() {
    ++depth_;
    // `n` is fixed up front: a task started during the pass has already run to its first wait and
    // is not visited again. Compacting in mid-loop would leave `n` too large, hence the raised
    // depth_.
    for (size_t i = 0, n = slots_.size(); i < n; ++i) {
        Slot& s = *slots_[i];
        if (s.root && Ready(s.root.promise().leaf.promise(), false)) ResumeSlot(s);
    }
    --depth_;
    if (depth_ == 0 && dirty_) Compact();
}

void TaskScheduler::ResumeEndOfFrameTasks() {
    ++depth_;
    for (size_t i = 0, n = slots_.size(); i < n; ++i) {
        Slot& s = *slots_[i];
        if (s.root && Ready(s.root.promise().leaf.promise(), true)) ResumeSlot(s);
    }
    endOfFrameDone_ = Time::FrameCount();
    --depth_;
    if (depth_ == 0 && dirty_) Compact();
}

void TaskScheduler::Compact() {
    std::erase_if(slots_, [](const auto& s) { return !s->root; });
    dirty_ = false;
}

void TaskScheduler::Clear() {
    for (auto& s : slots_) {
        // A coroutine handle does not own its frame, so erasing the slot alone would leak it.
        if (s->root) s->root.destroy();
        s->root = {};
    }
    slots_.clear();
    dirty_ = false;
}

}  // namespace engine
