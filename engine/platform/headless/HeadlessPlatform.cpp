/*
 * Holds screenshot requests until Draw reaches their frame, then renders them through one
 * offscreen target. CaptureFrame shares that target, which is made on first use. Frames with no
 * request due render nothing.
 */
#include "engine/platform/headless/HeadlessPlatform.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Offscreen.h"
#include "engine/render/Screen.h"
#include "engine/time/Time.h"

namespace engine {

HeadlessPlatform::HeadlessPlatform(HeadlessSettings settings) : settings_(settings) {
    // FrameSeconds divides by fps, so zero or less must not stay.
    if (settings_.fps <= 0) settings_.fps = 60;
    Screen::SetSize(settings_.width, settings_.height);
}

HeadlessPlatform::~HeadlessPlatform() = default;

OffscreenTarget* HeadlessPlatform::Target() {
    // A screen size change replaces the target, ending earlier pointers to it; a null target is
    // tried again on the next call.
    if (!target_ || target_->width() != Screen::Width() || target_->height() != Screen::Height())
        target_ = OffscreenTarget::Create(Screen::Width(), Screen::Height());
    return target_.get();
}

void HeadlessPlatform::Draw(World& world) {
    int64_t frame = Time::FrameCount();
    // At frame 10, a request for 8 fails, one for 10 is drawn and one for 12 waits.
    for (const Shot& shot : shots_) {
        if (shot.frame < frame) {
            Log("headless: screenshot for past frame " + std::to_string(shot.frame) + " not taken");
            ++failed_;
        }
        if (shot.frame != frame) continue;
        OffscreenTarget* target = Target();
        if (target && target->WritePng(world, shot.file))
            ++written_;
        else
            ++failed_;
    }
    // Failed requests go too, so each is counted once and not retried.
    shots_.erase(std::remove_if(shots_.begin(), shots_.end(),
                                [&](const Shot& s) { return s.frame <= frame; }),
                 shots_.end());
}

std::shared_ptr<Picture> HeadlessPlatform::CaptureFrame(World& world) {
    OffscreenTarget* target = Target();
    return target ? target->Capture(world) : nullptr;
}

void HeadlessPlatform::RequestScreenshot(int64_t frame, std::filesystem::path file) {
    shots_.push_back({frame, std::move(file)});
}

}  // namespace engine
