/*
 * Supplies the two network order lists, starting from built-in defaults and replacing them with
 * text read from a database node. Start leads through the dependency check to a client that reads
 * the node once and then listens for changes; both results go through Parse, which splits the text
 * and stores each list as a whole new array. A reader that loaded the previous array can therefore
 * keep using it. The client's callbacks use this object, so the client is released first.
 */
#include "game/ads/FirebaseManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/Settings.h"
#include "engine/scene/Fields.h"
#include "game/device/Config.h"
#include "sdk/rtdb/Client.h"
#include "sdk/rtdb/Dependencies.h"

namespace {

using nlohmann::json;

FirebaseManager::List Make(std::vector<std::string> v) {
    return std::make_shared<const std::vector<std::string>>(std::move(v));
}

// Accepts only a number above zero; a missing key, another type, zero or a negative value gives
// `def`.
double Setting(const char* name, double def) {
    const json& all = engine::Settings::Json();
    auto it = all.find(name);
    return it != all.end() && it->is_number() && it->get<double>() > 0 ? it->get<double>() : def;
}

}  // namespace

FirebaseManager::FirebaseManager() {
    SetDefaults();
}

FirebaseManager::~FirebaseManager() {
    // Its thread stops first: nothing stores into the lists after this.
    client_.reset();
}

void FirebaseManager::Awake() {
    RegisterPersistent();
}

void FirebaseManager::Start() {
    // A duplicate that is not the registered instance opens no client and keeps its defaults.
    if (instance.Get() == this) CallAfterSecond();
}

void FirebaseManager::OnDestroy() {
    client_.reset();
}

void FirebaseManager::SetDefaults() {
    arrStringFull.store(Make({"1", "0"}));
    arrStringReward.store(Make({"2", "0"}));
}

// Keeps empty parts and spaces: "1,0" gives {"1", "0"}, "1," gives {"1", ""}. The result has at
// least one element even for empty text, so AdsManager does not take it for an empty list; it
// finds no slot for "" and ends at its last chance.
std::vector<std::string> FirebaseManager::Split(const std::string& text) {
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == ',')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// A bare number 2 becomes "2" and so a list of one entry. Null, objects and arrays give nothing,
// which leaves the current list in place.
std::optional<std::string> FirebaseManager::TextOf(const json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number() || value.is_boolean()) return value.dump();
    return std::nullopt;
}

void FirebaseManager::Parse(const json& value) {
    // A node that is missing or not an object changes neither list.
    if (!value.is_object()) return;
    // The interstitial key first, each list in one store.
    if (auto it = value.find(keyFull); it != value.end())
        if (auto text = TextOf(*it)) arrStringFull.store(Make(Split(*text)));
    if (auto it = value.find(keyReward); it != value.end())
        if (auto text = TextOf(*it)) arrStringReward.store(Make(Split(*text)));
}

void FirebaseManager::CallAfterSecond() {
    sdk::rtdb::CheckAndFixDependenciesAsync([this](sdk::rtdb::DependencyStatus status) {
        if (status == sdk::rtdb::DependencyStatus::Available)
            InitializeFirebaseDatabase();
        else
            SetDefaults();
    });
}

void FirebaseManager::InitializeFirebaseDatabase() {
    sdk::rtdb::ClientSettings s;
    s.url = Config::FIREBASE_URL();
    while (!s.url.empty() && s.url.back() == '/') s.url.pop_back();
    // Without an address there is no database to read: the defaults stay.
    if (s.url.empty()) return;
    s.silentSeconds = Setting("rtdbSilentSeconds", s.silentSeconds);
    s.backoffFirst = Setting("rtdbBackoffFirst", s.backoffFirst);
    s.backoffMax = Setting("rtdbBackoffMax", s.backoffMax);
    client_ = std::make_unique<sdk::rtdb::Client>(s);
    std::string node = string1 + "/" + string2;
    client_->GetOnce(node, [this](const sdk::rtdb::ReadResult& r) {
        if (!r.ok)
            SetDefaults();
        else
            Parse(r.value);
    });
    client_->Listen(node, [this](const sdk::rtdb::ValueEvent& e) { HandleValueChanged(e); });
}

void FirebaseManager::HandleValueChanged(const sdk::rtdb::ValueEvent& args) {
    // An error here keeps the latest lists, whereas a failed first read puts the defaults back.
    if (!args.error.empty()) return;
    Parse(args.value);
}

void FirebaseManager::DumpState(json& out) const {
    // The lambda returns a copy of the array, because the pointer from load() is only a temporary.
    engine::DumpFields(out, *this, VX_FIELDS(FirebaseManager, arrStringFull, arrStringReward),
                       [](const auto& order) { return *order.load(); });
}
