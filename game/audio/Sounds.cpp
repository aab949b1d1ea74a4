/*
 * Forwards sound requests to the AudioManager instance, dropping them when it or the given source
 * is absent.
 */
#include "game/audio/Sounds.h"

#include "game/audio/AudioManager.h"

void PlaySound(std::string_view name) {
    if (auto* a = AudioManager::Instance()) a->Play(name);
}
void PlaySound(const engine::Ref<engine::AudioSource>& source, std::string_view name) {
    auto* a = AudioManager::Instance();
    if (a && source) a->Play(source.Get(), name);
}
