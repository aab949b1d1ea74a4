#pragma once
#include <string>
#include <string_view>

#include "engine/prefs/PrefStore.h"

namespace engine {

/// The game's access to the current preference store. The app opens the store and sets it
/// before any game code runs; using Prefs with no store set is a broken contract (assert).
/// Main thread only.
class Prefs {
  public:
    /// Makes `store` the current one (not owned; it must outlive its use). nullptr unsets it.
    static void SetCurrent(PrefStore* store);
    /// The current store, or nullptr when none is set.
    static PrefStore* Current();

    /// PrefStore::GetInt on the current store.
    static int GetInt(std::string_view key, int def = 0);
    /// PrefStore::GetFloat on the current store.
    static float GetFloat(std::string_view key, float def = 0.0f);
    /// PrefStore::GetString on the current store.
    static std::string GetString(std::string_view key, std::string_view def = "");
    /// PrefStore::HasKey on the current store.
    static bool HasKey(std::string_view key);
    /// PrefStore::SetInt on the current store; false when the write failed (logged).
    static bool SetInt(std::string_view key, int value);
    /// PrefStore::SetFloat on the current store; false when the write failed (logged).
    static bool SetFloat(std::string_view key, float value);
    /// PrefStore::SetString on the current store; false when the write failed (logged).
    static bool SetString(std::string_view key, std::string_view value);
};

/// Groups the writes made through Prefs while it lives into one transaction of the current
/// store (PrefStore::BeginGroup): the writes of one player action land together or not at all.
class PrefGroup {
  public:
    PrefGroup();
    ~PrefGroup();
    PrefGroup(const PrefGroup&) = delete;
    PrefGroup& operator=(const PrefGroup&) = delete;

  private:
    PrefStore* store_;
};

}  // namespace engine
