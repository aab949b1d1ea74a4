#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "game/core/EventFramework.h"

/// Counts the three ball events through the real dispatcher (free-function listeners).
struct EventCounts {
    static inline int slider = 0, score = 0, sound = 0;
    static void Slider() { ++slider; }
    static void Score() { ++score; }
    static void Sound() { ++sound; }
    /// Registers the counters (once per dispatcher) and zeroes them.
    static void Listen() {
        slider = score = sound = 0;
        EventDispatcherExtension::RegisterListener(nullptr, EventID::OnSliderLevel,
                                                   MakeListener<&Slider>());
        EventDispatcherExtension::RegisterListener(nullptr, EventID::OnSetScore,
                                                   MakeListener<&Score>());
        EventDispatcherExtension::RegisterListener(nullptr, EventID::OnSoundBreak,
                                                   MakeListener<&Sound>());
    }
};

/// `n` distinct named sprites ("<prefix>0" ...), for checking which one a renderer shows.
inline std::vector<std::shared_ptr<engine::Sprite>> NamedSprites(const std::string& prefix, int n) {
    std::vector<std::shared_ptr<engine::Sprite>> out;
    for (int i = 0; i < n; ++i) {
        auto s = std::make_shared<engine::Sprite>();
        s->name = prefix + std::to_string(i);
        out.push_back(s);
    }
    return out;
}
