/*
 * Asks the platform for the current world's frame as a Picture and can save it as JPEG; without a
 * platform or a frame, callers get null or false and one log line.
 */
#include "engine/image/Capture.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace engine {

std::shared_ptr<Picture> CaptureScreen() {
    Engine& engine = Engine::Current();
    Platform* platform = engine.platform();
    std::shared_ptr<Picture> frame = platform ? platform->CaptureFrame(engine.world()) : nullptr;
    if (!frame) Log("capture: the frame cannot be read back");
    return frame;
}

bool CaptureScreenJpeg(const std::filesystem::path& file, int quality) {
    std::shared_ptr<Picture> frame = CaptureScreen();
    return frame && frame->SaveJpeg(file, quality);
}

}  // namespace engine
