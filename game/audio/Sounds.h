#pragma once
#include <string_view>

#include "engine/scene/GameObject.h"

namespace engine {
class AudioSource;
}

/// Plays clip `name` on the audio manager's shared source; nothing without an audio manager.
void PlaySound(std::string_view name);
/// Plays clip `name` on `source`; nothing without a source or an audio manager.
void PlaySound(const engine::Ref<engine::AudioSource>& source, std::string_view name);
