#pragma once
#include <cstdint>

namespace engine {

/// Identifies a scene object: a slot index plus the generation the slot had when the object was
/// created. A handle whose object has been destroyed (or marked for destruction) reads as absent.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 is never used by a live object
    constexpr bool operator==(const ObjectId&) const = default;
    constexpr explicit operator bool() const { return generation != 0; }
};

namespace detail {
// The current world's slot table for IsObjectAlive: per slot, the generation of its object
// while it lives and is not marked for destruction, else 0. Kept by World.
extern const uint32_t* liveGenerations;
extern uint32_t liveSlots;
}  // namespace detail

/// True while the object `id` exists in the current world and is not marked for destruction.
/// Inline: handles ask it on every use.
inline bool IsObjectAlive(ObjectId id) {
    return id.generation != 0 && id.index < detail::liveSlots &&
           detail::liveGenerations[id.index] == id.generation;
}

}  // namespace engine
