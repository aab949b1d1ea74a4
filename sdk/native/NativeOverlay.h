#pragma once
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "sdk/native/Leaderboard.h"

namespace engine {
class Text;
}

namespace sdk::native {

/// What the desktop helper draws over the game, on a canvas of its own that survives scene
/// loads: the leaderboard window (blocks touches, closed by its button, operation
/// "CloseLeaderboard") and a toast that fades after two seconds of unscaled time.
class NativeOverlay : public engine::Component {
  public:
    /// Made on first use in the current world.
    static NativeOverlay& Create();

    /// Opens the leaderboard window with `entries` (best first) under `title`.
    void ShowLeaderboard(const std::string& title, const std::vector<Entry>& entries);
    /// Closes the leaderboard window.
    void HideLeaderboard();
    bool leaderboardShown() const;
    /// Shows `text` as a toast.
    void Toast(const std::string& text);
    /// The toast's text while it is up, else "".
    std::string toast() const;

    void Update() override;
    std::string_view TypeName() const override { return "NativeOverlay"; }
    void DumpState(nlohmann::json& out) const override;

  private:
    void Build();
    engine::Ref<engine::GameObject> board_;
    engine::Ref<engine::Text> title_;
    std::vector<engine::Ref<engine::Text>> rows_;
    engine::Ref<engine::GameObject> toast_;
    engine::Ref<engine::Text> toastText_;
    double toastUntil_ = 0;
};

}  // namespace sdk::native
