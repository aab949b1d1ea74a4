#include "engine/audio/AlsaErrors.h"

namespace engine {

// The browser's sound has no ALSA under it.
void SilenceAlsaErrors() {}

}  // namespace engine
