/*
 * Carries game requests to the native helper and the desktop's link opener, keeping a record of
 * them for automation. A native request passes through Native, which emits the event and appends
 * to the shared list, before the helper itself is called. Sharing a screenshot first needs a frame
 * captured and saved, and opening a link first needs the address accepted; a failure there ends
 * the request with a log line and no record.
 */
#include "game/device/GameHelper.h"

#include <cstdlib>
#include <memory>

#include "engine/automation/Events.h"
#include "engine/core/Log.h"
#include "engine/files/Files.h"
#include "engine/loop/Engine.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Capture.h"
#include "engine/platform/Links.h"
#include "engine/render/Offscreen.h"
#include "engine/render/Screen.h"
#include "engine/scene/World.h"
#include "sdk/native/NativeHelper.h"

namespace {

constexpr int SCREENSHOT_QUALITY = 75;
constexpr std::string_view SCREENSHOT_FILE = "/screenshot.jpg";

// The list is created on first use and lives for the rest of the run, growing until ClearCalls.
std::vector<GameHelper::Call>& Recorded() {
    static std::vector<GameHelper::Call> calls;
    return calls;
}

// Both parameters are taken by value: the event copies them, then the record takes them over by
// move, so the event has to come first.
void Native(std::string method, nlohmann::json args) {
    if (engine::Events::Enabled())
        engine::Events::Emit("native", {{"method", method}, {"args", args}});
    Recorded().push_back({std::move(method), std::move(args)});
}

// The frame as drawn: the window's own pixels, or, with no window (headless), the same frame
// drawn offscreen at the screen's size.
std::shared_ptr<engine::Picture> DrawnFrame() {
    engine::Engine& e = engine::Engine::Current();
    if (e.platform()) return engine::CaptureScreen();
    auto target =
        engine::OffscreenTarget::Create(engine::Screen::Width(), engine::Screen::Height());
    return target ? target->Capture(e.world()) : nullptr;
}

}  // namespace

void GameHelper::authenLeaderboard(const std::string& idLeaderboard) {
    Native("authenLeaderboard", {idLeaderboard});
    sdk::native::Helper().authenLeaderboard(idLeaderboard);
}

void GameHelper::SumitScore(int score, const std::string& idLeaderboard) {
    Native("SubmitScore", {score, idLeaderboard});
    sdk::native::Helper().SubmitScore(score, idLeaderboard);
}

void GameHelper::GetLeardBoard() {
    // An explicit empty array, since empty braces would make a JSON null and the recorded
    // arguments would no longer be a list.
    Native("ShowLeaderboard", nlohmann::json::array());
    sdk::native::Helper().ShowLeaderboard();
}

void GameHelper::ShareApp(const std::string& url) {
    Native("ShareText", {url});
    sdk::native::Helper().ShareText(url);
}

void GameHelper::ShareFBImage(const std::string& url, const std::string& title) {
    std::string path = engine::Files::DataPath(SCREENSHOT_FILE).string();
    std::shared_ptr<engine::Picture> frame = DrawnFrame();
    // The helper receives only the path, so the file must be completely written before the call. A
    // null frame covers a failed capture and an offscreen target that could not be created.
    if (!frame || !frame->SaveJpeg(path, SCREENSHOT_QUALITY)) {
        engine::Log("GameHelper: no screenshot to share");
        return;
    }
    Native("ShareFBImage", {path, url, title});
    sdk::native::Helper().ShareFBImage(path, url, title);
}

std::string GameHelper::GetDeviceTestAdmob() {
    Native("GetDeviceTestAdmob", nlohmann::json::array());
    return sdk::native::Helper().GetDeviceTestAdmob();
}

std::string GameHelper::GetDeviceTestFb() {
    Native("GetDeviceTestFb", nlohmann::json::array());
    return sdk::native::Helper().GetDeviceTestFb();
}

std::string GameHelper::GetLanguage() {
    // The first variable that is set and not empty decides, even if a later one differs: LC_ALL=C
    // with LANG=vi_VN gives "EN", while LANG=vi_VN alone gives "VI".
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string_view v(value);
        return v.substr(0, 2) == "vi" ? "VI" : "EN";
    }
    return "EN";
}

void GameHelper::OpenUrl(const std::string& url) {
    // Links come from server replies too: only web pages are handed on.
    if (!engine::IsWebUrl(url)) {
        engine::Log("GameHelper: not opening a link that is not http or https");
        return;
    }
    if (engine::Events::Enabled()) engine::Events::Emit("open-url", {{"url", url}});
    // Recorded before the window check, so a headless run still shows which links would have
    // opened.
    Recorded().push_back({"OpenUrl", {url}});
    // Only a desktop with a window has a browser to hand the link to.
    if (!engine::World::HasCurrent() || !engine::Engine::Current().platform()) return;
    engine::OpenLinkOutside(url);
}

// Returns the live list: later calls extend it and ClearCalls empties it, so copy whatever must
// outlast them.
const std::vector<GameHelper::Call>& GameHelper::Calls() {
    return Recorded();
}

void GameHelper::ClearCalls() {
    Recorded().clear();
}

std::vector<GameHelper::Call> GameHelper::CallsOf(std::string_view method) {
    std::vector<Call> out;
    for (const Call& c : Recorded())
        if (c.method == method) out.push_back(c);
    return out;
}
