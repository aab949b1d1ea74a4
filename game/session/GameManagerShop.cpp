// GameManager: the two upgrades and the car shop.
#include "game/session/GameManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Numbers.h"
#include "engine/core/Saturate.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Text.h"
#include "game/audio/Sounds.h"
#include "game/core/PrefKeys.h"
#include "game/core/Screens.h"
#include "game/field/Gun.h"
#include "game/field/PlayerController.h"
#include "game/session/ImageCar.h"
#include "game/session/Scrollview.h"

namespace {

constexpr int SPEED_STEP = 1;

constexpr int DAMAGE_STEP = 10;

constexpr int PRICE_STEP = 2;

// A price as the shop shows it: plain decimal, a whole price without a fraction.
std::string PriceText(float price) {
    return engine::Numbers::FixedText(price);
}

using engine::SaturatingAdd;

}  // namespace

// ---- Upgrades ----

void GameManager::HideImageUpgrade() {
    if (imageUpgradeSpeed && imageUpgradeSpeed->activeSelf()) {
        ShowScreen(imageUpgradeSpeed, false);
        isClickUpgradeSpeed = !isClickUpgradeSpeed;
    }
    if (imageUpgradeDamage && imageUpgradeDamage->activeSelf()) {
        ShowScreen(imageUpgradeDamage, false);
        isClickUpgradeDamage = !isClickUpgradeDamage;
    }
}

void GameManager::ClickButtonImageUpgradeSpeed() {
    if (engine::Prefs::GetInt(strHand, PrefKeys::Hand.def) == 0) {
        engine::Prefs::SetInt(strHand, 1);
        ShowScreen(panelHand, false);
    }
    PlaySound("ClickButton");
    isClickUpgradeSpeed = !isClickUpgradeSpeed;
    ShowScreen(imageUpgradeSpeed, isClickUpgradeSpeed);
}

void GameManager::ClickButtonImageUpgradeDamage() {
    PlaySound("ClickButton");
    isClickUpgradeDamage = !isClickUpgradeDamage;
    ShowScreen(imageUpgradeDamage, isClickUpgradeDamage);
}

void GameManager::UpgradeSpeed() {
    if (coin < coinUpgraeSpeed) onRefused.Invoke(Refusal::UpgradeSpeed);
    BuyUpgrade(coinUpgraeSpeed, strCoinUpgradeSpeed, paramSpeed, strParamSpeed, SPEED_STEP);
}

void GameManager::UpgradeDamage() {
    if (coin < coinUpgradeDamage) onRefused.Invoke(Refusal::UpgradeDamage);
    BuyUpgrade(coinUpgradeDamage, strCoinUpgradeDamage, paramDamage, strParamDamage, DAMAGE_STEP);
}

void GameManager::BuyUpgrade(int& price, const std::string& priceKey, int& param,
                             const std::string& paramKey, int step) {
    if (coin < price) return;
    PlaySound("ClickButton");
    // price is never negative (see ReadStoredProgress), so this stays in range.
    coin -= price;
    ShowCoin();
    price = SaturatingAdd(price, PRICE_STEP);
    param = SaturatingAdd(param, step);
    ShowUpgradeLabels();
    engine::PrefGroup purchase;  // all three keys or none
    engine::Prefs::SetInt(strCoin, coin);
    engine::Prefs::SetInt(priceKey, price);
    engine::Prefs::SetInt(paramKey, param);
    if (auto* gun = Gun::Instance()) gun->GetParamBullet();
}

// ---- The car shop ----

void GameManager::ShowShop() {
    PlaySound("ClickButton");
    ShowScreen(panelShop, true);
    ShowScreen(Upgrade, false);
}

void GameManager::CancelShop() {
    PlaySound("ClickButton");
    ShowScreen(panelShop, false);
    ShowScreen(Upgrade, false);
    ShowUpgradeOnMenu();
}

void GameManager::ShowUpgradeOnMenu() {
    // Hidden there, the upgrades could not be reached until a round had been played.
    if (panelGameMenu && panelGameMenu->activeSelf()) ShowScreen(Upgrade, true);
}

void GameManager::GetButtonPlay_Buy(ImageCar& imageCar) {
    // Called every frame by the carousel: only changes are shown (and reported).
    UpdateScreen(buttonPlay, !imageCar.isBlock);
    UpdateScreen(buttonBuyCoin, imageCar.isBlock);
    if (!imageCar.isBlock || !buttonBuyCoin) return;
    if (auto* label = buttonBuyCoin->GetComponentInChildren<engine::Text>(true))
        label->text = PriceText(imageCar.car.coinBuy);
}

void GameManager::BuyCoin() {
    auto* view = Scrollview::Instance();
    ImageCar* card = view ? view->imageCar.Get() : nullptr;
    // An owned car is not sold twice; a negative or unset price is no price.
    if (!card || !card->isBlock) return;
    float price = view->carSelecter.coinBuy;
    if (!(price >= 0.0f)) return;
    if (static_cast<float>(coin) < price) {
        onRefused.Invoke(Refusal::Car);
        return;
    }
    PlaySound("ClickButton");
    int64_t paid = static_cast<int64_t>(std::trunc(price));
    coin = static_cast<int>(std::max<int64_t>(int64_t{coin} - paid, 0));
    ShowCoin();
    {
        engine::PrefGroup purchase;  // the coins and the car, or neither
        engine::Prefs::SetInt(strCoin, coin);
        engine::Prefs::SetInt(card->strImageCar, 1);
    }
    card->isBlock = false;
    card->GetButtonPlay_Buy();  // the shop offers play at once, and the card drops its lock
}

void GameManager::SelectCar_Play() {
    PlaySound("ClickButton");
    auto* view = Scrollview::Instance();
    if (!view || !view->carSelecter.build) {
        engine::Log("GameManager: no car selected in the shop");
        return;
    }
    engine::World& world = gameObject().world();
    if (auto* car = PlayerController::Instance()) world.Destroy(car->gameObject());
    engine::Vec3 at = pointCarStart ? pointCarStart->transform().Position() : engine::Vec3{};
    world.Instantiate(view->carSelecter, at, 0);
    ShowScreen(panelShop, false);
    ShowUpgradeOnMenu();
    view->SetPrefsImage();
}
