#pragma once
#include <memory>
#include <mutex>

namespace engine {

/// A shared pointer replaced and read whole from any thread, with std::atomic's load and store.
/// A small mutex guards the pointer: libstdc++ 12's std::atomic<std::shared_ptr> releases its
/// internal lock with a relaxed store, which ThreadSanitizer rightly cannot see as ordering the
/// reader after the writer. In the browser build, which runs one thread, it is never contended.
template <class T>
class AtomicShared {
  public:
    std::shared_ptr<T> load() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void store(std::shared_ptr<T> value) {
        // The old value is released outside the lock: its destructor may run arbitrary code.
        std::shared_ptr<T> old;
        {
            std::lock_guard lock(mutex_);
            old.swap(value_);
            value_ = std::move(value);
        }
    }

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<T> value_;
};

}  // namespace engine
