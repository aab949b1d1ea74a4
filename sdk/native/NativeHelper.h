#pragma once
#include <memory>
#include <string>

/// The game's native helper, "com.helper.GameHelper" on the phone: its seven methods with their
/// native names, argument order and types. Every call but the two test-id queries is
/// fire-and-forget. Main thread only.
namespace sdk::native {

class NativeHelper {
  public:
    virtual ~NativeHelper() = default;
    /// Signs the player in to the leaderboard `idLeaderboard`.
    virtual void authenLeaderboard(const std::string& idLeaderboard) = 0;
    /// Submits `score` to the leaderboard `idLeaderboard`.
    virtual void SubmitScore(int score, const std::string& idLeaderboard) = 0;
    /// Opens the leaderboard screen.
    virtual void ShowLeaderboard() = 0;
    /// Shares a text (the store link).
    virtual void ShareText(const std::string& text) = 0;
    /// Shares the picture at `imagePath` with the link `url` and the title `title`.
    virtual void ShareFBImage(const std::string& imagePath, const std::string& url,
                              const std::string& title) = 0;
    /// The device's test id for the first ad network; empty: none.
    virtual std::string GetDeviceTestAdmob() = 0;
    /// The device's test id for the second ad network; empty: none.
    virtual std::string GetDeviceTestFb() = 0;
};

/// The helper in use: the one installed, else the desktop helper (made on first use).
NativeHelper& Helper();
/// Installs `helper` (nullptr: back to the desktop helper).
void InstallHelper(std::unique_ptr<NativeHelper> helper);

}  // namespace sdk::native
