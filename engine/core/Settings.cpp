/*
 * Holds the settings object and a counter that SetJson raises on each call, so readers can notice
 * a replacement.
 */
#include "engine/core/Settings.h"

namespace engine {
namespace {
nlohmann::json& Stored() {
    static nlohmann::json settings = nlohmann::json::object();
    return settings;
}
unsigned& StoredGeneration() {
    static unsigned generation = 0;
    return generation;
}
}  // namespace

const nlohmann::json& Settings::Json() {
    return Stored();
}

void Settings::SetJson(nlohmann::json settings) {
    // Null, arrays and plain values become an empty object here.
    Stored() = settings.is_object() ? std::move(settings) : nlohmann::json::object();
    ++StoredGeneration();
}

unsigned Settings::Generation() {
    return StoredGeneration();
}

}  // namespace engine
