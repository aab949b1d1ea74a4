#pragma once
#include <filesystem>
#include <memory>

#include "engine/image/Picture.h"

namespace engine {

/// Reads back the current frame of the running engine (the game area at the screen's own
/// resolution, no scaling) through its platform; nullptr and a log line when there is no
/// platform or it cannot. Call it after the frame is drawn (an end-of-frame task).
std::shared_ptr<Picture> CaptureScreen();

/// Captures the frame and writes it as a JPEG at `quality` (75 by default), replacing the
/// file; false and a log line on failure (nothing captured, or the file cannot be written).
bool CaptureScreenJpeg(const std::filesystem::path& file, int quality = 75);

}  // namespace engine
