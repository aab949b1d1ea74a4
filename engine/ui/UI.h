#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/automation/Events.h"
#include "engine/render/Color.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Math.h"

namespace engine {

class Button;
class Canvas;
class DragStrip;
class GameObject;
class Graphic;
class Image;
class PointerTarget;
class RectTransform;
class RenderContext;
class ScrollPanel;
class Slider;
class Text;
class World;
struct Template;

/// Where a UI object goes in its parent: `anchor` (0..1 of the parent, also the object's pivot),
/// `position` from that point and `size`, in canvas units.
struct Placement {
    Vec2 anchor{0.5f, 0.5f};
    Vec2 position{0, 0};
    Vec2 size{100, 100};
};

/// The UI system: touches to controls, hit-testing, automation taps, layout, drawing, and
/// builders for the common widgets.
///
/// Touches: the UI follows the first touch (engine::Input). A touch that begins on a shown
/// raycast target belongs to the UI for its whole life: its press, drag and click go to the
/// controls, and IsPointerOverControl() is true from its Began frame to its Ended frame. The
/// game still sees every touch in engine::Input and is expected to ignore the ones for which
/// IsPointerOverControl() is true. A touch that began elsewhere never reaches a control, even
/// when it moves over one. Events are delivered once per frame, during the first canvas's
/// per-frame hook.
class UI {
  public:
    /// Delivers this frame's touch events to the controls (once per frame; canvases call it).
    static void Process();
    /// True when the first touch this frame belongs to the UI (see above).
    static bool IsPointerOverControl();
    /// True when a shown raycast target lies under the screen point (pixels, origin bottom left).
    static bool IsPointerOverControl(Vec2 screen);
    /// The topmost shown raycast target under the screen point, or nullptr.
    static Graphic* Raycast(Vec2 screen);
    /// The control that a press at the screen point would go to, or nullptr.
    static PointerTarget* PressTargetAt(Vec2 screen);

    /// Automation: clicks the shown Button bound to `operation`, the `index`-th in layout order
    /// (canvases in drawing order, each tree depth first, counting shown buttons only). Not
    /// clicked, with the reason: "absent" (no such button), "hidden" (the index-th exists only
    /// among hidden ones, or its centre is off screen or clipped away), "covered" (a touch at its
    /// centre would reach something else), "disabled" (not interactable).
    static TapResult Tap(std::string_view operation, int index);
    /// Finds what Tap would click without clicking it: `clicked` tells whether it would be,
    /// `where` gets its centre in screen pixels (origin bottom left), `which` the button.
    static TapResult Locate(std::string_view operation, int index, Vec2* where,
                            Button** which = nullptr);
    /// Makes Tap the handler of engine::Controls (canvases do it when created).
    static void InstallTapHandler();

    /// Lays out every canvas for the current screen size (the shown part of each tree).
    static void LayoutAll();
    /// Lays out what changed since the last layout: the shown subtrees of RectTransforms that
    /// reported a change, and whole canvases whose screen size or width changed or that were
    /// shown again. The UI does it before each hit test, each frame's touches and each draw.
    static void LayoutChanged();
    /// Asks for a layout of every canvas before the next hit test (for a change the
    /// RectTransforms cannot report).
    static void MarkLayoutStale();
    /// For RectTransform: queue `rt` for the next layout, or forget it (it goes away).
    static void AddPending(RectTransform& rt);
    static void ForgetPending(RectTransform& rt);
    /// Draws every canvas over what is drawn: the render system's overlay, which canvases install.
    static void Draw(RenderContext& context);
    /// Forgets touch state (a new engine).
    static void Reset();

    // Builders. Each returns the new object's main component; objects get a RectTransform.
    /// A canvas on a new root object.
    static Canvas& CreateCanvas(World& world, std::string name = "Canvas", float widthCanvas = 720,
                                int sortingOrder = 0);
    /// An empty UI object placed in `parent`.
    static GameObject& CreateObject(GameObject& parent, std::string name, Placement placement = {});
    /// A full-size panel over `parent`, with a background of `color` that blocks touches below it
    /// when `blocksTouches` (a clear colour still blocks).
    static Image& CreatePanel(GameObject& parent, std::string name, Color color = Color::Clear(),
                              bool blocksTouches = true);
    /// An image (sprite nullptr: a plain rectangle).
    static Image& CreateImage(GameObject& parent, std::string name, std::shared_ptr<Sprite> sprite,
                              Placement placement, Color color = Color::White());
    /// A text label.
    static Text& CreateText(GameObject& parent, std::string name, std::string text, float fontSize,
                            Placement placement, Color color = Color::White());
    /// A button with a background image and an optional centred label, bound to `operation`.
    static Button& CreateButton(GameObject& parent, std::string name, std::string operation,
                                std::shared_ptr<Sprite> sprite, Placement placement,
                                std::string label = {}, float fontSize = 32);
    /// A horizontal slider with background, fill and (when `knob` is set) a knob; a display bar
    /// when not interactable (it then lets touches through).
    static Slider& CreateSlider(GameObject& parent, std::string name, Placement placement,
                                std::shared_ptr<Sprite> background, std::shared_ptr<Sprite> fill,
                                std::shared_ptr<Sprite> knob = nullptr, bool interactable = true);
    /// A drag strip covering `placement`, with a "Content" child (its `content`) to hold the cards.
    static DragStrip& CreateDragStrip(GameObject& parent, std::string name, Placement placement);
    /// A clipped scroll panel with a "Content" child stacked by a LayoutGroup.
    static ScrollPanel& CreateScrollPanel(GameObject& parent, std::string name, Placement placement,
                                          bool vertical = true, float spacing = 10);
    /// Copies a UI template under `parent` keeping the template's own layout (World::Instantiate
    /// would place it by world position).
    static GameObject& Instantiate(const Template& recipe, GameObject& parent);
    /// Moves `object` to the end of its siblings, so it is drawn (and hit) on top of them.
    static void BringToFront(GameObject& object);
};

}  // namespace engine
