/*
 * Tracks the living renderers and hands out the visible ones sorted for drawing. Each renderer
 * remembers its slot in the registry, so its destructor can leave without a search. That shuffles
 * the registry, which is why creation order comes from the serial and not from the position.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/scene/GameObject.h"

namespace engine {
namespace {
std::vector<Renderer*>& Registry() {
    static std::vector<Renderer*> all;
    return all;
}
uint64_t nextSerial = 1;

// Back to front: lower layer first, then larger z, then sorting order, then creation.
bool DrawsBefore(const Renderer* a, const Renderer* b, float za, float zb) {
    if (a->sortingLayer != b->sortingLayer) return a->sortingLayer < b->sortingLayer;
    if (za != zb) return za > zb;
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    // Serials are unique, so there are no ties left for the unstable std::sort to order
    // differently between frames.
    return a->serial() < b->serial();
}
struct Keyed {
    Renderer* r;
    float z;
};
}  // namespace

// The size before the push is the slot this renderer is about to take.
Renderer::Renderer() : serial_(nextSerial++), index_(Registry().size()) {
    Registry().push_back(this);
}

Renderer::~Renderer() {
    // The last renderer fills the freed slot: removing B from [A, B, C, D] leaves [A, D, C], with
    // D's index_ now 1.
    auto& all = Registry();
    all[index_] = all.back();
    all[index_]->index_ = index_;
    all.pop_back();
}

bool Renderer::IsVisible() const {
    return isActiveAndEnabled() && !gameObject().IsDestroying();
}

Vec3 Renderer::DrawPosition() const {
    Vec3 p = transform().Position();
    return {p.x + drawOffset_.x, p.y + drawOffset_.y, p.z};
}

const std::vector<Renderer*>& Renderer::All() {
    return Registry();
}

void Renderer::CollectDrawOrder(std::vector<Renderer*>& out) {
    // World z needs the parent chain; compute it once per renderer, not per comparison.
    static std::vector<Keyed> keyed;
    keyed.clear();
    for (Renderer* r : Registry())
        if (r->IsVisible()) keyed.push_back({r, r->transform().Position().z});
    std::sort(keyed.begin(), keyed.end(),
              [](const Keyed& a, const Keyed& b) { return DrawsBefore(a.r, b.r, a.z, b.z); });
    out.clear();
    for (auto& k : keyed) out.push_back(k.r);
}

}  // namespace engine
