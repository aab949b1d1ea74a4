#pragma once
#include "engine/scene/Component.h"

/// Retires its own object after `timeDefaulDeactivate` seconds of play (short-lived effects).
/// Outside play the count stands still, except for an object taken outside play: it counts
/// anyway, or nothing would ever retire it and its pool would grow without end.
class TimeDeactivate : public engine::Component {
  public:
    /// Play time counted since the object was last retired or created.
    float timeDeactivate = 0;
    /// Life time of the object, seconds (a scene setting).
    float timeDefaulDeactivate = 0.5f;

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

  private:
    [[gnu::noinline]] void Retire();
    bool takenOutsidePlay_ = false;
};
