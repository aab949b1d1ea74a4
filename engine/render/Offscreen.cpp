#include "engine/render/Offscreen.h"

#include "engine/core/Log.h"

namespace engine {

// Placeholder until the offscreen renderer lands: screenshots are refused, the run goes on.
bool RenderOffscreenPng(World&, int, int, const std::filesystem::path& path) {
    Log("screenshots are not available in this build (" + path.string() + " not written)");
    return false;
}

}  // namespace engine
