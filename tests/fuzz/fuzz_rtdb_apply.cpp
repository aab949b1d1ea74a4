// A put or patch applied to a node: the input is a JSON object {"kind", "path", "data", "node"}
// (missing members stand for a put at "/" onto an empty node).
#include "engine/core/Json.h"
#include "sdk/rtdb/Client.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nlohmann::json in = engine::ParseJson(fuzz::Text(data, size));
    if (!in.is_object()) return 0;
    auto text = [&](const char* key, const char* fallback) {
        auto it = in.find(key);
        return it != in.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
    };
    nlohmann::json node = in.contains("node") ? in["node"] : nlohmann::json::object();
    nlohmann::json before = node;
    nlohmann::json value = in.contains("data") ? in["data"] : nlohmann::json(nullptr);
    if (!sdk::rtdb::ApplyEvent(node, text("kind", "put"), text("path", "/"), std::move(value)) &&
        node != before)
        __builtin_trap();  // a refused event changes nothing
    (void)node.dump();
    return 0;
}
