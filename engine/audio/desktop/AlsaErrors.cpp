#include "engine/audio/AlsaErrors.h"

#include <dlfcn.h>

namespace engine {
namespace {
// ALSA's error handler type: file, line, function, error number, then a printf format.
using AlsaHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetAlsaHandler = int (*)(AlsaHandler);

void IgnoreAlsaError(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                     const char* /*format*/, ...) {}
}  // namespace

void SilenceAlsaErrors() {
    static bool done = false;
    if (done) return;
    done = true;
    // SDL loads the library itself when it tries ALSA; the handler is the library's, so it is
    // set on the same copy SDL gets. The library stays loaded for the handler to stay in place.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    auto set = reinterpret_cast<SetAlsaHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(&IgnoreAlsaError);
}

}  // namespace engine
