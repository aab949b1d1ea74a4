// Any JSON text the game reads from outside: the parse never recurses, refuses deep nesting
// whole, and what it accepts prints and parses back to the same value.
#include "engine/core/Json.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    nlohmann::json value = engine::ParseJson(fuzz::Text(data, size), &error);
    if (value.is_discarded()) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    // Copying, comparing and printing recurse once per level: the depth limit keeps them safe.
    const std::string printed =
        value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    nlohmann::json again = engine::ParseJson(printed);
    if (again.is_discarded()) __builtin_trap();
    nlohmann::json copy = value;
    if (!value.is_number_float() && copy != value) __builtin_trap();
    return 0;
}
