/*
 * Fills the table by walking the function list in order, asking SDL for each name with its gl
 * prefix and stopping at the first that comes back null.
 */
#include "platform/desktop/gl_api.h"

#include <SDL.h>

namespace sr {

bool GlApi::Load(std::string& missing) {
#define SR_GL_LOAD(type, name)                                        \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
    if (name == nullptr) {                                            \
        missing = "gl" #name;                                         \
        return false;                                                 \
    }
    SR_GL_FUNCTIONS(SR_GL_LOAD)
#undef SR_GL_LOAD
    return true;
}

}  // namespace sr
