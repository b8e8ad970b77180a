// The renderer's OpenGL table on the web: WebGL 2 is OpenGL ES 3.0, and the browser's context
// hands out the same functions the desktop gets from its driver. Stands in for the desktop's
// SDL loader (src/platform/desktop/gl_api.cpp), which the web build leaves out.
#include <emscripten/html5_webgl.h>

#include "platform/desktop/gl_api.h"

namespace sr {

bool GlApi::Load(std::string& missing) {
#define SR_GL_LOAD(type, name)                                                    \
    name = reinterpret_cast<type>(emscripten_webgl_get_proc_address("gl" #name)); \
    if (name == nullptr) {                                                        \
        missing = "gl" #name;                                                     \
        return false;                                                             \
    }
    SR_GL_FUNCTIONS(SR_GL_LOAD)
#undef SR_GL_LOAD
    return true;
}

}  // namespace sr
