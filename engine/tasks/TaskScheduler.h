#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Handle.h"
#include "engine/tasks/Task.h"

namespace engine {

class Component;

/// Owns every running task and resumes them in the frame's two task phases. Tasks belong to a
/// component: they die with it and are stopped when its object is deactivated.
class TaskScheduler {
  public:
    TaskScheduler() = default;
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    /// Runs `task` at once up to its first wait and keeps it if it has not finished.
    void Start(Component& owner, std::string_view name, Task task);
    /// Stops every task of `owner` named `name`.
    void Stop(const Component& owner, std::string_view name);
    /// Stops every task of `owner`.
    void StopAll(const Component& owner);
    /// True when `owner` has a running task named `name`.
    bool IsRunning(const Component& owner, std::string_view name) const;
    /// Number of live tasks.
    size_t Count() const;

    /// Resumes tasks waiting for the next frame, a time or a condition.
    void ResumeFrameTasks();
    /// Resumes tasks waiting for the end of the frame.
    void ResumeEndOfFrameTasks();
    /// Drops every task (the world is shutting down).
    void Clear();

  private:
    struct Slot {
        Component* owner = nullptr;
        std::string name;
        TaskHandle root;
        bool running = false;
        bool stopRequested = false;
    };
    bool Ready(const TaskPromise& p, bool endOfFramePhase) const;
    void ResumeSlot(Slot& slot);
    void Kill(Slot& slot);
    void Compact();

    std::vector<std::unique_ptr<Slot>> slots_;
    int depth_ = 0;  // > 0 while a phase iterates, so removals are deferred
    bool dirty_ = false;
    int64_t endOfFrameDone_ = -1;  // frame whose end-of-frame phase has run
    friend struct EndOfFrame;
};

}  // namespace engine
