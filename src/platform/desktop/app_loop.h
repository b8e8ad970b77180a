// The desktop game loop: opens the window and renderer, loads the first scene, then per frame
// pumps input, steps the world, draws it and paces to the game's frame rate (or vsync). Handles
// the desk keys (R reload, F fullscreen, Esc quit), application pause on focus loss or
// minimising, and the scripted modes (fixed frame time, recorded input, a screenshot and a
// frame-time report). The world must already be set up with the game's types and content.
#pragma once

#include <chrono>
#include <ostream>
#include <vector>

#include "platform/desktop/app_options.h"
#include "platform/scene.h"

namespace sr {

// Frame timings of a run, in milliseconds.
struct FrameStats {
    std::vector<double> simulateMs;  // World::Frame
    std::vector<double> renderMs;    // scene to frame, drawing and presenting
    std::vector<double> buildMs;     // the scene-to-frame part of renderMs
    std::vector<double> frameMs;     // the whole loop turn, pacing included
    double firstFrameMs = 0.0;       // process start to the first presented frame
    double windowReadyMs = 0.0;      // process start to a window with a renderer
    double sceneReadyMs = 0.0;       // process start to the first scene loaded
    long peakResidentKb = 0;
    int width = 0, height = 0;
    int drawCalls = 0, meshInstances = 0;
    int cachedMeshes = 0, cachedTextures = 0;  // GPU copies the renderer holds at the end

    // One JSON object: medians and 95th percentiles, fps, first frame, peak memory.
    [[nodiscard]] Json ToJson() const;
};

// Median (p = 0.5) or another quantile of the values; 0 for none.
[[nodiscard]] double Quantile(std::vector<double> values, double p);

// Runs the game until quit (or the scripted frame count). Returns the exit status: 0, or 2
// with a one-line message on `err` when the scene, the input file or the window fails.
int RunApp(World& world, const AppOptions& options,
           std::chrono::steady_clock::time_point processStart, std::ostream& out,
           std::ostream& err);

}  // namespace sr
