/*
 * Derives a card's lock from the store and hands the card to the session for its play or buy
 * control.
 */
#include "game/session/ImageCar.h"

#include "engine/prefs/Prefs.h"
#include "game/core/PrefKeys.h"
#include "game/core/Screens.h"
#include "game/session/GameManager.h"

void ImageCar::Awake() {
    // The first car stays unlocked even when its key reads 0.
    isBlock = engine::Prefs::GetInt(strImageCar, PrefKeys::IMAGE_CAR_DEFAULT) == 0 &&
              strImageCar != PrefKeys::ImageCarKey(1);
    ShowLock();
}

void ImageCar::GetButtonPlay_Buy() {
    ShowLock();
    if (auto* gm = GameManager::Instance()) gm->GetButtonPlay_Buy(*this);
}

void ImageCar::ShowLock() {
    UpdateScreen(imageLock, isBlock);
}
