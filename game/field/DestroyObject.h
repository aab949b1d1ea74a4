#pragma once
#include "engine/scene/Component.h"

/// A boundary that retires every bullet touching it; anything else passes untouched.
class DestroyObject : public engine::Component {
  public:
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
};
