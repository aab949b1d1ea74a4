#include "engine/render/RenderSystem.h"

#include "engine/render/Camera.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UI.h"

namespace engine {

void RenderSystem::DrawFrame(RenderContext& context, World&) {
    SDL_Renderer* r = context.renderer();
    Camera* camera = Camera::main();
    Color bg = camera ? camera->backgroundColor : Color::Black();
    SDL_SetRenderDrawColor(r, ColorByte(bg.r), ColorByte(bg.g), ColorByte(bg.b), 255);
    SDL_RenderFillRect(r, nullptr);  // the viewport only: the letterbox bars stay as cleared
    lastDrawCount_ = 0;
    if (camera) {
        Renderer::CollectDrawOrder(order_);
        for (Renderer* renderer : order_) renderer->Draw(context, *camera);
        lastDrawCount_ = order_.size();
    }
    UI::Draw(context);
    // Textures of pictures nobody holds any more go now and then, not every frame.
    if (++framesSinceTrim_ >= 600) {
        framesSinceTrim_ = 0;
        context.Trim();
    }
}

}  // namespace engine
