#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/platform/Platform.h"

namespace engine {

class OffscreenTarget;

/// Settings of a run without a window.
struct HeadlessSettings {
    int width = 540;  ///< screen pixels the game lays out for
    int height = 960;
    double fps = 60;  ///< each frame covers exactly 1 / fps seconds
};

/// The backend of a run without a window: no OS events (touches come from a script through
/// engine::Input), a fixed frame time, and drawing only for the frames a screenshot is asked
/// for, offscreen with SDL's software renderer, written as PNG files.
class HeadlessPlatform : public Platform {
  public:
    explicit HeadlessPlatform(HeadlessSettings settings = {});
    ~HeadlessPlatform() override;

    bool PumpEvents() override { return !quit_; }
    double FrameSeconds() override { return 1.0 / settings_.fps; }
    /// Writes the screenshots asked for this frame (Time::FrameCount()).
    void Draw(World& world) override;
    /// Draws the world offscreen at the screen size and returns the pixels.
    std::shared_ptr<Picture> CaptureFrame(World& world) override;

    /// Asks for a PNG of frame `frame` (as counted by Time::FrameCount(), the first is 1).
    void RequestScreenshot(int64_t frame, std::filesystem::path file);
    /// Screenshots written and failed so far.
    int screenshotsWritten() const { return written_; }
    int screenshotsFailed() const { return failed_; }
    /// Makes the next PumpEvents report that the app must quit.
    void RequestQuit() { quit_ = true; }

  private:
    OffscreenTarget* Target();
    HeadlessSettings settings_;
    struct Shot {
        int64_t frame;
        std::filesystem::path file;
    };
    std::vector<Shot> shots_;
    std::unique_ptr<OffscreenTarget> target_;
    int written_ = 0, failed_ = 0;
    bool quit_ = false;
};

}  // namespace engine
