/*
 * Stores and reads clipboard text through SDL while its video subsystem is up, with a process-wide
 * string as the fallback.
 */
#include "engine/platform/Clipboard.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace engine {
namespace {
std::string& Kept() {
    static std::string text;
    return text;
}
bool Desktop() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}
}  // namespace

bool Clipboard::Set(const std::string& text) {
    // Kept before the desktop is tried, so Get() can return it whenever the desktop holds no text.
    Kept() = text;
    if (!Desktop()) return true;
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        Log(std::string("clipboard: ") + SDL_GetError());
        return false;
    }
    return true;
}

std::string Clipboard::Get() {
    if (!Desktop() || !SDL_HasClipboardText()) return Kept();
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

}  // namespace engine
