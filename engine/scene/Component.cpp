/*
 * Switches a component on and off and passes its task calls to the world's scheduler, keyed by the
 * component and a name. A switch updates the world's lists first, then runs OnEnable or OnDisable,
 * paired through enabledCalled_.
 */
#include "engine/scene/Component.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace engine {

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (started_)
        owner_->world().HookStateChanged(*this);
    else
        owner_->world().StartStateChanged(*this);
    // While the object is inactive only the flag changes; GameObject::UpdateHierarchyActive reads
    // it on activation and calls OnEnable then.
    if (!awoken_ || !owner_->activeInHierarchy()) return;
    if (on && !enabledCalled_) {
        // Set before the hook, so SetEnabled(false) called inside OnEnable still runs OnDisable.
        enabledCalled_ = true;
        OnEnable();
    } else if (!on && enabledCalled_) {
        enabledCalled_ = false;
        OnDisable();
    }
}

void Component::StartTask(std::string_view name, Task task) {
    if (!owner_->activeInHierarchy()) {
        Log(std::string("task \"") + std::string(name) + "\" not started: object \"" +
            owner_->name() + "\" is inactive");
        return;
    }
    owner_->world().tasks().Start(*this, name, std::move(task));
}

void Component::StopTask(std::string_view name) {
    owner_->world().tasks().Stop(*this, name);
}

void Component::StopAllTasks() {
    owner_->world().tasks().StopAll(*this);
}

bool Component::IsTaskRunning(std::string_view name) const {
    return owner_->world().tasks().IsRunning(*this, name);
}

void Component::DumpState(nlohmann::json&) const {}
void Component::DumpLabels(nlohmann::json&) const {}

}  // namespace engine
