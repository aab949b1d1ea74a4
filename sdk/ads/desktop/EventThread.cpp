/*
 * Runs queued calls one at a time on a thread of its own, while Deliver blocks its caller until
 * the call it queued has returned.
 */
#include "sdk/ads/EventThread.h"

namespace sdk::ads {

EventThread::EventThread() : thread_([this] { Loop(); }) {}

EventThread::~EventThread() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void EventThread::Deliver(std::function<void()> call) {
    std::unique_lock<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
    // The ticket number of this call: calls finish in queue order, so finished_ reaching it means
    // this one is done.
    uint64_t mine = ++queued_;
    wake_.notify_one();
    done_.wait(lock, [&] { return finished_ >= mine; });
}

void EventThread::Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !calls_.empty(); });
        if (calls_.empty()) return;
        std::function<void()> call = std::move(calls_.front());
        calls_.pop_front();
        lock.unlock();
        call();
        lock.lock();
        ++finished_;
        done_.notify_all();
    }
}

}  // namespace sdk::ads
