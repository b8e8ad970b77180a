// The web game loop: the browser calls one frame per display refresh. It waits for the saved
// progress to be read back from IndexedDB, lets the app set the game up, loads the first scene,
// then per frame takes the pointer from the canvas, steps the world, draws it with the same
// OpenGL ES 3.0 renderer as the desktop, and copies saved progress to the browser's store after
// every save. A hidden page pauses the game and its sound.
//
// Scripted mode (an input file): the world is stepped at the desktop's fixed frame time and the
// recorded pointer replaces the canvas's, so a recorded run plays as it does headless.
//
// What the page can read (Module.stackrun): `firstFrameMs` (page start to the first drawn
// frame), `frames`, `error` (a message when the game cannot start), and `report` (set by the
// app). Engine log lines go to the browser's console, errors as console errors.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/scene.h"

namespace sr {

struct WebAppOptions {
    std::string canvas = "#canvas";
    std::filesystem::path dataDir = "/data";  // kept in IndexedDB
    std::string scene;                        // empty: the build list's first scene
    std::string inputPath;                    // recorded input to replay (scripted mode)
    static constexpr double kFixedFrameSeconds = 1.0 / 60.0;
};

struct WebAppHooks {
    // Once the saved progress is readable: register types, open content and Prefs in dataDir.
    // False stops the game with `error` shown on the page.
    std::function<bool(World& world, std::string& error)> setup;
    // After every frame's step, before drawing (the app's reports for scripted runs).
    std::function<void(World& world)> afterFrame;
};

// Makes the world and starts the loop, then returns; the browser runs it from then on.
void RunWebApp(WebAppOptions options, WebAppHooks hooks);

// Sets Module.stackrun[key] on the page to the parsed JSON text.
void PublishToPage(const std::string& key, const std::string& jsonText);

}  // namespace sr
