// Shared by the desktop tests: they draw offscreen unless a video driver was chosen (so they
// can also be run by hand under xvfb-run with SDL_VIDEODRIVER=x11).
#pragma once

#include <cstdlib>

namespace sr::testing_env {

inline void UseOffscreenVideoUnlessChosen() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

}  // namespace sr::testing_env
