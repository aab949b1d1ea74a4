#pragma once
#include <functional>
#include <vector>

namespace engine {

/// A list of listeners called in the order they were added (a control's event).
template <class... Args>
class Signal {
  public:
    using Listener = std::function<void(Args...)>;
    /// Adds a listener; it is called on every later Invoke.
    void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    bool empty() const { return listeners_.empty(); }
    /// Calls the listeners present when the call began (one added meanwhile waits for the next).
    void Invoke(Args... args) {
        size_t n = listeners_.size();
        for (size_t i = 0; i < n && i < listeners_.size(); ++i) {
            Listener l = listeners_[i];  // a listener may clear the list while it runs
            if (l) l(args...);
        }
    }

  private:
    std::vector<Listener> listeners_;
};

}  // namespace engine
