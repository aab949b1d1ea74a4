#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/platform/Platform.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/DragStrip.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"

namespace engine {
namespace {
std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> all;
    return all;
}
uint64_t nextSerial = 1;

}  // namespace

Canvas::Canvas() : serial_(nextSerial++) {
    if (Registry().empty()) UI::Reset();  // a new engine: touch state of an earlier one is stale
    Registry().push_back(this);
}

Canvas::~Canvas() {
    auto& all = Registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    if (all.empty()) UI::Reset();
}

void Canvas::Awake() {
    if (!gameObject().GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
    UI::InstallTapHandler();
    Layout();
}

void Canvas::Update() {
    UI::Process();
}

float Canvas::ScaleFactor() const {
    return static_cast<float>(Screen::Width()) / (widthCanvas > 1 ? widthCanvas : 1);
}

float Canvas::HeightCanvas() const {
    return static_cast<float>(Screen::Height()) / ScaleFactor();
}

void Canvas::OnEnable() {
    stale_ = true;  // laid out whole at the next layout: it may have missed changes
}

void Canvas::LayoutOutOfDate() {
    for (Canvas* c : Registry())
        if (c->isActiveAndEnabled() && !c->gameObject().IsDestroying() &&
            (c->stale_ || c->laidWidth_ != Screen::Width() || c->laidHeight_ != Screen::Height() ||
             c->laidCanvasWidth_ != c->widthCanvas))
            c->Layout();
}

void Canvas::Layout() {
    float scale = ScaleFactor();
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) return;
    stale_ = false;
    laidWidth_ = Screen::Width();
    laidHeight_ = Screen::Height();
    laidCanvasWidth_ = widthCanvas;
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta({widthCanvas, HeightCanvas()});
    rt->pending_ = false;  // laid out below
    Transform& t = transform();
    t.SetLocalScale({scale, scale, 1});
    t.SetLocalRotation(0);
    t.SetLocalPosition({static_cast<float>(Screen::Width()) * 0.5f,
                        static_cast<float>(Screen::Height()) * 0.5f, 0});
    UiRect own = rt->rect();
    RectTransform::LayoutChildren(gameObject(), &own);
}

void Canvas::CollectDrawOrder(std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* c : Registry())
        if (c->isActiveAndEnabled() && !c->gameObject().IsDestroying()) out.push_back(c);
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder
                                                  : a->serial() < b->serial();
    });
}

}  // namespace engine
