#pragma once
#include "engine/scene/Component.h"

/// Retires its own object when Deactivate is called (bound, for example, to the end of an
/// effect's animation).
class TimeDeactivateEvent : public engine::Component {
  public:
    /// Retires the own object.
    void Deactivate();
};
