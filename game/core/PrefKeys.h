#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/prefs/Prefs.h"

/// Every key the game keeps in the preference store, with its type and the value a reader uses
/// when the key is absent. Game code names keys only through these constants. Keys marked
/// "absent" are read only after asking whether they exist; their `def` is what the game
/// behaves as when they do not.
namespace PrefKeys {

struct IntKey {
    std::string_view name;
    int32_t def;
};
struct FloatKey {
    std::string_view name;
    float def;
};
struct StringKey {
    std::string_view name;
    std::string_view def;
};

/// Index of the selected car, 0-based, in the session's car list and the shop carousel.
inline constexpr IntKey ImageSelecter{"ImageSelecter", 0};

/// Prefix of the per-car ownership keys; see ImageCarKey.
inline constexpr std::string_view IMAGE_CAR_PREFIX = "ImageCar";
/// Default of an ownership key: not owned (the first car counts as owned regardless).
inline constexpr int32_t IMAGE_CAR_DEFAULT = 0;
/// Ownership key of the car with 1-based number `n`: "ImageCar" + n in decimal, no leading
/// zeros ("ImageCar1", "ImageCar2", ...). Written only as 1, when the car is bought.
inline std::string ImageCarKey(int n) {
    return std::string(IMAGE_CAR_PREFIX) + std::to_string(n);
}

/// Coin balance; written on every change.
inline constexpr IntKey Coin{"Coin", 0};
/// Best score; its presence also means at least one game over has happened.
inline constexpr IntKey BestScore{"BestScore", 0};
/// Fire rate, bullets per second.
inline constexpr IntKey ParamSpeed{"ParamSpeed", 2};
/// Bullet damage in hundredths of one point of a ball's number.
inline constexpr IntKey ParamDamage{"ParamDamage", 100};
/// Price of the next fire-rate upgrade, coins.
inline constexpr IntKey CoinUpgradeSpeed{"CoinUpgradeSpeed", 2};
/// Price of the next damage upgrade, coins.
inline constexpr IntKey CoinUpgradeDamage{"CoinUpgradeDamage", 2};
/// 1 once the player has opened the fire-rate upgrade (until then game over points at it).
inline constexpr IntKey Hand{"Hand", 0};
/// Absent until the first gift. When the timed gift is next available, as stored ticks
/// (StoredTicks.h: 100 ns since 0001-01-01 local time, decimal digits); unparsable reads as 0.
inline constexpr StringKey TimeStartReward{"TimeStartReward", "0"};
/// Absent until the first rate prompt. Day of the month (1.0 to 31.0) it was last shown.
inline constexpr FloatKey DATERATE{"DATERATE", 0.0f};
/// Absent until set. 1 once the player followed the rate prompt to the store; never read.
inline constexpr IntKey RATED{"RATED", 0};
/// The level to play, 1-based.
inline constexpr IntKey Level{"Level", 1};
/// Music volume, 1.0 = full; stored and applied unclamped.
inline constexpr FloatKey MUSIC_VOLUME{"MUSIC_VOLUME", 0.4f};
/// Effect volume, 1.0 = full; the default is the audio manager's initial effect volume.
inline constexpr FloatKey EFFECT_VOLUME{"EFFECT_VOLUME", 1.0f};
/// Absent until the first promotion reply. File name, inside the image folder, of the
/// downloaded promotion image; empty when there is none.
inline constexpr StringKey FILENAME_IMG_ADS_101{"FILENAME_IMG_ADS_101", ""};
/// Absent until a promotion names an image. The link that the promotion image opens.
inline constexpr StringKey LINK_ADS_101{"LINK_ADS_101", ""};
/// Absent until set. 1 once the other-games list has been requested.
inline constexpr IntKey KEY_SHOW_APP{"_key_show_app", 0};

/// The stored value of `key`, or its default when absent (through engine::Prefs).
inline int32_t Get(IntKey key) {
    return engine::Prefs::GetInt(key.name, key.def);
}
inline float Get(FloatKey key) {
    return engine::Prefs::GetFloat(key.name, key.def);
}
inline std::string Get(StringKey key) {
    return engine::Prefs::GetString(key.name, key.def);
}
/// The stored value of `key`, or `def` when absent.
inline float Get(FloatKey key, float def) {
    return engine::Prefs::GetFloat(key.name, def);
}
/// True when `key` holds a value.
template <class Key>
bool Has(Key key) {
    return engine::Prefs::HasKey(key.name);
}
/// Writes `value` under `key`; false (logged by the store) when the write failed.
inline bool Set(IntKey key, int32_t value) {
    return engine::Prefs::SetInt(key.name, value);
}
inline bool Set(FloatKey key, float value) {
    return engine::Prefs::SetFloat(key.name, value);
}
inline bool Set(StringKey key, std::string_view value) {
    return engine::Prefs::SetString(key.name, value);
}

}  // namespace PrefKeys
