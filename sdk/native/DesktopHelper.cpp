/*
 * Stands in for a phone's native services on the desktop: scores go to a local database, sharing
 * goes to the clipboard, and messages are drawn by an overlay. The leaderboard and overlay are
 * made on first use and replaced when the preference file changes or the overlay object is gone.
 * The end of the code holds the process-wide helper, which falls back to this class when none is
 * installed.
 */
#include "sdk/native/DesktopHelper.h"

#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/core/Settings.h"
#include "engine/platform/Clipboard.h"
#include "engine/prefs/PrefStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/World.h"
#include "engine/time/Clock.h"
#include "sdk/native/Leaderboard.h"
#include "sdk/native/NativeOverlay.h"

namespace sdk::native {
namespace {

constexpr int TOP = 10;

// Gives "" when the setting is absent or is not a string.
std::string Setting(const char* name) {
    const nlohmann::json& all = engine::Settings::Json();
    auto it = all.find(name);
    return it != all.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string Today() {
    engine::LocalDateTime now = engine::Clock::Now();
    char text[16];
    // Zero padding keeps the width fixed: 7 March 2024 becomes "2024-03-07", ten characters and a
    // terminator in the 16-byte buffer.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", now.year, now.month, now.day);
    return text;
}

}  // namespace

// Defined here because the header just forward-declares Leaderboard, and unique_ptr needs the
// complete type to delete it.
DesktopHelper::DesktopHelper() = default;
DesktopHelper::~DesktopHelper() = default;

Leaderboard& DesktopHelper::Board() {
    // The preference file of this run; it can change between runs of one process (tests).
    engine::PrefStore* prefs = engine::Prefs::Current();
    std::string file = prefs ? prefs->File().string() : std::string();
    // The null test is needed on its own: without a preference store the path is empty and equals
    // the initial leaderboardFile_. A changed path replaces the object, so references from earlier
    // calls must not be kept.
    if (!leaderboard_ || file != leaderboardFile_) {
        leaderboard_ = std::make_unique<Leaderboard>(file);
        leaderboardFile_ = file;
    }
    return *leaderboard_;
}

NativeOverlay& DesktopHelper::Overlay() {
    if (NativeOverlay* o = overlay_.Get()) return *o;
    NativeOverlay& o = NativeOverlay::Create();
    overlay_ = &o;
    return o;
}

void DesktopHelper::authenLeaderboard(const std::string& idLeaderboard) {
    const char* user = std::getenv("USER");
    // An unset or empty USER gives the name "Player".
    player_ = user && *user ? user : "Player";
    board_ = idLeaderboard;
}

void DesktopHelper::SubmitScore(int score, const std::string& idLeaderboard) {
    Board().Submit(idLeaderboard, score, Today());
    // Without a sign-in, the first board submitted to becomes the one shown: after "easy" and then
    // "hard", ShowLeaderboard lists "easy".
    if (board_.empty()) board_ = idLeaderboard;
}

void DesktopHelper::ShowLeaderboard() {
    if (!engine::World::HasCurrent()) return;  // nothing to draw on
    std::string title = player_.empty() ? "Leaderboard" : "Leaderboard · " + player_;
    Overlay().ShowLeaderboard(title, Board().Top(board_, TOP));
}

void DesktopHelper::ShareText(const std::string& text) {
    // The copy comes first and works without a world; the toast needs both a successful copy and a
    // world to draw in.
    if (engine::Clipboard::Set(text) && engine::World::HasCurrent())
        Overlay().Toast("Link copied to the clipboard");
}

void DesktopHelper::ShareFBImage(const std::string& imagePath, const std::string& url,
                                 const std::string& title) {
    if (engine::Clipboard::Set(title + " " + url + "\n" + imagePath) && engine::World::HasCurrent())
        Overlay().Toast("Link and screenshot path copied to the clipboard");
}

std::string DesktopHelper::GetDeviceTestAdmob() {
    return Setting("DEVICE_TEST_ADMOB");
}

std::string DesktopHelper::GetDeviceTestFb() {
    return Setting("DEVICE_TEST_FB");
}

// ---- The helper in use ----

namespace {
std::unique_ptr<NativeHelper>& Installed() {
    static std::unique_ptr<NativeHelper> helper;
    return helper;
}
}  // namespace

NativeHelper& Helper() {
    // Installing null brings the desktop helper back at the next call here. InstallHelper destroys
    // the previous helper, so a reference from this function must not outlive it.
    if (!Installed()) Installed() = std::make_unique<DesktopHelper>();
    return *Installed();
}

void InstallHelper(std::unique_ptr<NativeHelper> helper) {
    Installed() = std::move(helper);
}

}  // namespace sdk::native
