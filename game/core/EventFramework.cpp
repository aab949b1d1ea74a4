/*
 * Delivers events synchronously while letting listeners register, remove and post from inside a
 * call. A post takes a stamp and the list length, then walks the slots by index. While any post
 * runs, removals only stamp slots and map entries stay; Compact does the erasing once the
 * outermost post ends. postDepth_ selects between immediate and deferred removal, clock_ orders
 * removals against posts, and needsCompact_ records that erasing is still due.
 */
#include "game/core/EventFramework.h"

#include <algorithm>

namespace {
// Keeps the post depth right even if a listener throws.
struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
    // A copy would lower the depth twice for a single increase.
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};
}  // namespace

EventDispatcher* EventDispatcher::Instance() {
    if (!s_instance) {
        engine::GameObject& object = engine::World::Current().CreateObject("");
        s_instance = &object.AddComponent<EventDispatcher>();
        object.SetName("Singleton - EventDispatcher");
    }
    return s_instance.Get();
}

bool EventDispatcher::HasInstance() {
    return static_cast<bool>(s_instance);
}

void EventDispatcher::Awake() {
    EventDispatcher* registered = s_instance.Get();
    // A second dispatcher destroys its own object and leaves the registered one, with its
    // listeners, in place.
    if (registered && registered != this) {
        gameObject().world().Destroy(gameObject());
        return;
    }
    s_instance = this;
}

void EventDispatcher::OnDestroy() {
    // A discarded duplicate comes through here too; comparing ids keeps it from clearing the
    // registration of the dispatcher in use.
    if (s_instance.id() == gameObject().id()) s_instance = nullptr;
}

void EventDispatcher::RegisterListener(EventID eventID, EventListener callback) {
    _listeners[eventID].slots.push_back({callback, 0});
}

// Live means not removed: a slot whose owner has been destroyed still counts, so its entry is
// kept.
bool EventDispatcher::HasLive(const Entry& e) {
    return std::any_of(e.slots.begin(), e.slots.end(), IsLive);
}

void EventDispatcher::PostEvent(EventID eventID, void* param) {
    auto it = _listeners.find(eventID);
    if (it == _listeners.end()) return;
    Entry& entry = it->second;
    if (!HasLive(entry)) {
        // An outer post may be walking this entry; drop it once all posts are over.
        if (postDepth_ == 0) {
            _listeners.erase(it);
        } else {
            entry.dropPending = true;
            needsCompact_ = true;
        }
        return;
    }
    CallListeners(entry, param);
}

void EventDispatcher::CallListeners(Entry& entry, void* param) {
    // The post sees the list as it is now: slots appended later lie past `count`, slots
    // removed later carry a stamp after `start`. Map nodes stay put while posts run.
    const uint64_t start = ++clock_;
    const size_t count = entry.slots.size();
    {
        DepthGuard guard(postDepth_);
        for (size_t i = 0; i < count; ++i) {
            const Slot& slot = entry.slots[i];
            // Say this post starts at 5 and its first listener removes the third, stamped 6: this
            // post still calls the third, but a nested post starting at 7 skips it.
            if (slot.removedAt != 0 && slot.removedAt < start) continue;
            // A copy: the call may append to the list and move its storage.
            EventListener listener = slot.listener;
            if (listener.IsCallable()) listener.thunk(listener.owner, param);
        }
    }
    // The guard's scope has ended, so the outermost post sees 0 here and a nested one sees at
    // least 1. If a listener throws, this line is skipped and the flag waits for a later post.
    if (postDepth_ == 0 && needsCompact_) Compact();
}

void EventDispatcher::RemoveListener(EventID eventID, EventListener callback) {
    auto it = _listeners.find(eventID);
    if (it == _listeners.end()) return;
    auto& slots = it->second.slots;
    // Walking backwards turns A, B, A into A, B. Slots already stamped are passed over, so a
    // second removal during the same post takes the earlier A.
    for (size_t i = slots.size(); i-- > 0;) {
        if (!IsLive(slots[i]) || !(slots[i].listener == callback)) continue;
        if (postDepth_ == 0) {
            slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            // Erasing now would shift the slots a running post is indexing.
            slots[i].removedAt = ++clock_;
            needsCompact_ = true;
        }
        return;
    }
}

void EventDispatcher::ClearAllListener() {
    if (postDepth_ == 0) {
        _listeners.clear();
        return;
    }
    const uint64_t stamp = ++clock_;
    for (auto& [id, entry] : _listeners) {
        for (Slot& s : entry.slots)
            if (IsLive(s)) s.removedAt = stamp;
        entry.dropPending = true;
    }
    needsCompact_ = true;
}

void EventDispatcher::Compact() {
    needsCompact_ = false;
    for (auto it = _listeners.begin(); it != _listeners.end();) {
        Entry& entry = it->second;
        std::erase_if(entry.slots, [](const Slot& s) { return !IsLive(s); });
        // A marked entry that has gained a live listener since is kept and unmarked; one emptied
        // by RemoveListener alone was never marked and stays.
        if (entry.dropPending && entry.slots.empty()) {
            it = _listeners.erase(it);
        } else {
            entry.dropPending = false;
            ++it;
        }
    }
}

// An entry may hold no live listener, so true here does not mean that ListenerCount is above 0.
bool EventDispatcher::HasEntry(EventID eventID) const {
    return _listeners.contains(eventID);
}

size_t EventDispatcher::ListenerCount(EventID eventID) const {
    auto it = _listeners.find(eventID);
    if (it == _listeners.end()) return 0;
    return static_cast<size_t>(
        std::count_if(it->second.slots.begin(), it->second.slots.end(), IsLive));
}

void EventDispatcherExtension::RegisterListener(engine::Component*, EventID eventID,
                                                EventListener callback) {
    EventDispatcher::Instance()->RegisterListener(eventID, callback);
}

// With no dispatcher registered, this creates one, whose empty map means the post calls nothing.
void EventDispatcherExtension::PostEvent(engine::Component*, EventID eventID, void* param) {
    EventDispatcher::Instance()->PostEvent(eventID, param);
}

void EventDispatcherExtension::PostEvent(engine::Component*, EventID eventID) {
    EventDispatcher::Instance()->PostEvent(eventID, nullptr);
}
