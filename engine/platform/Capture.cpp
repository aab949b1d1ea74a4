/*
 * Fetches the current frame through the running platform and can pass it on to be saved as a JPEG.
 */
#include "engine/platform/Capture.h"

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/World.h"

namespace engine {

std::shared_ptr<Picture> CaptureScreen() {
    Platform* platform = Platform::Current();
    // World::Current() is evaluated only once a platform and a world are known to exist.
    std::shared_ptr<Picture> frame =
        platform && World::HasCurrent() ? platform->CaptureFrame(World::Current()) : nullptr;
    if (!frame) Log("capture: the frame cannot be read back");
    return frame;
}

bool CaptureScreenJpeg(const std::filesystem::path& file, int quality) {
    std::shared_ptr<Picture> frame = CaptureScreen();
    return frame && frame->SaveJpeg(file, quality);
}

}  // namespace engine
