#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {
RenderSystem::Overlay overlay;
}  // namespace

void RenderSystem::SetOverlay(Overlay o) {
    overlay = o;
}

void RenderSystem::LayoutOverlay() {
    if (overlay.layout) overlay.layout();
}

Vec2 RenderSystem::OffsetOf(const GameObject& object, float physicsAlpha) const {
    if (!interpolation_ || physicsAlpha >= 1) return {};
    // The nearest body up the chain carries the object (a ball's number sits under the ball).
    for (const GameObject* o = &object; o; o = o->parent())
        if (const auto* rb = o->GetComponent<Rigidbody2D>())
            return rb->InterpolationOffset(physicsAlpha);
    return {};
}

Vec3 RenderSystem::DrawPositionOf(const GameObject& object, float physicsAlpha) const {
    Vec3 p = object.transform().Position();
    Vec2 d = OffsetOf(object, physicsAlpha);
    return {p.x + d.x, p.y + d.y, p.z};
}

void RenderSystem::DrawFrame(RenderContext& context, World&, float physicsAlpha) {
    physicsAlpha = std::clamp(physicsAlpha, 0.0f, 1.0f);
    Camera* camera = Camera::main();
    context.BeginFrame();
    // The viewport only: the letterbox bars stay as cleared.
    context.Fill(camera ? camera->backgroundColor : Color::Black());
    lastDrawCount_ = 0;
    if (camera) {
        Renderer::CollectDrawOrder(order_);
        for (Renderer* renderer : order_) {
            renderer->drawOffset_ = OffsetOf(renderer->gameObject(), physicsAlpha);
            renderer->Draw(context, *camera);
        }
        lastDrawCount_ = order_.size();
    }
    if (overlay.draw) overlay.draw(context);
    // Textures of pictures nobody holds any more go now and then, not every frame.
    if (++framesSinceTrim_ >= 600) {
        framesSinceTrim_ = 0;
        context.Trim();
    }
}

}  // namespace engine
