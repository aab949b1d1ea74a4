#pragma once
#include <string>
#include <utility>

#include "engine/scene/Component.h"
#include "game/field/CarPrefab.h"

/// One card of the car shop's carousel: the car it stands for and whether that car is owned.
class ImageCar : public engine::Component {
  public:
    /// The card's ownership key: "ImageCar" followed by the car's 1-based number.
    std::string strImageCar;
    /// The car this card stands for: the same template as the matching entry of carPrefabs.
    CarPrefab car;
    /// The car is not owned. Fixed at creation; BuyCoin clears it.
    bool isBlock = true;
    /// Optional: the card's lock badge, shown exactly while the car is not owned.
    engine::Ref<engine::GameObject> imageLock;

    ImageCar() = default;
    /// A card for `car` under the ownership key `key` (set before the creation hook reads it).
    ImageCar(std::string key, CarPrefab carTemplate)
        : strImageCar(std::move(key)), car(std::move(carTemplate)) {}

    /// Shows the shop's play or buy control for this card (through the session).
    void GetButtonPlay_Buy();
    /// Shows the lock badge exactly while the car is not owned.
    void ShowLock();

    /// Ownership from the store: the first car always, another when its key holds non-zero.
    void Awake() override;
};
