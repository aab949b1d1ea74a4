#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "game/core/GameManager.h"

/// One card of the car shop's carousel: the car it stands for and whether that car is owned.
class ImageCar : public engine::Component {
  public:
    /// The card's ownership key: "ImageCar" followed by the car's 1-based number.
    std::string strImageCar;
    /// The car this card stands for: the same template as the matching entry of carPrefabs.
    CarPrefab car;
    /// The car is not owned. Fixed at creation; BuyCoin clears it.
    bool isBlock = true;

    /// Shows the shop's play or buy control for this card (through the session).
    void GetButtonPlay_Buy();

    /// Ownership from the store: the first car always, another when its key holds non-zero.
    void Awake() override;
};
