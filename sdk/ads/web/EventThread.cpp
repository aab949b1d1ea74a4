#include "sdk/ads/EventThread.h"

namespace sdk::ads {

// The browser build has no threads: the page's one thread stands for the event thread, and a
// delivery runs at once, in the same order and frame as on a thread of its own.
EventThread::EventThread() = default;

EventThread::~EventThread() = default;

void EventThread::Deliver(std::function<void()> call) {
    call();
}

void EventThread::Loop() {}

}  // namespace sdk::ads
