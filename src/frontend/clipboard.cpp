/*
 * Passes text to and from SDL's clipboard as std::string.
 */
#include "frontend/clipboard.h"

#include <cstdio>

#include <SDL.h>

namespace rr::frontend {

bool setClipboardText(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    std::fprintf(stderr, "ramprider: the clipboard refused the text: %s\n", SDL_GetError());
    return false;
}

std::string clipboardText() {
    char* raw = SDL_GetClipboardText();
    std::string out = raw ? raw : "";
    // SDL allocated this buffer, so SDL_free releases it, after the copy.
    SDL_free(raw);
    return out;
}

}  // namespace rr::frontend
