/*
 * Feeds engine::ParseJson generated and hand-written texts and checks the value and the error
 * string together: a refused text gives a discarded value and a reason, an accepted one leaves the
 * error empty.
 */
#include "engine/core/Json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Nested(size_t levels, char open = '[', char close = ']') {
    return std::string(levels, open) + std::string(levels, close);
}

// The innermost value is 1 because an object member needs one: two levels give {"a":{"a":1}}.
std::string NestedObjects(size_t levels) {
    std::string text;
    for (size_t i = 0; i < levels; ++i) text += R"({"a":)";
    text += "1";
    text += std::string(levels, '}');
    return text;
}

TEST(Json, NestingUpToTheLimitParsesAndDeeperIsRefusedWhole) {
    struct Case {
        std::string text;
        bool parses;
        const char* error;
    };
    const Case cases[] = {
        {Nested(128), true, ""},
        {NestedObjects(128), true, ""},
        {Nested(129), false, "nested deeper than 128 levels"},
        {NestedObjects(129), false, "nested deeper than 128 levels"},
        // The size that once overflowed a thread's stack when the tree was copied; the parse
        // itself must neither recurse nor build it.
        {Nested(150000), false, "nested deeper than 128 levels"},
        {R"({"a": [1, 2, {"b": "[[[[[[["}]})", true, ""},
        {"[[[", false, "not valid JSON"},
        {"", false, "not valid JSON"},
        {std::string(200000, '[') + "x", false, "nested deeper than 128 levels"},
    };
    // The last row is both malformed and too deep, and the depth error wins; "[[[" stays shallow,
    // so it is merely invalid.
    for (const Case& c : cases) {
        std::string error;
        nlohmann::json value = engine::ParseJson(c.text, &error);
        // Some texts run to 300000 characters, so a failure prints just the first 40.
        EXPECT_EQ(!value.is_discarded(), c.parses) << c.text.substr(0, 40);
        EXPECT_EQ(error, c.error) << c.text.substr(0, 40);
    }
    EXPECT_EQ(engine::ParseJson(R"({"a":[1,{"b":null}]})"),
              nlohmann::json::parse(R"({"a":[1,{"b":null}]})"));
}

}  // namespace
