#pragma once
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

/// The deepest nesting of arrays and objects a reader of JSON from outside the program (files,
/// settings, replies, stream events) accepts. The game's own files nest a handful of levels;
/// a value nested far deeper is refused whole, since copying, comparing or printing it would
/// take a stack frame per level.
inline constexpr int MAX_JSON_DEPTH = 128;

/// Parses `text` as JSON nesting at most MAX_JSON_DEPTH levels, without exceptions. A value
/// that is no valid JSON, or nests deeper, comes back discarded (`is_discarded()`), and
/// `error` (when given) says which: "not valid JSON" or "nested deeper than 128 levels".
/// The parse itself walks the text without recursion, so any input is safe to hand over.
nlohmann::json ParseJson(std::string_view text, std::string* error = nullptr);

}  // namespace engine
