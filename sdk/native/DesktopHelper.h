#pragma once
#include <memory>
#include <string>

#include "engine/scene/GameObject.h"
#include "sdk/native/NativeHelper.h"

namespace sdk::native {

class Leaderboard;
class NativeOverlay;

/// The native helper of the desktop build. "authenLeaderboard" signs the desktop user in
/// locally; "SubmitScore" keeps the score in the local leaderboard (Leaderboard.h, in the
/// preference database's file); "ShowLeaderboard" opens an overlay with the top ten of the
/// signed-in board and the date of each; "ShareText" and "ShareFBImage" put the text (or the
/// link and the picture's path) on the clipboard and show a short toast; the test ids come from
/// the settings "DEVICE_TEST_ADMOB" and "DEVICE_TEST_FB" (empty by default).
class DesktopHelper : public NativeHelper {
  public:
    DesktopHelper();
    ~DesktopHelper() override;

    void authenLeaderboard(const std::string& idLeaderboard) override;
    void SubmitScore(int score, const std::string& idLeaderboard) override;
    void ShowLeaderboard() override;
    void ShareText(const std::string& text) override;
    void ShareFBImage(const std::string& imagePath, const std::string& url,
                      const std::string& title) override;
    std::string GetDeviceTestAdmob() override;
    std::string GetDeviceTestFb() override;

    /// The signed-in player's name ("" before sign-in).
    const std::string& player() const { return player_; }

  private:
    Leaderboard& Board();
    NativeOverlay& Overlay();

    std::string player_;
    std::string board_;
    std::unique_ptr<Leaderboard> leaderboard_;
    std::string leaderboardFile_;
    engine::Ref<NativeOverlay> overlay_;
};

}  // namespace sdk::native
