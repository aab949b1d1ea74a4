#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace sdk::ads {

/// The thread on which the first network's SDK raises its events, as its platform does.
/// Deliver hands a call to the thread and returns once it has run there, so the order in which
/// events reach a listener, and the frame in which they do, is the same on every run. Stopped
/// and joined on destruction.
class EventThread {
  public:
    EventThread();
    ~EventThread();
    EventThread(const EventThread&) = delete;
    EventThread& operator=(const EventThread&) = delete;

    /// Runs `call` on the event thread and waits for it to finish.
    void Deliver(std::function<void()> call);
    /// True when the caller is the event thread.
    bool OnThread() const { return std::this_thread::get_id() == thread_.get_id(); }

  private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<std::function<void()>> calls_;
    uint64_t queued_ = 0;
    uint64_t finished_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace sdk::ads
