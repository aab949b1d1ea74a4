#pragma once
#include <memory>
#if !defined(__EMSCRIPTEN__)
#include <mutex>
#endif

namespace engine {

/// A shared pointer replaced and read whole from any thread, with std::atomic's load and store.
/// A small mutex guards the pointer: libstdc++ 12's std::atomic<std::shared_ptr> releases its
/// internal lock with a relaxed store, which ThreadSanitizer rightly cannot see as ordering the
/// reader after the writer. The browser build runs one thread and needs no lock.
template <class T>
class AtomicShared {
  public:
    std::shared_ptr<T> load() const {
#if !defined(__EMSCRIPTEN__)
        std::lock_guard lock(mutex_);
#endif
        return value_;
    }
    void store(std::shared_ptr<T> value) {
        // The old value is released outside the lock: its destructor may run arbitrary code.
        std::shared_ptr<T> old;
        {
#if !defined(__EMSCRIPTEN__)
            std::lock_guard lock(mutex_);
#endif
            old.swap(value_);
            value_ = std::move(value);
        }
    }

  private:
#if !defined(__EMSCRIPTEN__)
    mutable std::mutex mutex_;
#endif
    std::shared_ptr<T> value_;
};

}  // namespace engine
