/*
 * Fetches a list of games to promote and queues their pictures for download. Start empties the
 * list and calls ProcessOtherApp, which runs either ShowCheck, whose status 1 leads on to
 * ListRequest, or ListRequest directly. isProcessing spans the whole chain: it goes up before the
 * first task starts, is handed from ShowCheck to ListRequest still raised, and must come down on
 * each path that ends the fetch. The KEYSHOWAPP preference outlives the run and decides whether
 * later runs skip the check.
 */
#include "game/promo/OtherApp.h"

#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/loop/Engine.h"
#include "engine/net/HttpClient.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Fields.h"
#include "game/device/Config.h"
#include "game/device/GameHelper.h"
#include "game/promo/ImageLoader.h"
#include "game/promo/WebService.h"

namespace {

// The key is "gameid" here but "gameId" in ListUrl. WebService::Url writes keys exactly as given,
// so the two spellings reach the services unchanged.
std::string ShowCheckUrl() {
    return WebService::Url(Config::PAYMENT_HOST(), "/paymentgame/naptien/checkenablepayment",
                           {{"platform", Config::PLATFORM()},
                            {"lang", GameHelper::GetLanguage()},
                            {"gameid", Config::GAMEID()},
                            {"version", std::to_string(Config::VERSION())}});
}

std::string ListUrl() {
    return WebService::Url(Config::MINIGAME_HOST(), "/MiniGame/service/getfreecoin",
                           {{"platform", Config::PLATFORM()},
                            {"gameId", Config::GAMEID()},
                            {"lang", GameHelper::GetLanguage()}});
}

// A finite number truncated toward zero into the int range.
int Truncated(double v) {
    // This test comes first because NaN fails both range comparisons below and would reach the
    // cast, which is undefined for it. Infinities give 0 too and are not clamped.
    if (!std::isfinite(v)) return 0;
    v = std::trunc(v);
    // Casting a double outside the int range is undefined, so it is clamped: 1e12 gives
    // 2147483647, while 1.9 gives 1 and -0.5 gives 0.
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int>(v);
}

}  // namespace

void OtherApp::Start() {
    // ListRequest appends to the list, so it has to start out empty.
    listApp.clear();
    ProcessOtherApp();
}

void OtherApp::ProcessOtherApp() {
    if (isProcessing) return;
    isProcessing = true;
    if (checkRequestShow())
        StartTask("ShowCheck", ShowCheck());
    else
        StartTask("ListRequest", ListRequest());
}

bool OtherApp::checkRequestShow() {
    // Only a stored 1 skips the check; a missing key or another value goes on to the date test.
    if (engine::Prefs::HasKey(KEYSHOWAPP) && engine::Prefs::GetInt(KEYSHOWAPP) == 1) return false;
    return checkInWeek();
}

bool OtherApp::checkInWeek() {
    // The difference may be negative, and such days count as well. With DAY_RW_END at 100, day 20
    // (-80) and day 106 (6) give true and day 107 (7) gives false.
    return WebService::DayOfYear() - Config::DAY_RW_END() < 7;
}

int OtherApp::ReadStatus(const nlohmann::json& reply) {
    if (!reply.is_object()) return 0;
    auto it = reply.find("status");
    if (it == reply.end()) return 0;
    if (it->is_number()) return Truncated(it->get<double>());
    if (!it->is_string()) return 0;
    const std::string& s = it->get_ref<const std::string&>();
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // The whole text must be the number (surrounding blanks allowed).
    // strtod always sets `end`, at worst to the start of the text.
    while (*end == ' ') ++end;
    // strtod skips leading blanks itself and the loop above skips trailing ones, so " 1 " gives 1
    // and "1x" gives 0. The text "nan" is accepted here and becomes 0 in Truncated.
    if (s.empty() || end == s.c_str() || *end != '\0') return 0;
    return Truncated(v);
}

std::vector<ModelApp> OtherApp::ReadList(const nlohmann::json& reply) {
    std::vector<ModelApp> out;
    if (!reply.is_object()) return out;
    auto list = reply.find("list");
    if (list == reply.end() || !list->is_array()) return out;
    for (const auto& e : *list) {
        // Counts the entries kept, not those visited: after two nulls, a list of twelve objects
        // still yields its first ten objects.
        if (out.size() == MAX_APPS) break;
        if (!e.is_object()) continue;
        // The values follow the member order of ModelApp (link, img, name). All three are strings,
        // so a changed order would still compile and swap them.
        out.push_back({WebService::Text(e, "linkdown"), WebService::Text(e, "linkpic"),
                       WebService::Text(e, "name")});
    }
    return out;
}

engine::Task OtherApp::ShowCheck() {
    std::string url = ShowCheckUrl();
    if (url.empty()) {
        isProcessing = false;
        co_return;
    }
    engine::HttpResult reply = co_await engine::Engine::Current().http().Get(url);
    if (reply.ok() && ReadStatus(WebService::ParseObject(reply.body)) == 1) {
        // isProcessing stays up here because the fetch goes on; ListRequest lowers it.
        StartTask("ListRequest", ListRequest());
        co_return;
    }
    isProcessing = false;
}

engine::Task OtherApp::ListRequest() {
    std::string url = ListUrl();
    // Leaves before the preference is written, so a build without this host does not count as
    // having requested the list.
    if (url.empty()) {
        isProcessing = false;
        co_return;
    }
    // Stored before the request, whatever comes back.
    engine::Prefs::SetInt(KEYSHOWAPP, 1);
    engine::HttpResult reply = co_await engine::Engine::Current().http().Get(url);
    // Lowered as soon as the wait is over, which covers the failure exit below as well as the
    // normal end.
    isProcessing = false;
    if (!reply.ok()) co_return;
    for (auto& app : ReadList(WebService::ParseObject(reply.body))) listApp.push_back(app);
    // The pictures are fetched now, so the buttons built at game over show them at once.
    if (ImageLoader* loader = ImageLoader::Instance())
        for (const ModelApp& app : listApp)
            if (!app.img.empty())
                loader->AddImage(ImageLoaderModel(app.img, nullptr, &gameObject()));
}

void OtherApp::DumpState(nlohmann::json& out) const {
    engine::DumpFields(out, *this, VX_FIELDS(OtherApp, listApp), [](const auto& apps) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& a : apps)
            list.push_back({{"name", a.name}, {"link", a.link}, {"img", a.img}});
        return list;
    });
    engine::DumpFields(out, *this, VX_FIELDS(OtherApp, isProcessing));
    // null stands for a key that was never written, which keeps it apart from a stored 0.
    out[KEYSHOWAPP] = engine::Prefs::HasKey(KEYSHOWAPP)
                          ? nlohmann::json(engine::Prefs::GetInt(KEYSHOWAPP))
                          : nlohmann::json(nullptr);
}
