#include "sdk/rtdb/Client.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "engine/core/Json.h"

// What both backends share: the stream's wire format and how its events change the listened
// node. The transport is in sdk/rtdb/desktop (libcurl on a thread) and sdk/rtdb/web (the
// browser's fetch and EventSource).

namespace sdk::rtdb {
namespace {

using nlohmann::json;

// Splits "/a/b" into a JSON pointer; nullopt when it is not a path.
std::optional<json::json_pointer> Pointer(const std::string& path) {
    if (path.empty() || path[0] != '/') return std::nullopt;
    std::string p = path == "/" ? "" : path;
    if (!p.empty() && p.back() == '/') p.pop_back();
    // Keys may hold the pointer's escape characters.
    std::string escaped;
    for (char c : p) {
        if (c == '~')
            escaped += "~0";
        else
            escaped += c;
    }
    try {
        return json::json_pointer(escaped);
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

void RemoveAt(json& node, const json::json_pointer& at) {
    if (at.empty()) {
        node = nullptr;
        return;
    }
    if (!node.contains(at.parent_pointer())) return;
    json& parent = node[at.parent_pointer()];
    if (parent.is_object()) parent.erase(at.back());
}

void SetAt(json& node, const json::json_pointer& at, json data) {
    if (data.is_null()) return RemoveAt(node, at);
    // A value on the way to the path gives way to a map, as the database does.
    json* cur = &node;
    std::vector<std::string> keys;
    for (json::json_pointer p = at; !p.empty(); p = p.parent_pointer())
        keys.insert(keys.begin(), p.back());
    for (const std::string& key : keys) {
        if (!cur->is_object()) *cur = json::object();
        cur = &(*cur)[key];
    }
    *cur = std::move(data);
}

}  // namespace

bool ApplyEvent(json& node, const std::string& kind, const std::string& path, json data) {
    // A path deeper than a parsed value may nest would build a node that deep: copying it to
    // the listener would then take a stack frame per level.
    if (std::count(path.begin(), path.end(), '/') > engine::MAX_JSON_DEPTH) return false;
    auto at = Pointer(path);
    if (!at) return false;
    if (kind == "put") {
        SetAt(node, *at, std::move(data));
        return true;
    }
    if (kind == "patch") {
        if (!data.is_object()) return false;
        for (auto& [key, value] : data.items()) SetAt(node, *at / key, std::move(value));
        return true;
    }
    return false;
}

void EventStreamReader::Feed(
    std::string_view bytes,
    const std::function<void(const std::string&, const std::string&)>& dispatch) {
    buffer_.append(bytes);
    size_t start = 0;
    for (size_t nl; (nl = buffer_.find('\n', start)) != std::string::npos; start = nl + 1) {
        std::string_view line(buffer_.data() + start, nl - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        Line(line, dispatch);
    }
    buffer_.erase(0, start);
}

void EventStreamReader::Line(
    std::string_view line,
    const std::function<void(const std::string&, const std::string&)>& dispatch) {
    if (line.empty()) {
        if (!event_.empty() || !data_.empty()) dispatch(event_, data_);
        event_.clear();
        data_.clear();
        return;
    }
    auto field = [&](std::string_view name) -> std::optional<std::string_view> {
        if (line.substr(0, name.size()) != name) return std::nullopt;
        std::string_view v = line.substr(name.size());
        if (!v.empty() && v[0] == ' ') v.remove_prefix(1);
        return v;
    };
    if (auto v = field("event:")) {
        event_ = *v;
    } else if (auto d = field("data:")) {
        if (!data_.empty()) data_ += '\n';
        data_ += *d;
    }
}

// Both builds' streams go through here.
std::optional<ValueEvent> ApplyStreamEvent(json& node, const std::string& kind,
                                           const std::string& data) {
    if (kind == "cancel" || kind == "auth_revoked") return ValueEvent{"stream " + kind, nullptr};
    if (kind != "put" && kind != "patch") return std::nullopt;
    std::string why;
    json event = engine::ParseJson(data, &why);
    if (event.is_discarded()) return ValueEvent{"event is " + why, nullptr};
    if (!event.is_object() || !event.contains("path") || !event["path"].is_string() ||
        !event.contains("data"))
        return ValueEvent{"event is not valid JSON", nullptr};
    if (!ApplyEvent(node, kind, event["path"].get<std::string>(), std::move(event["data"])))
        return ValueEvent{"event cannot be applied", nullptr};
    return ValueEvent{"", node};
}

}  // namespace sdk::rtdb
