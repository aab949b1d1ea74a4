#include "engine/core/Json.h"

namespace engine {

nlohmann::json ParseJson(std::string_view text, std::string* error) {
    bool tooDeep = false;
    // The callback's depth counts the containers around the value being started; a container
    // that would open level MAX_JSON_DEPTH + 1 is dropped unbuilt, and with it the whole value.
    auto guard = [&tooDeep](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                           event == nlohmann::json::parse_event_t::array_start;
        if (opens && depth >= MAX_JSON_DEPTH) tooDeep = true;
        return !tooDeep;
    };
    nlohmann::json value = nlohmann::json::parse(text, guard, false);
    if (tooDeep) {
        if (error) *error = "nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels";
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    if (value.is_discarded() && error) *error = "not valid JSON";
    return value;
}

}  // namespace engine
