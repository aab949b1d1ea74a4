#pragma once
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/AtomicShared.h"
#include "game/core/Singleton.h"

namespace sdk::rtdb {
class Client;
struct ValueEvent;
}  // namespace sdk::rtdb

/// The remote ad settings: the interstitial and rewarded-video order lists of AdsManager, read
/// from the realtime database node "game_config/android" (keys "step_show_ads" and
/// "step_show_gift", each a text or number split at commas) once at start and again at every
/// change. Until the database answers, and when it cannot be used (no Config::FIREBASE_URL),
/// the lists are the defaults {"1", "0"} and {"2", "0"}. A node that is absent or not a map,
/// or a key that is missing or holds a map, an array or null, leaves that list as it is.
///
/// Each list is an immutable shared array replaced with one atomic store; the database client
/// stores from its own thread, the mediation loads once per request. Persistent across scene
/// loads. The client's timings come from the settings "rtdbSilentSeconds" (60),
/// "rtdbBackoffFirst" (1) and "rtdbBackoffMax" (60).
class FirebaseManager : public Singleton<FirebaseManager> {
  public:
    using List = std::shared_ptr<const std::vector<std::string>>;

    /// Interstitial order list.
    engine::AtomicShared<const std::vector<std::string>> arrStringFull;
    /// Rewarded-video order list.
    engine::AtomicShared<const std::vector<std::string>> arrStringReward;

    /// `text` split at every comma: nothing trimmed, empty pieces kept, at least one element.
    static std::vector<std::string> Split(const std::string& text);
    /// A value's ordinary text form (a text unchanged, a number in decimal, true / false);
    /// nullopt for null, maps and arrays.
    static std::optional<std::string> TextOf(const nlohmann::json& value);
    /// Replaces the lists from a node value (any thread).
    void Parse(const nlohmann::json& value);
    /// Both lists back to the defaults, as new arrays (any thread).
    void SetDefaults();

    FirebaseManager();
    ~FirebaseManager() override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    std::string_view TypeName() const override { return "FirebaseManager"; }
    void DumpState(nlohmann::json& out) const override;

  private:
    void CallAfterSecond();
    void InitializeFirebaseDatabase();
    void HandleValueChanged(const sdk::rtdb::ValueEvent& args);

    std::string string1 = "game_config";
    std::string string2 = "android";
    std::string keyFull = "step_show_ads";
    std::string keyReward = "step_show_gift";
    std::unique_ptr<sdk::rtdb::Client> client_;
};
