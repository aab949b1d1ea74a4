#pragma once
#include <cstdint>
#include <functional>
#include <utility>

#include "engine/tasks/Coroutine.h"

namespace engine {

/// What a suspended task waits for.
enum class WaitKind : uint8_t { None, NextFrame, Seconds, SecondsRealtime, EndOfFrame, Until };

struct TaskPromise;
using TaskHandle = std::coroutine_handle<TaskPromise>;

/// A stepwise task: a C++20 coroutine the engine resumes once per frame. Create one by calling
/// a coroutine member (`Task Blink() { ... co_await NextFrame{}; ... }`) and hand it to
/// `Component::StartTask`, which owns it from then on. A task can `co_await` another Task,
/// which then runs to its end inside the first.
class [[nodiscard]] Task {
  public:
    using promise_type = TaskPromise;
    Task() = default;
    explicit Task(TaskHandle h) : handle_(h) {}
    Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Task& operator=(Task&& o) noexcept;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task();

    /// Gives up ownership of the coroutine (the scheduler takes it).
    TaskHandle Release() { return std::exchange(handle_, {}); }
    bool Valid() const { return static_cast<bool>(handle_); }

    // Awaiting a task runs it as a child of the awaiting one.
    bool await_ready() const noexcept;
    TaskHandle await_suspend(TaskHandle parent) noexcept;
    void await_resume() const noexcept {}

  private:
    TaskHandle handle_;
};

struct TaskPromise {
    WaitKind wait = WaitKind::None;
    int64_t waitFrame = 0;        // frame in which the wait began (or the frame to resume at)
    double waitUntil = 0;         // clock value for Seconds / SecondsRealtime
    std::function<bool()> until;  // condition for Until
    TaskHandle continuation;      // the task awaiting this one, if any
    TaskPromise* root = this;     // the outermost task of the chain
    TaskHandle leaf;              // on the root: the innermost task now suspended

    Task get_return_object() { return Task{TaskHandle::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(TaskHandle h) noexcept;
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
};

/// Resumes the task in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(TaskHandle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Resumes the task once `seconds` of scaled time have passed (frozen while the time scale is 0).
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(TaskHandle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Resumes the task once `seconds` of unscaled time have passed.
struct WaitSecondsRealtime {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(TaskHandle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Resumes the task after this frame has been drawn.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(TaskHandle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Resumes the task in the first later frame in which `condition` returns true.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(TaskHandle h) noexcept;
    void await_resume() const noexcept {}
};

}  // namespace engine
