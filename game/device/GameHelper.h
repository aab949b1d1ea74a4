#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

/// The bridge to the game's own native helper (sdk::native: the desktop helper here, the JNI
/// bridge to "com.helper.GameHelper" on the phone), the device language and opening links.
/// Each native call is recorded (Calls) and reported to automation as a "native" event with the
/// native method's name and its arguments in order, then made; a link is reported as an
/// "open-url" event. Every call is fire-and-forget except the two test-id queries. Main thread
/// only.
class GameHelper {
  public:
    /// One call that reached the native side (or, for OpenUrl, the device).
    struct Call {
        std::string method;   ///< the native method ("SubmitScore", ...) or "OpenUrl"
        nlohmann::json args;  ///< its arguments, in the native order
    };

    /// Leaderboard sign-in ("authenLeaderboard", with the leaderboard id).
    static void authenLeaderboard(const std::string& idLeaderboard);
    /// Submits `score` ("SubmitScore", score then leaderboard id).
    static void SumitScore(int score, const std::string& idLeaderboard);
    /// Opens the leaderboard screen ("ShowLeaderboard").
    static void GetLeardBoard();
    /// Shares the text `url` ("ShareText").
    static void ShareApp(const std::string& url);
    /// Captures the frame just drawn to <data>/screenshot.jpg (JPEG, quality 75, replacing any
    /// earlier one), then shares it ("ShareFBImage": the file's full path, `url`, `title`). A
    /// capture or write that fails ends the share before the native call (logged).
    static void ShareFBImage(const std::string& url, const std::string& title);
    /// The device's test id for the first ad network; empty: none.
    static std::string GetDeviceTestAdmob();
    /// The device's test id for the second ad network; empty: none.
    static std::string GetDeviceTestFb();
    /// "VI" when the system language is Vietnamese, else "EN" (from LC_ALL, LC_MESSAGES, LANG).
    static std::string GetLanguage();
    /// Hands `url` to the desktop's opener (xdg-open, started without a shell, the link its one
    /// argument) when a window is open; the outcome is not known. Only http and https links
    /// without spaces or control characters are opened; anything else is refused with one log
    /// line and no event.
    static void OpenUrl(const std::string& url);

    /// Every call since the last ClearCalls, oldest first.
    static const std::vector<Call>& Calls();
    static void ClearCalls();
    /// The recorded calls to `method`, oldest first.
    static std::vector<Call> CallsOf(std::string_view method);
};
