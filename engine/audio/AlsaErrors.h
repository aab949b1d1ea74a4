#pragma once

namespace engine {

/// ALSA's library writes its own errors to standard error: eight lines of them when the machine
/// has no sound card, before SDL's audio reports the failure. The audio device says so in one
/// line of its own, so this sends ALSA's nowhere. Call before SDL opens audio; later calls do
/// nothing, and so does a machine without ALSA (or the browser). Main thread only.
void SilenceAlsaErrors();

}  // namespace engine
