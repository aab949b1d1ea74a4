/*
 * Maps the operation names carried by buttons to plain functions that call a method on a live
 * object. Each entry pairs a name with its own instantiation of OnInstance, which asks the owner
 * class for its current instance at the moment of the call. The tables can therefore exist before
 * any of those objects and outlast them. Find joins the tables into one lookup.
 */
#include "game/scenes/ScreenOperations.h"

#include <array>

#include "game/promo/DialogManager.h"
#include "game/session/GameManager.h"
#include "game/session/SettingsPanel.h"

namespace {

// Calls Method on the class's current instance, when there is one (a button never holds it).
template <class Owner, auto Method>
void OnInstance() {
    // The cast discards the result, so methods with any return type fit the same `void (*)()`
    // slot. A method must be callable without arguments.
    if (auto* o = Owner::Instance()) (void)(o->*Method)();
}

// Shorthand for the GameManager table only; entries of the other classes spell out their owner.
template <auto Method>
constexpr ScreenOperation Op(std::string_view name) {
    return {name, &OnInstance<GameManager, Method>};
}

// The name is matched as text while the method is checked by the compiler, so renaming a method
// does not rename the operation. The spelling in quotes must stay the one the screens' data uses.
const std::array SESSION = {
    Op<&GameManager::StarGame>("StarGame"),
    Op<&GameManager::GameContinue>("GameContinue"),
    Op<&GameManager::ContinueGame_Over>("ContinueGame_Over"),
    Op<&GameManager::HideGameOver2>("HideGameOver2"),
    Op<&GameManager::HidePanelBestScore>("HidePanelBestScore"),
    Op<&GameManager::ShowRewardVideoPlayOver>("ShowRewardVideoPlayOver"),
    Op<&GameManager::ShowRewardBasedVideo_Over>("ShowRewardBasedVideo_Over"),
    Op<&GameManager::ShowRewardBasedVideo>("ShowRewardBasedVideo"),
    Op<&GameManager::Reward>("Reward"),
    Op<&GameManager::ClickButtonImageUpgradeSpeed>("ClickButtonImageUpgradeSpeed"),
    Op<&GameManager::ClickButtonImageUpgradeDamage>("ClickButtonImageUpgradeDamage"),
    Op<&GameManager::UpgradeSpeed>("UpgradeSpeed"),
    Op<&GameManager::UpgradeDamage>("UpgradeDamage"),
    Op<&GameManager::ShowShop>("ShowShop"),
    Op<&GameManager::CancelShop>("CancelShop"),
    Op<&GameManager::SelectCar_Play>("SelectCar_Play"),
    Op<&GameManager::BuyCoin>("BuyCoin"),
    Op<&GameManager::Rate_GameOver>("Rate_GameOver"),
    Op<&GameManager::CancelRate_GameOver>("CancelRate_GameOver"),
    Op<&GameManager::RateApp>("RateApp"),
    Op<&GameManager::ShareFacebook>("ShareFacebook"),
    Op<&GameManager::ShareBtnPress>("ShareBtnPress"),
    Op<&GameManager::Leadboard>("Leadboard"),
    Op<&GameManager::Pause>("Pause"),
    Op<&GameManager::Resume>("Resume"),
};

const std::array SETTINGS = {
    ScreenOperation{"ShowSettings", &OnInstance<SettingsPanel, &SettingsPanel::ShowSettings>},
    ScreenOperation{"HideSettings", &OnInstance<SettingsPanel, &SettingsPanel::HideSettings>},
};

const std::array DIALOGS = {
    ScreenOperation{"UpdatePBM", &OnInstance<DialogManager, &DialogManager::UpdatePBM>},
    ScreenOperation{"CancelPBM", &OnInstance<DialogManager, &DialogManager::CancelPBM>},
    ScreenOperation{"OpenUrlAds", &OnInstance<DialogManager, &DialogManager::OpenUrlAds>},
    ScreenOperation{"CancelAds", &OnInstance<DialogManager, &DialogManager::CancelAds>},
};

}  // namespace

namespace ScreenOperations {

// Returned as a span without a fixed size, so tables of different lengths share one type and Find
// can loop over them together.
std::span<const ScreenOperation> Session() {
    return SESSION;
}
std::span<const ScreenOperation> Settings() {
    return SETTINGS;
}
std::span<const ScreenOperation> Dialogs() {
    return DIALOGS;
}

// Compares exactly, case included, and the first match wins, so a name repeated in a later table
// would never be reached. The pointer leads into a table that lives as long as the program, so
// callers may keep it.
const ScreenOperation* Find(std::string_view name) {
    for (auto table : {Session(), Settings(), Dialogs()})
        for (const ScreenOperation& op : table)
            if (op.name == name) return &op;
    return nullptr;
}

}  // namespace ScreenOperations
