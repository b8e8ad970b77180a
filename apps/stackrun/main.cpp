// stackrun: the desktop game. Sets the game up on the engine, installs sound when there is a
// device, and hands over to the desktop loop.
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "game/game_setup.h"
#include "platform/desktop/app_loop.h"
#include "platform/desktop/app_options.h"
#include "platform/desktop/audio/sdl_audio_device.h"

int main(int argc, char** argv) {
    const auto processStart = std::chrono::steady_clock::now();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = sr::ParseAppOptions(args, error);
    if (!options) {
        std::cerr << "stackrun: " << error << " (try --help)\n";
        return 2;
    }
    if (options->help) {
        std::cout << sr::AppUsage();
        return 0;
    }
    try {
        sr::World world;
        sr::GameOptions game;
        if (options->contentDir) game.contentRoot = *options->contentDir;
        if (options->dataDir) game.dataDir = *options->dataDir;
        game.interactiveAds = true;
        if (!sr::SetupGame(world, game, &error)) {
            std::cerr << "stackrun: " << error << "\n";
            return 2;
        }
        // Without a device the game runs silently; the device says so once.
        sr::SdlAudioDevice::Install();
        return sr::RunApp(world, *options, processStart, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "stackrun: " << e.what() << "\n";
        return 1;
    }
}
