#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/GameObject.h"
#include "game/core/PrefKeys.h"
#include "game/core/Singleton.h"
#include "game/field/CarPrefab.h"

namespace engine {
class Button;
class DragStrip;
class RectTransform;
}  // namespace engine
class ImageCar;

/// The car shop's carousel: a strip of cards (`bttn`, card i = car i) dragged sideways that
/// glides to a target card and snaps there. Cards near the centre marker grow (1 at the centre,
/// 0.5 one spacing away). The target is the stored car after start, the nearest card after a
/// drag (a tie goes to the later card), or the card given to GoToButton. The target card is
/// the selected one: the shop offers to play with it or to buy it. Needs at least two cards.
class Scrollview : public Singleton<Scrollview> {
  public:
    /// Within this many strip units of its target the strip stops there.
    static constexpr float SNAP_DISTANCE = 10;
    /// The scale of a card one spacing or more from the centre (the centred card has 1).
    static constexpr float FAR_SCALE = 0.5f;

    /// The car of the selected card.
    CarPrefab carSelecter;
    /// The selected card.
    engine::Ref<ImageCar> imageCar;
    std::string strImageSelecter{PrefKeys::ImageSelecter.name};
    /// Index of the selected card.
    int imageIdexSelecter = 0;
    /// The strip that holds the cards; moved horizontally.
    engine::Ref<engine::RectTransform> panel;
    /// The cards, in car order.
    std::vector<engine::Ref<engine::GameObject>> bttn;
    /// The marker at the middle of the visible window.
    engine::Ref<engine::RectTransform> centerObject;
    /// Per card, its horizontal world distance from the carousel's own position.
    std::vector<float> arrDistances;
    bool dragging = false;
    /// True: the target card is fixed (stored car, GoToButton); false: the nearest card.
    bool targetNearestButton = false;
    /// Card spacing in strip units and in world units (screen pixels), truncated.
    int bttnDistance = 0;
    int bttnDistance1 = 0;
    /// Index of the target card.
    int minButtonNum = 0;
    /// Scale of the glide's smoothing time (times the frame time).
    float lerpSpeed = 10;
    /// The glide's smoothing state, strip units per second.
    float velocity = 0;

    /// Builds the carousel on `strip`, as the shop scene and the tests do: adds the component to
    /// the strip's object, makes the strip's content its `panel`, adds the centre marker
    /// (`markerSize` units square, at the strip's middle) and hooks the strip's drag begin and
    /// end to StartDrag and EndDrag. Cards follow with AddCard.
    static Scrollview& OnStrip(engine::DragStrip& strip, float markerSize);
    /// Appends `card`, a control on the strip's content, as the next card; a tap on it glides
    /// the carousel there (GoToButton with its index).
    void AddCard(engine::Button& card);
    /// The strip's drag began: the nearest-card search runs from now on.
    void StartDrag();
    /// The strip's drag ended: it glides to the nearest card.
    void EndDrag();
    /// Glides to card `buttonIndex` (brought into the list) and stays there until a drag.
    void GoToButton(int buttonIndex);
    /// Stores the selected card's index under "ImageSelecter".
    void SetPrefsImage();

    void Start() override;
    void Update() override;
    std::string_view TypeName() const override { return "Scrollview"; }
    void DumpState(nlohmann::json& out) const override;

  private:
    void ScaleCards();
    void FindNearest();
    void Glide();
    void SelectTarget();
    int ClampIndex(int index) const;
    bool ready_ = false;
};
