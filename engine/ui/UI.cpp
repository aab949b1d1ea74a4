/*
 * Runs the UI each frame: lays out what changed, follows one touch, sends its events to controls
 * and draws the canvases. Drawing and hit tests share WalkShown, so the graphic drawn last is also
 * the one hit. TrackPointer reads the touch without calling a control and Dispatch then delivers
 * it; each does so once a frame, and they share the file-wide `ps`. Layout has to come before a
 * hit test, which reads rectangles as last placed. Automation finds buttons with the same hit
 * test, and the rest builds ready-made widgets.
 */
#include "engine/ui/UI.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Screen.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DragStrip.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDraw.h"

namespace engine {
namespace {
// A clip area in screen pixels (y up); `all` means no clipping.
struct Clip {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool all = true;
    bool Contains(Vec2 p) const {
        return all || (p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1);
    }
    // Takes the upright box round the four corners, so a rotated mask clips to its bounding box.
    // Areas that do not meet come out reversed: 0..100 with 150..200 gives 150..100, which
    // Contains rejects and Draw skips.
    Clip Intersect(RectTransform& rt) const {
        Vec2 c[4];
        rt.GetWorldCorners(c);
        Clip r{std::min({c[0].x, c[1].x, c[2].x, c[3].x}),
               std::min({c[0].y, c[1].y, c[2].y, c[3].y}),
               std::max({c[0].x, c[1].x, c[2].x, c[3].x}),
               std::max({c[0].y, c[1].y, c[2].y, c[3].y}), false};
        if (!all)
            r = {std::max(r.x0, x0), std::max(r.y0, y0), std::min(r.x1, x1), std::min(r.y1, y1),
                 false};
        return r;
    }
};

// The followed touch and two frame guards. Tracking and dispatching are guarded separately because
// IsPointerOverControl() may read the touch before Process runs in a frame, and the events must
// still go out afterwards.
struct PointerState {
    int64_t trackedFrame = -1;
    int64_t dispatchedFrame = -1;
    bool layoutStale = false;
    bool tracking = false;
    bool beganOnUi = false;
    bool overUi = false;  // this frame's answer of IsPointerOverControl()
    bool dragging = false;
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position, pressPosition, lastPosition;
    Ref<PointerTarget> press, drag;
};
PointerState ps;
std::vector<Canvas*> canvasScratch;
UiDrawState drawState;

bool IsMasked(GameObject& o) {
    return o.GetComponent<RectMask>() != nullptr;
}

// Visits shown graphics of a tree in drawing order with the clip that applies to each.
template <class F>
void WalkShown(GameObject& o, const Clip& clip, F&& visit) {
    if (!o.activeInHierarchy() || o.IsDestroying()) return;
    // The object's own graphics get the clip from above; a RectMask narrows it just for the
    // children, so a mask does not cut its own background.
    for (auto& c : o.components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled()) visit(*g, clip);
    Clip inner = clip;
    if (IsMasked(o))
        if (auto* rt = o.GetComponent<RectTransform>()) inner = clip.Intersect(*rt);
    for (GameObject* child : o.children()) WalkShown(*child, inner, visit);
}

template <class F>
void ForEachCanvasShown(F&& visit) {
    Canvas::CollectDrawOrder(canvasScratch);
    for (Canvas* canvas : canvasScratch) WalkShown(canvas->gameObject(), Clip{}, visit);
}

// Climbs from the hit graphic to the nearest active component that `pred` accepts, so a press on a
// slider's knob reaches the Slider on its parent. Interactability is not asked here: a disabled
// control still takes the press and keeps it from controls further up.
template <class T, class Pred>
T* HandlerAbove(Graphic* hit, Pred pred) {
    for (GameObject* o = hit ? &hit->gameObject() : nullptr; o; o = o->parent())
        for (auto& c : o->components())
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->isActiveAndEnabled() && pred(*t))
                return t;
    return nullptr;
}
PointerTarget* PressHandler(Graphic* hit) {
    return HandlerAbove<PointerTarget>(hit, [](PointerTarget& t) { return t.HandlesPress(); });
}
PointerTarget* DragHandler(Graphic* hit) {
    return HandlerAbove<PointerTarget>(hit, [](PointerTarget& t) { return t.HandlesDrag(); });
}

// Objects that reported a change since the last layout (RectTransform::MarkChanged).
std::vector<RectTransform*> pendingLayout;

// Cheap when nothing changed: the pending list is empty and each canvas compares its size.
void LayoutIfNeeded() {
    if (ps.layoutStale)
        UI::LayoutAll();
    else
        UI::LayoutChanged();
}

const Touch* FindTouch(int fingerId) {
    for (int i = 0; i < Input::TouchCount(); ++i)
        if (Input::GetTouch(i).fingerId == fingerId) return &Input::GetTouch(i);
    return nullptr;
}

void StartPress(const Touch& t) {
    LayoutIfNeeded();
    Graphic* hit = UI::Raycast(t.position);
    ps.tracking = true;
    ps.fingerId = t.fingerId;
    // True for any raycast target, even one with no control above it, so a plain panel also claims
    // the touch.
    ps.beganOnUi = hit != nullptr;
    ps.dragging = false;
    ps.pressPosition = ps.lastPosition = t.position;
    // Looked up separately, as the two can differ: a control may take the press inside a parent
    // that takes the drag.
    ps.press = PressHandler(hit);
    ps.drag = DragHandler(hit);
}

// Reads this frame's state of the followed touch; calls no control.
void TrackPointer() {
    int64_t frame = Time::FrameCount();
    // Without this guard, a call after the release was dispatched would find tracking off and turn
    // overUi false while the Ended frame is still running.
    if (ps.trackedFrame == frame) return;
    ps.trackedFrame = frame;
    if (ps.tracking) {
        const Touch* t = FindTouch(ps.fingerId);
        ps.phase = t ? t->phase : TouchPhase::Canceled;  // a vanished finger ends its press
        if (t) ps.position = t->position;
    } else if (Input::TouchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Began) {
        // A press starts only from the touch at index 0 and only in its Began frame; a finger
        // already down when tracking ends is not picked up midway.
        StartPress(Input::GetTouch(0));
        ps.phase = TouchPhase::Began;
        ps.position = Input::GetTouch(0).position;
    }
    ps.overUi = ps.tracking && ps.beganOnUi;
}

float DragThreshold() {
    // A screen 1080 pixels wide gives 16.2 pixels; below 400 the minimum of 6 applies.
    return std::max(6.0f, 0.015f * static_cast<float>(Screen::Width()));
}

void DispatchMove(PointerEvent& e) {
    PointerTarget* drag = ps.drag.Get();
    if (!ps.dragging && drag && drag->IsInteractable()) {
        // Measured from the press point and not from the last frame, so a slow drag still adds up
        // to the threshold.
        float moved = Vec2::Distance(ps.position, ps.pressPosition);
        if (moved > 0 && (!drag->UsesDragThreshold() || moved >= DragThreshold())) {
            ps.dragging = true;
            // The first drag step carries all the movement since the press.
            e.delta = ps.position - ps.pressPosition;
            drag->OnBeginDrag(e);
            PointerTarget* press = ps.press.Get();
            // The press control loses the touch to the drag: it gets its up event now, and
            // clearing it prevents a click at release. A control that handles both, such as
            // Slider, keeps its press.
            if (press && press != drag) {
                press->OnPointerUp(e);
                ps.press = nullptr;
            }
        }
    }
    // The step that begins a drag gets here too, with the full delta set above; a resting finger
    // sends nothing.
    if (ps.dragging && drag && !(e.delta == Vec2{})) drag->OnDrag(e);
}

// Ends the touch in the order up, click, end of drag. A click needs the Ended phase, a control
// that is still interactable and the finger still over that same control, so sliding off or a
// Canceled touch gives none.
void DispatchRelease(const PointerEvent& e) {
    PointerTarget* press = ps.press.Get();
    if (press) {
        press->OnPointerUp(e);
        if (ps.phase == TouchPhase::Ended && press->IsInteractable() &&
            UI::PressTargetAt(e.position) == press)
            press->OnPointerClick(e);
    }
    if (PointerTarget* drag = ps.drag.Get(); ps.dragging && drag) drag->OnEndDrag(e);
    ps.tracking = false;
    ps.dragging = false;
    ps.press = nullptr;
    ps.drag = nullptr;
}

void Dispatch() {
    if (!ps.tracking) return;
    PointerEvent e{ps.position, ps.pressPosition, ps.position - ps.lastPosition, ps.fingerId};
    switch (ps.phase) {
        case TouchPhase::Began:
            if (PointerTarget* p = ps.press.Get(); p && p->IsInteractable()) p->OnPointerDown(e);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            DispatchMove(e);
            break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            DispatchRelease(e);
            break;
    }
    // Has to follow the building of the event, or each delta would be zero.
    ps.lastPosition = ps.position;
}

bool OnScreen(Vec2 p) {
    return p.x >= 0 && p.y >= 0 && p.x <= static_cast<float>(Screen::Width()) &&
           p.y <= static_cast<float>(Screen::Height());
}

// Starts at the parent to match WalkShown, where a mask leaves its own object unclipped. Testing
// the masks one by one gives the same answer as testing their intersection.
bool ClippedAway(GameObject& o, Vec2 p) {
    for (GameObject* a = o.parent(); a; a = a->parent())
        if (IsMasked(*a))
            if (auto* rt = a->GetComponent<RectTransform>();
                rt && !Clip{}.Intersect(*rt).Contains(p))
                return true;
    return false;
}

// Collects hidden buttons as well, so that Locate can tell "hidden" from "absent". Parents come
// before their children, which fixes what an index means.
void CollectButtons(GameObject& o, std::string_view op, std::vector<Button*>& all) {
    if (o.IsDestroying()) return;
    for (auto& c : o.components())
        if (auto* b = dynamic_cast<Button*>(c.get()); b && b->operation == op) all.push_back(b);
    for (GameObject* child : o.children()) CollectButtons(*child, op, all);
}
}  // namespace

void UI::Reset() {
    // Also puts both frame guards back to -1; otherwise a new engine whose frame count matched an
    // old guard would skip that frame's touch.
    ps = PointerState{};
}

void UI::MarkLayoutStale() {
    ps.layoutStale = true;
}

void UI::LayoutAll() {
    // Cleared first, so a MarkLayoutStale() raised while the canvases are laid out still holds for
    // the next pass.
    ps.layoutStale = false;
    Canvas::CollectDrawOrder(canvasScratch);
    for (Canvas* c : canvasScratch) c->Layout();
    LayoutChanged();  // only what the canvases did not reach (hidden: dropped until shown)
}

void UI::LayoutChanged() {
    Canvas::LayoutOutOfDate();
    // Index loop: laying out (a stacking group placing its children) may queue more.
    for (size_t i = 0; i < pendingLayout.size(); ++i) {
        // Refers to the object and not to the vector slot, which may move when the loop queues
        // more entries.
        RectTransform& rt = *pendingLayout[i];
        if (rt.pending_) rt.LayoutSubtree();
        rt.pending_ = false;  // hidden: laid out when shown again (its OnEnable asks)
        rt.queued_ = false;
    }
    pendingLayout.clear();
}

// Keeps a bare pointer and does not look for duplicates. A RectTransform that goes away has to be
// removed with ForgetPending, or the next layout would follow a dangling pointer.
void UI::AddPending(RectTransform& rt) {
    pendingLayout.push_back(&rt);
}

void UI::ForgetPending(RectTransform& rt) {
    std::erase(pendingLayout, &rt);
}

void UI::Process() {
    LayoutIfNeeded();
    TrackPointer();
    // Layout runs on every call, but events go out once. The guard is set before Dispatch, so a
    // handler that calls Process does not deliver the same events again.
    if (ps.dispatchedFrame == Time::FrameCount()) return;
    ps.dispatchedFrame = Time::FrameCount();
    Dispatch();
}

bool UI::IsPointerOverControl() {
    TrackPointer();
    return ps.overUi;
}

bool UI::IsPointerOverControl(Vec2 screen) {
    return Raycast(screen) != nullptr;
}

Graphic* UI::Raycast(Vec2 screen) {
    // There is no early exit: the walk goes from back to front, so the last match is the topmost.
    // With a panel and then a button under the point, `top` ends as the button.
    Graphic* top = nullptr;
    ForEachCanvasShown([&](Graphic& g, const Clip& clip) {
        if (g.raycastTarget && clip.Contains(screen) &&
            g.rectTransform().ContainsScreenPoint(screen))
            top = &g;
    });
    return top;
}

PointerTarget* UI::PressTargetAt(Vec2 screen) {
    return PressHandler(Raycast(screen));
}

TapResult UI::Tap(std::string_view operation, int index) {
    Button* button = nullptr;
    TapResult found = Locate(operation, index, nullptr, &button);
    if (!found.clicked || button == nullptr) return found;
    // Clicks the button directly; no touch is played through Dispatch, so no press or release
    // events are sent.
    button->Click();
    return {true, ""};
}

TapResult UI::Locate(std::string_view operation, int index, Vec2* where, Button** which) {
    LayoutAll();
    std::vector<Button*> all, shown;
    Canvas::CollectDrawOrder(canvasScratch);
    for (Canvas* canvas : canvasScratch) CollectButtons(canvas->gameObject(), operation, all);
    for (Button* b : all)
        if (b->isActiveAndEnabled()) shown.push_back(b);
    // With three matching buttons of which the first is hidden, index 0 is the second and index 1
    // the third. Index 2 is "hidden", as it is still below 3, and index 3 is "absent".
    if (index < 0 || static_cast<size_t>(index) >= shown.size())
        return {false, index >= 0 && static_cast<size_t>(index) < all.size() ? "hidden" : "absent"};
    Button& button = *shown[static_cast<size_t>(index)];
    auto* rt = button.gameObject().GetComponent<RectTransform>();
    Vec2 centre = rt ? rt->WorldCenter() : button.transform().Position().xy();
    if (!OnScreen(centre) || ClippedAway(button.gameObject(), centre)) return {false, "hidden"};
    // PressTargetAt climbs from the graphic it hits, so the button's own background counts as the
    // button. Interactability comes after this test, so a button both covered and disabled reports
    // "covered".
    if (PressTargetAt(centre) != &button) return {false, "covered"};
    if (!button.interactable) return {false, "disabled"};
    if (where) *where = centre;
    if (which) *which = &button;
    return {true, ""};
}

void UI::InstallTapHandler() {
    Controls::SetTapHandler(&UI::Tap);
}

void UI::Draw(RenderContext& context) {
    LayoutIfNeeded();
    drawState.context = &context;
    Canvas::CollectDrawOrder(canvasScratch);
    // The walk below refills canvasScratch, so iterate a copy of the order.
    static std::vector<Canvas*> order;
    order = canvasScratch;
    Clip current;  // what the renderer clips to now
    drawState.clipped = false;
    for (Canvas* canvas : order) {
        drawState.canvasScale = canvas->ScaleFactor();
        WalkShown(canvas->gameObject(), Clip{}, [&](Graphic& g, const Clip& clip) {
            if (!clip.all && (clip.x1 <= clip.x0 || clip.y1 <= clip.y0))
                return;  // clipped away entirely
            // The renderer's clip is switched only when it differs from the last one set, so
            // neighbouring graphics in one mask share a switch. This relies on the renderer being
            // unclipped when the pass starts.
            if (clip.all != current.all || clip.x0 != current.x0 || clip.y0 != current.y0 ||
                clip.x1 != current.x1 || clip.y1 != current.y1) {
                current = clip;
                drawState.clipped = !clip.all;
                if (!clip.all) {
                    // Clips count y upwards and SDL rectangles count it downwards from the top. At
                    // a height of 1920, a clip from y 300 to 700 starts at 1920 - 700 = 1220 and
                    // is 400 high.
                    float h = static_cast<float>(context.height());
                    drawState.clip = {static_cast<int>(std::floor(clip.x0)),
                                      static_cast<int>(std::floor(h - clip.y1)),
                                      std::max(0, static_cast<int>(std::ceil(clip.x1 - clip.x0))),
                                      std::max(0, static_cast<int>(std::ceil(clip.y1 - clip.y0)))};
                }
                SetRendererClip(context, drawState.clipped, drawState.clip);
            }
            g.Draw(drawState);
        });
    }
    // Whatever is drawn after the UI must not inherit the last mask.
    if (!current.all) context.SetClip(nullptr);
}

}  // namespace engine

namespace engine {

Canvas& UI::CreateCanvas(World& world, std::string name, float widthCanvas, int sortingOrder) {
    GameObject& o = world.CreateObject(std::move(name));
    o.AddComponent<RectTransform>();
    Canvas& c = o.AddComponent<Canvas>();
    c.widthCanvas = widthCanvas;
    c.sortingOrder = sortingOrder;
    // Laid out at once, after the width is set, so that children built next do not have to wait
    // for a frame to find a sized parent.
    c.Layout();
    return c;
}

GameObject& UI::CreateObject(GameObject& parent, std::string name, Placement placement) {
    GameObject& o = parent.world().CreateObject(std::move(name), &parent);
    o.AddComponent<RectTransform>().Place(placement.anchor, placement.position, placement.size);
    return o;
}

Image& UI::CreatePanel(GameObject& parent, std::string name, Color color, bool blocksTouches) {
    GameObject& o = CreateObject(parent, std::move(name));
    o.GetComponent<RectTransform>()->Stretch();
    Image& image = o.AddComponent<Image>(nullptr, color);
    image.raycastTarget = blocksTouches;
    return image;
}

Image& UI::CreateImage(GameObject& parent, std::string name, std::shared_ptr<Sprite> sprite,
                       Placement placement, Color color) {
    GameObject& o = CreateObject(parent, std::move(name), placement);
    return o.AddComponent<Image>(std::move(sprite), color);
}

Text& UI::CreateText(GameObject& parent, std::string name, std::string text, float fontSize,
                     Placement placement, Color color) {
    GameObject& o = CreateObject(parent, std::move(name), placement);
    return o.AddComponent<Text>(std::move(text), fontSize, color);
}

Button& UI::CreateButton(GameObject& parent, std::string name, std::string operation,
                         std::shared_ptr<Sprite> sprite, Placement placement, std::string label,
                         float fontSize) {
    GameObject& o = CreateObject(parent, std::move(name), placement);
    Image& background = o.AddComponent<Image>(std::move(sprite));
    Button& b = o.AddComponent<Button>(std::move(operation));
    b.targetGraphic = &background;
    if (!label.empty()) {
        // Text switches its raycastTarget off, so a touch on the label lands on the background
        // image behind it.
        Text& t = CreateText(o, "Label", std::move(label), fontSize, {});
        t.rectTransform().Stretch();
    }
    return b;
}

Slider& UI::CreateSlider(GameObject& parent, std::string name, Placement placement,
                         std::shared_ptr<Sprite> background, std::shared_ptr<Sprite> fill,
                         std::shared_ptr<Sprite> knob, bool interactable) {
    GameObject& o = CreateObject(parent, std::move(name), placement);
    Image& bg = o.AddComponent<Image>(std::move(background), Color(0.25f, 0.25f, 0.3f, 1));
    // Both the bar and the knob follow `interactable`; as raycast targets on a display bar they
    // would claim touches meant for what lies below.
    bg.raycastTarget = interactable;
    Image& fillImage = CreateImage(o, "Fill", std::move(fill), {}, Color(0.3f, 0.8f, 0.4f, 1));
    fillImage.raycastTarget = false;
    fillImage.rectTransform().Stretch();
    fillImage.rectTransform().SetPivot({0, 0.5f});
    Slider& s = o.AddComponent<Slider>();
    s.interactable = interactable;
    s.fillRect = &fillImage.rectTransform();
    if (knob) {
        // The knob is a square 1.6 times the bar's height: a bar 40 units high gets one of 64. Its
        // vertical anchor of 0.5 stays put, since the slider changes only x.
        float h = placement.size.y * 1.6f;
        Image& k = CreateImage(o, "Handle", std::move(knob), {{0, 0.5f}, {0, 0}, {h, h}});
        k.raycastTarget = interactable;
        k.rectTransform().SetPivot({0.5f, 0.5f});
        s.handleRect = &k.rectTransform();
    }
    // The value is 0 already; the call is made for its visual update, which pulls the stretched
    // fill back to zero width before the first frame.
    s.SetValueWithoutNotify(0);
    return s;
}

DragStrip& UI::CreateDragStrip(GameObject& parent, std::string name, Placement placement) {
    GameObject& o = CreateObject(parent, std::move(name), placement);
    o.AddComponent<Image>(nullptr, Color::Clear());  // catches the drag over the whole strip
    DragStrip& strip = o.AddComponent<DragStrip>();
    GameObject& content = CreateObject(o, "Content", {{0.5f, 0.5f}, {0, 0}, {0, placement.size.y}});
    strip.content = content.GetComponent<RectTransform>();
    return strip;
}

ScrollPanel& UI::CreateScrollPanel(GameObject& parent, std::string name, Placement placement,
                                   bool vertical, float spacing) {
    GameObject& o = CreateObject(parent, std::move(name), placement);
    o.AddComponent<Image>(nullptr, Color::Clear());
    ScrollPanel& panel = o.AddComponent<ScrollPanel>();
    panel.vertical = vertical;
    // The anchor is also the pivot, so vertical content hangs from the top edge and horizontal
    // content starts at the left edge.
    Vec2 anchor = vertical ? Vec2{0.5f, 1} : Vec2{0, 0.5f};
    GameObject& content = CreateObject(o, "Content", {anchor, {0, 0}, placement.size});
    auto& group = content.AddComponent<LayoutGroup>();
    group.vertical = vertical;
    group.spacing = spacing;
    panel.content = content.GetComponent<RectTransform>();
    return panel;
}

GameObject& UI::Instantiate(const Template& recipe, GameObject& parent) {
    GameObject& o = parent.world().Instantiate(recipe, {}, 0, &parent);
    if (auto* rt = o.GetComponent<RectTransform>()) rt->ReapplyLayout();
    return o;
}

void UI::BringToFront(GameObject& object) {
    GameObject* parent = object.parent();
    if (!parent) return;
    // Detaching and attaching again puts the object last among its siblings, where the walk visits
    // it last. A root has no parent to return to and is left alone.
    object.SetParent(nullptr, false);
    object.SetParent(parent, false);
}

}  // namespace engine
