#pragma once
#include "engine/scene/GameObject.h"

/// A flying coin icon of a gift or video burst: it heads for the coin counter's icon, covering
/// `speed` × frame time of its remaining way each frame (scaled time, so it waits while the
/// time scale is 0), and on arrival plays "Coin", credits `indexCoin` coins and removes itself.
class ImageCoin : public engine::Component {
  public:
    /// Closer than this to the target (world units of the interface: screen pixels) it arrives.
    static constexpr float ARRIVAL_DISTANCE = 5;

    /// The coin counter's icon.
    engine::Ref<engine::GameObject> target;
    /// Approach rate, per second.
    float speed = 5;
    /// Coins an icon is worth unless its template says otherwise.
    static constexpr int INDEX_COIN_DEFAULT = 10;

    /// Coins credited on arrival.
    int indexCoin = INDEX_COIN_DEFAULT;

    void Update() override;
};
