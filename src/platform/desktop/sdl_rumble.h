// Rumble on a game controller through SDL: the desktop's nearest thing to a phone's vibrator.
// The first controller that can rumble is opened when a pulse asks for it, so one plugged in
// while the game runs is found; with none, pulses do nothing.
#pragma once

#include <cstdint>

struct _SDL_GameController;

namespace sr {

class SdlRumble {
  public:
    SdlRumble();
    ~SdlRumble();
    SdlRumble(const SdlRumble&) = delete;
    SdlRumble& operator=(const SdlRumble&) = delete;

    // amplitude 1..255, or -1 for the default strength. True if a controller rumbled.
    bool Pulse(std::int64_t milliseconds, std::int32_t amplitude);
    void Stop();

  private:
    bool Open();
    _SDL_GameController* controller_ = nullptr;
    bool initialised_ = false;
};

}  // namespace sr
