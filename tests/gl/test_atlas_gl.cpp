// Packing on OpenGL, where the renderer samples between texels (see AtlasScene.h). A program of
// its own: the GL driver's own allocations, left when it is unloaded, read as leaks.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"
#include "tests/engine/render/AtlasScene.h"
#include "tests/support/ScopedEnv.h"

using namespace engine;
using namespace atlas_test;

namespace {

// OpenGL samples between texels: at a packed image's border it reads the copy of the edge
// around it where a texture of its own clamps. SDL's offscreen (EGL) driver gives a GL renderer
// without a display where the machine has one.
TEST_F(AtlasTest, OnOpenGlPackedDrawingPutsTheSamePixels) {
    std::optional<testsupport::ScopedEnv> offscreen(std::in_place, "SDL_VIDEODRIVER", "offscreen");
    LogCapture quiet;
    bool video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_Window* window = video ? SDL_CreateWindow("atlas", 0, 0, W, H, SDL_WINDOW_HIDDEN) : nullptr;
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    auto frame = [&](bool pack) {
        std::vector<Uint32> pixels(static_cast<size_t>(W) * H);
        RenderContext context(renderer, W, H, pack);
        RenderSystem system;
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        system.DrawFrame(context, world());
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), W * 4);
        return pixels;
    };
    std::vector<Uint32> plain, packed;
    if (renderer) {
        MixedScene();
        plain = frame(false);
        packed = frame(true);
        SDL_DestroyRenderer(renderer);
    }
    if (window) SDL_DestroyWindow(window);
    if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    offscreen.reset();
    if (!renderer) GTEST_SKIP() << "no OpenGL renderer here";
    // Texture coordinates scaled to a page round a little differently: a few pixels may be one
    // level off, none more (a bled or shifted sample is far more).
    int differ = 0, most = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        differ += plain[i] != packed[i];
        for (int shift = 0; shift < 32; shift += 8)
            most = std::max(most, std::abs(static_cast<int>((plain[i] >> shift) & 255) -
                                           static_cast<int>((packed[i] >> shift) & 255)));
    }
    EXPECT_LE(most, 1);
    EXPECT_LE(differ, W * H / 2000) << "pixels not the same";
}

}  // namespace
