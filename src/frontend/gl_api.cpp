/*
 * Defines the OpenGL pointers as null, then fills them in list order through SDL, returning early
 * with the full name of the first one not found.
 */
#include "frontend/gl_api.h"

#include <SDL.h>

namespace rr::gl {

#define RR_GL_DEFINE(upper, name) PFNGL##upper##PROC name = nullptr;
RR_GL_FUNCTIONS(RR_GL_DEFINE)
#undef RR_GL_DEFINE

const char* load() {
#define RR_GL_LOAD(upper, name)                                                                    \
    name = reinterpret_cast<PFNGL##upper##PROC>(SDL_GL_GetProcAddress("gl" #name));               \
    if (!name) return "gl" #name;
    RR_GL_FUNCTIONS(RR_GL_LOAD)
#undef RR_GL_LOAD
    return "";
}

}  // namespace rr::gl
