#pragma once
#include "engine/scene/World.h"

/// Base of the game's manager components: one component per type T, found by type on first use
/// and cached. T derives from Singleton<T>. Main thread only.
template <class T>
class Singleton : public engine::Component {
  public:
    /// The component of type T: the cached one while its object lives, else the first active
    /// one in the loaded scenes (then cached). nullptr when there is none; never creates one.
    static T* Instance() {
        if (!instance && engine::World::HasCurrent())
            instance = engine::Ref<T>(engine::World::Current().FindComponent<T>());
        return instance.Get();
    }

    /// The cached component while its object lives, else nullptr (no search: Instance() finds).
    static T* Cached() { return instance.Get(); }

  protected:
    /// For the managers that outlive scene changes, called from their Awake: the first one
    /// becomes the instance and survives later scene loads; any later one destroys its own
    /// object. Returns true when this component is (now) the instance.
    bool RegisterPersistent() {
        T* self = static_cast<T*>(this);
        if (!instance) {
            instance = engine::Ref<T>(self);
            gameObject().world().DontDestroyOnLoad(gameObject());
            return true;
        }
        if (instance.Get() == self) return true;
        gameObject().world().Destroy(gameObject());
        return false;
    }

    // A handle, not a pointer: once the component's object is destroyed it reads as absent, and
    // handles never match objects of a later world, so a cache left from an earlier run is safe.
    static inline engine::Ref<T> instance;
};
