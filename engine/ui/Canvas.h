#pragma once
#include <vector>

#include "engine/scene/Component.h"

namespace engine {

class RectTransform;

/// The root of a UI tree, on a root object. Its rectangle covers the screen: `widthCanvas`
/// canvas units wide (720 by default) and as tall as the screen's aspect makes it; one canvas
/// unit is Screen::Width() / widthCanvas pixels. Canvases are drawn over the world, lower
/// `sortingOrder` first (ties: creation order); within a canvas, parents before children and
/// children in order, so later siblings lie on top.
class Canvas : public Component {
  public:
    float widthCanvas = 720;
    int sortingOrder = 0;

    Canvas();
    ~Canvas() override;
    /// Pixels per canvas unit at the current screen width.
    float ScaleFactor() const;
    /// Canvas units of the screen's height.
    float HeightCanvas() const;
    /// Sizes the root to the screen and lays out the whole tree.
    void Layout();
    /// Lays out whole every shown canvas whose screen size or width changed since its last
    /// layout, or that was shown again since.
    static void LayoutOutOfDate();
    uint64_t serial() const { return serial_; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    /// Live canvases in drawing order (fills `out`, reusing its storage).
    static void CollectDrawOrder(std::vector<Canvas*>& out);

  private:
    uint64_t serial_;
    bool stale_ = true;
    int laidWidth_ = -1, laidHeight_ = -1;
    int laidSafe_[4] = {0, 0, 0, 0};  ///< the safe insets laid out for: left, top, right, bottom
    float laidCanvasWidth_ = -1;
};

}  // namespace engine
