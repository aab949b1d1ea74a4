/*
 * Looks up the object's RectTransform once, adding it if missing, and keeps the raw pointer; Awake
 * makes that call up front.
 */
#include "engine/ui/Graphic.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Graphic::Awake() {
    rectTransform();
}

RectTransform& Graphic::rectTransform() {
    if (!rect_) {
        rect_ = gameObject().GetComponent<RectTransform>();
        if (!rect_) rect_ = &gameObject().AddComponent<RectTransform>();
    }
    return *rect_;
}

bool Graphic::IsShown() const {
    return isActiveAndEnabled() && !gameObject().IsDestroying();
}

}  // namespace engine
