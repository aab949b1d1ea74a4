#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class Component;
class Collider2D;
struct Collision2D;

/// What the engine knows of one component class: which per-frame and contact hooks it
/// overrides and, learnt
/// on first use, which classes it can be read as. Every component made by AddComponent<T>
/// points at the record of T, so finding a component of some class is a table read instead of
/// a dynamic_cast per candidate.
class ComponentType {
  public:
    /// The record of class T (one per class for the whole run).
    template <class T>
    static const ComponentType& Of() {
        static const ComponentType type(
            Overrides<T, &T::Update>(), Overrides<T, &T::FixedUpdate>(),
            Overrides<T, &T::OnCollisionEnter2D, void (Component::*)(const Collision2D&)>(),
            Overrides<T, &T::OnCollisionStay2D, void (Component::*)(const Collision2D&)>(),
            Overrides<T, &T::OnTriggerEnter2D, void (Component::*)(Collider2D&)>());
        return type;
    }

    /// True when `c` (whose class this record describes) is a T.
    template <class T>
    bool Is(const Component& c) const {
        size_t query = QueryIndex<T>();
        if (query < answers_.size() && answers_[query] != UNKNOWN) return answers_[query] == YES;
        return Learn(query, dynamic_cast<const T*>(&c) != nullptr);
    }

    /// True when the class overrides Component::Update (it gets the per-frame hook).
    bool updates() const { return updates_; }
    /// True when the class overrides Component::FixedUpdate (it gets the physics-step hook).
    bool fixedUpdates() const { return fixedUpdates_; }
    /// True when the class overrides Component::OnCollisionEnter2D, OnCollisionStay2D or
    /// OnTriggerEnter2D: the contact dispatch passes over the others.
    bool collisionEnters() const { return collisionEnters_; }
    bool collisionStays() const { return collisionStays_; }
    bool triggerEnters() const { return triggerEnters_; }

  private:
    enum : uint8_t { UNKNOWN, NO, YES };

    ComponentType(bool updates, bool fixedUpdates, bool collisionEnters, bool collisionStays,
                  bool triggerEnters)
        : updates_(updates),
          fixedUpdates_(fixedUpdates),
          collisionEnters_(collisionEnters),
          collisionStays_(collisionStays),
          triggerEnters_(triggerEnters) {}

    // &T::Update names the class that declares the hook: Component's own when T inherits it.
    template <class T, auto Hook, class Inherited = void (Component::*)()>
    static constexpr bool Overrides() {
        return !std::is_same_v<decltype(Hook), Inherited>;
    }

    // A small number per class that is asked for, so the answers fit a flat table.
    template <class T>
    static size_t QueryIndex() {
        static const size_t index = NextQueryIndex();
        return index;
    }
    static size_t NextQueryIndex();
    bool Learn(size_t query, bool yes) const;

    bool updates_;
    bool fixedUpdates_;
    bool collisionEnters_;
    bool collisionStays_;
    bool triggerEnters_;
    mutable std::vector<uint8_t> answers_;
};

}  // namespace engine
