/*
 * Forwards static calls to whichever store was last passed to SetCurrent, held as one process-wide
 * pointer that is neither owned nor locked.
 */
#include "engine/prefs/Prefs.h"

#include "engine/core/Assert.h"

namespace engine {
namespace {

// Returns the pointer by reference so that SetCurrent can assign through it; being a
// function-local static, it is null until then, whatever the static initialisation order.
PrefStore*& Slot() {
    static PrefStore* store = nullptr;
    return store;
}

PrefStore& Store() {
    VX_ASSERT(Slot() != nullptr);
    return *Slot();
}

}  // namespace

void Prefs::SetCurrent(PrefStore* store) {
    Slot() = store;
}
PrefStore* Prefs::Current() {
    return Slot();
}

int Prefs::GetInt(std::string_view key, int def) {
    return Store().GetInt(key, def);
}
float Prefs::GetFloat(std::string_view key, float def) {
    return Store().GetFloat(key, def);
}
std::string Prefs::GetString(std::string_view key, std::string_view def) {
    return Store().GetString(key, def);
}
bool Prefs::HasKey(std::string_view key) {
    return Store().HasKey(key);
}
bool Prefs::SetInt(std::string_view key, int value) {
    return Store().SetInt(key, value);
}
bool Prefs::SetFloat(std::string_view key, float value) {
    return Store().SetFloat(key, value);
}
bool Prefs::SetString(std::string_view key, std::string_view value) {
    return Store().SetString(key, value);
}

// Remembers the store so that EndGroup reaches the one that got BeginGroup, even if SetCurrent
// switches stores in between; that store must outlive the group.
PrefGroup::PrefGroup() : store_(&Store()) {
    store_->BeginGroup();
}
PrefGroup::~PrefGroup() {
    store_->EndGroup();
}

}  // namespace engine
