#pragma once
#include <atomic>
#include <memory>

namespace engine {

#if defined(__EMSCRIPTEN__)
/// A shared pointer replaced and read whole, with std::atomic's load and store. The browser
/// build's standard library has no std::atomic<std::shared_ptr>; it runs one thread, so a plain
/// shared pointer behaves the same there.
template <class T>
class AtomicShared {
  public:
    std::shared_ptr<T> load() const { return value_; }
    void store(std::shared_ptr<T> value) { value_ = std::move(value); }

  private:
    std::shared_ptr<T> value_;
};
#else
/// A shared pointer replaced and read whole from any thread.
template <class T>
using AtomicShared = std::atomic<std::shared_ptr<T> >;
#endif

}  // namespace engine
