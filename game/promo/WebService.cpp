/*
 * Builds request URLs for the promotion code and reads its JSON replies without failing on odd
 * input. Bad input comes back as an empty string or a discarded value, which callers such as
 * OtherApp test for.
 */
#include "game/promo/WebService.h"

#include "engine/core/Json.h"
#include "engine/net/HttpClient.h"
#include "engine/time/Clock.h"
#include "game/device/Config.h"

std::string WebService::Url(std::string_view host, std::string_view path, const Query& query) {
    if (host.empty()) return {};
    std::string url = "http://" + std::string(host) + ":" + std::to_string(Config::SERVICE_PORT());
    url += path;
    // The first pair follows "?" and later ones "&", as in ?platform=a&lang=b. Keys are not
    // encoded, so they must be plain URL text.
    char sep = '?';
    for (const auto& [key, value] : query) {
        url += sep;
        url += key;
        url += '=';
        url += engine::UrlEncode(value);
        sep = '&';
    }
    return url;
}

nlohmann::json WebService::ParseObject(std::string_view body) {
    nlohmann::json j = engine::ParseJson(body);
    // ReadStatus and ReadList test is_object first, so a discarded value reads as status 0 or an
    // empty list.
    if (!j.is_object()) return nlohmann::json(nlohmann::json::value_t::discarded);
    return j;
}

std::string WebService::Text(const nlohmann::json& obj, std::string_view key) {
    if (!obj.is_object()) return {};
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

int WebService::DayOfYear() {
    engine::LocalDateTime now = engine::Clock::Now();
    engine::LocalDateTime newYear{now.year, 1, 1};
    // The division drops the part of the day already gone: 1 February at 06:00 is 31 whole days
    // after new year, plus 1 gives 32.
    return static_cast<int>((now.Ticks() - newYear.Ticks()) /
                            engine::LocalDateTime::TICKS_PER_DAY) +
           1;
}
