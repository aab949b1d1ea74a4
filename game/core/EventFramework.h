#pragma once
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/scene/World.h"

/// The three events the balls post.
enum class EventID : int32_t {
    OnSliderLevel = 0,
    OnSetScore = 1,
    OnSoundBreak = 2,
};

/// An event listener: an operation bound to an object. Two listeners are the same when they
/// call the same operation on the same object. A listener whose owner has been destroyed is
/// kept but no longer called. Build one with MakeListener.
struct EventListener {
    engine::Component* owner = nullptr;  // nullptr: a free function, always callable
    engine::ObjectId ownerId{};
    void (*thunk)(engine::Component* owner, void* param) = nullptr;
    const void* operation = nullptr;  // one address per bound operation

    bool operator==(const EventListener& o) const {
        // The id too: a later component may reuse a dead owner's address.
        return owner == o.owner && ownerId == o.ownerId && operation == o.operation;
    }
    /// False once the owner's object has been destroyed.
    bool IsCallable() const { return owner == nullptr || engine::IsObjectAlive(ownerId); }
};

namespace event_detail {
template <auto Operation>
inline constexpr char operationTag = 0;

template <class T, auto Method>
void CallMember(engine::Component* owner, void* param) {
    T* self = static_cast<T*>(owner);
    if constexpr (std::is_invocable_v<decltype(Method), T*, void*>)
        (self->*Method)(param);
    else
        (self->*Method)();
}

template <auto Function>
void CallFree(engine::Component*, void* param) {
    if constexpr (std::is_invocable_v<decltype(Function), void*>)
        Function(param);
    else
        Function();
}
}  // namespace event_detail

/// A listener that calls `Method` (a member `void ()` or `void (void*)` of T) on `owner`,
/// e.g. `MakeListener<&GameManager::OnScore>(this)`.
template <auto Method, class T>
EventListener MakeListener(T* owner) {
    static_assert(std::is_base_of_v<engine::Component, T>, "listeners belong to components");
    return {owner, owner ? owner->gameObject().id() : engine::ObjectId{},
            &event_detail::CallMember<T, Method>, &event_detail::operationTag<Method>};
}

/// A listener that calls the free function `Function` (`void ()` or `void (void*)`).
template <auto Function>
EventListener MakeListener() {
    return {nullptr, {}, &event_detail::CallFree<Function>, &event_detail::operationTag<Function>};
}

/// The scene-wide event hub. Posts call the listeners of an event synchronously, in
/// registration order; a post with a null parameter allocates nothing. Main thread only.
class EventDispatcher : public engine::Component {
  public:
    /// The registered dispatcher; creates the object "Singleton - EventDispatcher" carrying a
    /// new one when none is registered. Never null (needs a current world).
    static EventDispatcher* Instance();
    /// True when a live dispatcher is registered. Never creates one.
    static bool HasInstance();

    /// Appends `callback` to the event's list; no duplicate check (twice registered, twice called).
    void RegisterListener(EventID eventID, EventListener callback);
    /// Calls every listener registered for the event when the post begins, with `param`.
    void PostEvent(EventID eventID, void* param = nullptr);
    /// Removes the last occurrence of `callback` from the event's list; the entry stays.
    void RemoveListener(EventID eventID, EventListener callback);
    /// Removes every entry.
    void ClearAllListener();

    void Awake() override;
    void OnDestroy() override;
    std::string_view TypeName() const override { return "EventDispatcher"; }

    /// Test view: whether the map holds an entry for the event, and its live listener count.
    bool HasEntry(EventID eventID) const;
    size_t ListenerCount(EventID eventID) const;

  private:
    struct Slot {
        EventListener listener;
        // 0 while registered; else the stamp of its removal during a post (physically
        // dropped when the outermost post ends), so posts that began earlier still call it.
        uint64_t removedAt = 0;
    };
    struct Entry {
        std::vector<Slot> slots;
        bool dropPending = false;  // found empty by a nested post; dropped when posts end
    };

    static bool IsLive(const Slot& s) { return s.removedAt == 0; }
    static bool HasLive(const Entry& e);
    void CallListeners(Entry& entry, void* param);
    void Compact();

    static inline engine::Ref<EventDispatcher> s_instance;
    std::unordered_map<EventID, Entry> _listeners;
    int postDepth_ = 0;
    uint64_t clock_ = 0;
    bool needsCompact_ = false;
};

/// Shortcuts any component can call on itself; each goes through EventDispatcher::Instance()
/// (creating the dispatcher if needed). The component passed first is not used.
class EventDispatcherExtension {
  public:
    /// EventDispatcher::Instance()->RegisterListener(eventID, callback).
    static void RegisterListener(engine::Component* listener, EventID eventID,
                                 EventListener callback);
    /// EventDispatcher::Instance()->PostEvent(eventID, param).
    static void PostEvent(engine::Component* listener, EventID eventID, void* param);
    /// EventDispatcher::Instance()->PostEvent(eventID, nullptr).
    static void PostEvent(engine::Component* sender, EventID eventID);
};
