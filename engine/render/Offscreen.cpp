/*
 * Draws world frames into a memory surface through SDL's software renderer. Create builds surface,
 * renderer and context in that order, since each needs the one before. Capture and WritePng first
 * go through Draw and then read the surface. While Draw runs, the global screen size is the
 * target's, and a scope object puts the old one back.
 */
#include "engine/render/Offscreen.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/Log.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"

namespace engine {
namespace {
// The screen is the target's size while drawing; the interface is laid out back afterwards.
class ScreenSizeScope {
  public:
    // The old size is read in the initialiser list, before SetSize replaces it.
    ScreenSizeScope(int w, int h) : w_(Screen::Width()), h_(Screen::Height()) {
        changed_ = w != w_ || h != h_;
        if (changed_) Screen::SetSize(w, h);
    }
    ~ScreenSizeScope() {
        // With an unchanged size the layout made during the draw still fits, so no second one is
        // needed.
        if (!changed_) return;
        Screen::SetSize(w_, h_);
        RenderSystem::LayoutOverlay();
    }

  private:
    int w_, h_;
    bool changed_;
};
}  // namespace

struct OffscreenTarget::Impl {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<RenderContext> context;
    RenderSystem system;
    ~Impl() {
        context.reset();  // its textures belong to the renderer
        // The renderer draws into the surface's memory, so it has to go before the surface does.
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
};

// Defined here, like the destructor, because unique_ptr can delete Impl only where the type is
// complete.
OffscreenTarget::OffscreenTarget(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
OffscreenTarget::~OffscreenTarget() = default;

std::unique_ptr<OffscreenTarget> OffscreenTarget::Create(int width, int height, bool pack) {
    if (width < 1 || height < 1 || width > 16384 || height > 16384) {
        Log("offscreen: bad size " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    // Without a surface the renderer stays null, so the one check below catches both failures;
    // Impl's destructor then frees whatever was made.
    if (impl->surface) impl->renderer = SDL_CreateSoftwareRenderer(impl->surface);
    if (!impl->renderer) {
        Log(std::string("offscreen: no software renderer: ") + SDL_GetError());
        return nullptr;
    }
    impl->context = std::make_unique<RenderContext>(impl->renderer, width, height, pack);
    // The constructor is private and so out of make_unique's reach.
    return std::unique_ptr<OffscreenTarget>(new OffscreenTarget(std::move(impl)));
}

int OffscreenTarget::width() const {
    return impl_->surface->w;
}
int OffscreenTarget::height() const {
    return impl_->surface->h;
}
RenderContext& OffscreenTarget::context() {
    return *impl_->context;
}

void OffscreenTarget::Draw(World& world) {
    // Has to precede the layout, which must already see the target's size.
    ScreenSizeScope scope(width(), height());
    RenderSystem::LayoutOverlay();
    SDL_SetRenderDrawColor(impl_->renderer, 0, 0, 0, 255);
    SDL_RenderClear(impl_->renderer);
    impl_->system.DrawFrame(*impl_->context, world);
    // SDL may queue draw commands; the flush puts the finished frame into the surface before a
    // caller reads it.
    SDL_RenderFlush(impl_->renderer);
}

std::shared_ptr<Picture> OffscreenTarget::Capture(World& world) {
    Draw(world);
    // A copy, because the next Draw overwrites the target's surface.
    SDL_Surface* copy = SDL_DuplicateSurface(impl_->surface);
    if (!copy) Log(std::string("offscreen: capture failed: ") + SDL_GetError());
    return Picture::FromSurface(copy);
}

bool OffscreenTarget::WritePng(World& world, const std::filesystem::path& file) {
    Draw(world);
    if (IMG_SavePNG(impl_->surface, file.string().c_str()) == 0) return true;
    Log("offscreen: cannot write " + file.string() + ": " + SDL_GetError());
    return false;
}

bool RenderOffscreenPng(World& world, int width, int height, const std::filesystem::path& file) {
    auto target = OffscreenTarget::Create(width, height);
    return target && target->WritePng(world, file);
}

}  // namespace engine
