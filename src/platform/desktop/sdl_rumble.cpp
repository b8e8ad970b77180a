/*
 * Plays pulses on one game controller that stays open between calls. Each pulse goes through Open,
 * which keeps the held controller while it is attached and otherwise drops it and searches again.
 */
#include "platform/desktop/sdl_rumble.h"

#include <SDL.h>

#include <algorithm>

namespace sr {

namespace {
constexpr std::uint16_t kDefaultStrength = 0xA000;
}

SdlRumble::SdlRumble() {
    // Remembered so that the destructor quits only a subsystem that did start.
    initialised_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

SdlRumble::~SdlRumble() {
    if (controller_) SDL_GameControllerClose(controller_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlRumble::Open() {
    if (controller_ && SDL_GameControllerGetAttached(controller_)) return true;
    if (controller_) SDL_GameControllerClose(controller_);
    controller_ = nullptr;
    if (!initialised_) return false;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* c = SDL_GameControllerOpen(i);
        if (c && SDL_GameControllerHasRumble(c)) {
            controller_ = c;
            return true;
        }
        // Opened only to ask about rumble, so it is closed before the next one is tried.
        if (c) SDL_GameControllerClose(c);
    }
    return false;
}

bool SdlRumble::Pulse(std::int64_t milliseconds, std::int32_t amplitude) {
    if (milliseconds <= 0 || !Open()) return false;
    // 257 stretches 0..255 over the full 16 bits: 255 * 257 = 65535.
    std::uint16_t strength = amplitude < 0
                                 ? kDefaultStrength
                                 : static_cast<std::uint16_t>(std::clamp(amplitude, 0, 255) * 257);
    // Capping at ten seconds also keeps the 64-bit value from wrapping when narrowed.
    auto duration = static_cast<std::uint32_t>(std::min<std::int64_t>(milliseconds, 10000));
    return SDL_GameControllerRumble(controller_, strength, strength, duration) == 0;
}

void SdlRumble::Stop() {
    if (controller_) SDL_GameControllerRumble(controller_, 0, 0, 0);
}

}  // namespace sr
