#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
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

bool SameInsets(const int (&laid)[4], const SafeInsets& now) {
    return laid[0] == now.left && laid[1] == now.top && laid[2] == now.right &&
           laid[3] == now.bottom;
}

// Canvas units a backdrop reaches past the safe area at each edge.
struct Bleed {
    float left = 0, bottom = 0, right = 0, top = 0;
};

// True for a rectangle that is its parent's, exactly.
bool FillsParent(RectTransform& rt) {
    return rt.anchorMin() == Vec2{0, 0} && rt.anchorMax() == Vec2{1, 1} &&
           rt.sizeDelta() == Vec2{0, 0} && rt.anchoredPosition() == Vec2{0, 0};
}

// Sizes the backdrops (RectTransform::bleed) among the children of `o`, a rectangle that is the
// whole safe area, to reach the screen's edges, and goes on down the rectangles that fill their
// parent. Hidden ones too: they keep the size for when they are shown, which lays out only them.
void ApplyBleed(GameObject& o, const Bleed& bleed) {
    for (GameObject* child : o.children()) {
        auto* rt = child->GetComponent<RectTransform>();
        if (!rt) continue;
        if (rt->bleed) {
            Vec2 size{bleed.left + bleed.right, bleed.bottom + bleed.top};
            Vec2 offset{(bleed.right - bleed.left) * 0.5f, (bleed.top - bleed.bottom) * 0.5f};
            if (!(rt->sizeDelta() == size)) rt->SetSizeDelta(size);
            if (!(rt->anchoredPosition() == offset)) rt->SetAnchoredPosition(offset);
        } else if (FillsParent(*rt)) {
            ApplyBleed(*child, bleed);
        }
    }
}
}  // namespace

Canvas::Canvas() : serial_(nextSerial++) {
    if (Registry().empty()) UI::Reset();  // a new engine: touch state of an earlier one is stale
    RenderSystem::SetOverlay({&UI::LayoutAll, &UI::Draw});  // canvases are drawn over the world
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
             c->laidCanvasWidth_ != c->widthCanvas || !SameInsets(c->laidSafe_, Screen::Safe())))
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
    // The tree keeps to the part of the screen the device leaves free (a notch, a home bar).
    SafeInsets safe = Screen::Safe();
    laidSafe_[0] = safe.left;
    laidSafe_[1] = safe.top;
    laidSafe_[2] = safe.right;
    laidSafe_[3] = safe.bottom;
    auto W = static_cast<float>(Screen::Width()), H = static_cast<float>(Screen::Height());
    float safeW = std::max(1.0f, W - static_cast<float>(safe.left + safe.right));
    float safeH = std::max(1.0f, H - static_cast<float>(safe.top + safe.bottom));
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta({widthCanvas * safeW / W, safeH / scale});
    rt->pending_ = false;  // laid out below
    Transform& t = transform();
    t.SetLocalScale({scale, scale, 1});
    t.SetLocalRotation(0);
    t.SetLocalPosition({static_cast<float>(safe.left) + safeW * 0.5f,
                        static_cast<float>(safe.bottom) + safeH * 0.5f, 0});
    UiRect own = rt->rect();
    Bleed bleed{static_cast<float>(safe.left) / scale, static_cast<float>(safe.bottom) / scale,
                static_cast<float>(safe.right) / scale, static_cast<float>(safe.top) / scale};
    ApplyBleed(gameObject(), bleed);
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
