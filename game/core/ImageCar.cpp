/*
 * Reads a card's ownership from the preference store once, on Awake, and forwards its button to
 * GameManager.
 */
#include "game/core/ImageCar.h"

#include "engine/prefs/Prefs.h"
#include "game/core/PrefKeys.h"

void ImageCar::Awake() {
    isBlock = engine::Prefs::GetInt(strImageCar, PrefKeys::IMAGE_CAR_DEFAULT) == 0 &&
              strImageCar != PrefKeys::ImageCarKey(1);
}

void ImageCar::GetButtonPlay_Buy() {
    if (auto* gm = GameManager::Instance()) gm->GetButtonPlay_Buy(*this);
}
