/*
 * Looks up named constants in the engine's JSON settings, with a built-in fallback for each. The
 * accessors pass their name and default to Text or Whole, which search the settings on every call
 * and keep no copy. A missing member falls back silently, while one of the wrong type also goes
 * through WrongType, which limits the log to one line per name.
 */
#include "game/device/Config.h"

#include <set>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace {

// A member of the wrong type is a content mistake: said once per name for the settings in
// force, then the default is used.
void WrongType(std::string_view name, const char* expected) {
    // The transparent comparator lets count take the string_view directly, without building a
    // std::string for each lookup.
    static std::set<std::string, std::less<>> told;
    static unsigned toldFor = 0;
    // A new settings generation empties the set, so a mistake that persists in freshly loaded
    // settings is reported again.
    if (toldFor != engine::Settings::Generation()) {
        told.clear();
        toldFor = engine::Settings::Generation();
    }
    if (told.count(name)) return;
    told.emplace(name);
    engine::Log("Config: setting \"" + std::string(name) + "\" is not " + expected +
                "; using the built-in value");
}

std::string Text(std::string_view name, std::string_view def) {
    const nlohmann::json& all = engine::Settings::Json();
    auto it = all.find(name);
    if (it == all.end()) return std::string(def);
    if (!it->is_string()) {
        WrongType(name, "a string");
        return std::string(def);
    }
    return it->get<std::string>();
}

// Accepts only JSON integers within 32 bits. For SERVICE_PORT, 8000 is returned as it stands,
// while 8000.0, "8000" and 2147483648 each log once and give 7982.
int Whole(std::string_view name, int def) {
    const nlohmann::json& all = engine::Settings::Json();
    auto it = all.find(name);
    if (it == all.end()) return def;
    // The range test must come before get<int>, which would narrow a larger number without an
    // error.
    if (!it->is_number_integer() || *it < INT32_MIN || *it > INT32_MAX) {
        WrongType(name, "a whole number");
        return def;
    }
    return it->get<int>();
}

}  // namespace

// Values the build settings normally supply; these keep a bare checkout runnable.
std::string Config::STRBANNER() {
    return Text("STRBANNER", "BOTTOM");
}
int Config::MODE_TEST() {
    return Whole("MODE_TEST", 0);
}
std::string Config::ADMOB_ID_APP() {
    return Text("ADMOB_ID_APP", "");
}
std::string Config::ADMOB_BANNER() {
    return Text("ADMOB_BANNER", "");
}
std::string Config::ADMOB_FULL() {
    return Text("ADMOB_FULL", "");
}
std::string Config::ADMOB_REWARD() {
    return Text("ADMOB_REWARD", "");
}
std::string Config::FB_BANNER() {
    return Text("FB_BANNER", "");
}
std::string Config::FB_FULL() {
    return Text("FB_FULL", "");
}
std::string Config::FB_REWARD() {
    return Text("FB_REWARD", "");
}
std::string Config::VIDEO_ID_APP() {
    return Text("VIDEO_ID_APP", "");
}
std::string Config::FIREBASE_URL() {
    return Text("FIREBASE_URL", "");
}
std::string Config::LINK_APP() {
    return Text("LINK_APP", "https://play.google.com/store/apps/details?id=com.vormix.game");
}
std::string Config::NAME_APP() {
    return Text("NAME_APP", "Vormix");
}
int Config::DAY_RW_END() {
    return Whole("DAY_RW_END", 262);
}
std::string Config::GAMEID() {
    return Text("GAMEID", "vormix");
}
int Config::VERSION() {
    return Whole("VERSION", 103);
}
std::string Config::PLATFORM() {
    return Text("PLATFORM", "ANDROID");
}
std::string Config::LEADER_ID() {
    return Text("LEADER_ID", "vormix_best_score");
}
std::string Config::PAYMENT_HOST() {
    return Text("PAYMENT_HOST", "");
}
std::string Config::MINIGAME_HOST() {
    return Text("MINIGAME_HOST", "");
}
int Config::SERVICE_PORT() {
    return Whole("SERVICE_PORT", 7982);
}
