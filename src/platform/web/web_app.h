// The web game loop: the browser calls one frame per display refresh. It waits for the saved
// progress to be read back from IndexedDB, lets the app set the game up, loads the first scene,
// then per frame takes the pointer from the canvas, steps the world, draws it with the same
// OpenGL ES 3.0 renderer as the desktop, and copies saved progress to the browser's store after
// every save. A hidden page pauses the game and its sound.
//
// Scripted mode (a recorded run replayed by the app): the world is stepped at the fixed frame
// time of the headless tool, the canvas's pointer and size are kept from it, and as many frames
// are stepped per browser frame as fit in a few milliseconds, so a replay plays as it does
// headless, only faster.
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
    bool scripted = false;                    // fixed frame time, no live pointer
    static constexpr double kFixedFrameSeconds = 1.0 / 60.0;
};

struct WebAppHooks {
    // Once the saved progress is readable: register types, open content and Prefs in dataDir.
    // False stops the game with `error` shown on the page.
    std::function<bool(World& world, std::string& error)> setup;
    // Steps the world one frame of `dt` seconds, in place of World::Frame (a replay feeds its
    // recorded input through here). False once it has nothing more to step in this browser
    // frame.
    std::function<bool(World& world, float dt)> step;
    // After each browser frame's steps, before drawing (what the app shows the page).
    std::function<void(World& world)> afterFrame;
};

// Makes the world and starts the loop, then returns; the browser runs it from then on.
void RunWebApp(WebAppOptions options, WebAppHooks hooks);

// Ends scripted mode: the page's pointer and real frame times take over (a replay has ended and
// the player plays on).
void ResumeLivePlay();

// Sets Module.stackrun[key] on the page to the parsed JSON text.
void PublishToPage(const std::string& key, const std::string& jsonText);

}  // namespace sr
