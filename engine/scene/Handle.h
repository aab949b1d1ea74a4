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

/// True while the object `id` exists in the current world and is not marked for destruction.
bool IsObjectAlive(ObjectId id);

}  // namespace engine
