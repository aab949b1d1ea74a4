#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

/// The maker's web service as the promotion code reaches it: request URLs built from the
/// build's own values, and tolerant readers of the JSON replies.
class WebService {
  public:
    using Query = std::vector<std::pair<std::string_view, std::string>>;

    /// "http://HOST:SERVICE_PORT" + `path` + "?" + the query, each value percent-encoded, keys
    /// in the order given. Empty when `host` is empty (no such service in this build).
    static std::string Url(std::string_view host, std::string_view path, const Query& query);
    /// The reply body as a JSON object; a discarded value when it is not one (not JSON, an
    /// array, a number, empty).
    static nlohmann::json ParseObject(std::string_view body);
    /// `obj[key]` when it is a string; "" when missing, null or of another type.
    static std::string Text(const nlohmann::json& obj, std::string_view key);
    /// The day of the year (1 = 1 January) of the device's local date.
    static int DayOfYear();
};
