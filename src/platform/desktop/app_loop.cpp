/*
 * Runs a whole game session, from the start-up checks to the exit status. RunApp reads the
 * optional input script, opens the window, creates the renderer and loads the first scene, and a
 * failure at any of these ends the run with 2. Each loop turn then polls input, steps the world,
 * builds a render frame from it, draws scene and interface, swaps and, where needed, sleeps.
 * Timings gather in a FrameStats along the way, which Quantile and ToJson reduce to a report once
 * the loop ends. Scripted runs replace measured time with a fixed step and stop at a computed
 * frame index.
 */
#include "platform/desktop/app_loop.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/interface_pass.h"
#include "platform/desktop/window.h"
#include "platform/input_script.h"
#include "platform/log.h"
#include "platform/render/image.h"
#include "platform/render/scene_renderer.h"
#include "platform/ui.h"

namespace sr {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kDefaultScene = "scenes/demo.json";
constexpr int kFallbackFrameRate = 60;  // when the game asks for none
// A paused game still polls events at this interval, so noticing a resume or a quit can take up to
// about 30 ms.
constexpr auto kPausedPoll = std::chrono::milliseconds(30);

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Linux gives ru_maxrss in kilobytes. The zeroed struct makes a failed call report 0.
long PeakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Loads the scene the options name, or the first of the build list, or the demo track.
bool LoadFirstScene(World& world, const AppOptions& options, std::string& error) {
    if (!options.scene.empty()) return world.LoadSceneNow(options.scene, &error);
    if (world.SceneCount() > 0) {
        world.LoadScene(0);
        return true;
    }
    return world.LoadSceneNow(kDefaultScene, &error);
}

// The asset cache is emptied before the load, so the scene's assets are read again instead of
// being served from memory. Without an active scene path there is nothing to reload and the cache
// is left alone.
void ReloadScene(World& world) {
    std::string path = world.ActiveScenePath();
    if (path.empty()) return;
    AssetDatabase::Get().Clear();
    std::string error;
    if (world.LoadSceneNow(path, &error))
        Log::Info("reloaded " + path);
    else
        Log::Error("reload failed, keeping the running scene: " + error);
}

bool WriteStats(const FrameStats& stats, const std::string& path, std::ostream& out,
                std::ostream& err) {
    std::string text = stats.ToJson().dump();
    if (path == "-") {
        out << text << "\n";
        return true;
    }
    std::ofstream file(path, std::ios::trunc);
    file << text << "\n";
    file.close();  // a full disk shows only when the text is written out
    // The stream keeps its failure state, so this one test covers a failed open, write or close.
    if (!file) {
        err << "stackrun: cannot write the stats file " << path << "\n";
        return false;
    }
    return true;
}

}  // namespace

// Sorts its own copy and interpolates between the two nearest ranks; p must lie in 0..1. For {10,
// 20, 30, 40} and p = 0.5 the position is 1.5, so the result is 20 + 10 * 0.5 = 25.
double Quantile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    double at = p * static_cast<double>(values.size() - 1);
    auto lo = static_cast<std::size_t>(std::floor(at));
    // At p = 1 lo is already the last index, so hi is held there instead of running past the end.
    auto hi = std::min(lo + 1, values.size() - 1);
    return values[lo] + (values[hi] - values[lo]) * (at - static_cast<double>(lo));
}

// The frame rate is derived from the median frame time, so 20 ms gives 50 fps. With no counted
// frames the median is 0 and the rate is reported as 0 rather than divided by zero.
Json FrameStats::ToJson() const {
    double frame = Quantile(frameMs, 0.5);
    return Json{{"frames", frameMs.size()},
                {"width", width},
                {"height", height},
                {"frame_ms_median", frame},
                {"frame_ms_p95", Quantile(frameMs, 0.95)},
                {"fps_median", frame > 0.0 ? 1000.0 / frame : 0.0},
                {"simulate_ms_median", Quantile(simulateMs, 0.5)},
                {"simulate_ms_p95", Quantile(simulateMs, 0.95)},
                {"render_ms_median", Quantile(renderMs, 0.5)},
                {"render_ms_p95", Quantile(renderMs, 0.95)},
                {"build_ms_median", Quantile(buildMs, 0.5)},
                {"first_frame_ms", firstFrameMs},
                {"window_ready_ms", windowReadyMs},
                {"scene_ready_ms", sceneReadyMs},
                {"peak_rss_mb", static_cast<double>(peakResidentKb) / 1024.0},
                {"draw_calls", drawCalls},
                {"mesh_instances", meshInstances},
                {"cached_meshes", cachedMeshes},
                {"cached_textures", cachedTextures}};
}

int RunApp(World& world, const AppOptions& options, Clock::time_point processStart,
           std::ostream& out, std::ostream& err) {
    // Read before the window opens, so a bad input file ends the run without one appearing.
    std::optional<InputScript> script;
    if (!options.inputPath.empty()) {
        std::string error;
        script = InputScript::Load(options.inputPath, error);
        if (!script) {
            err << "stackrun: " << error << "\n";
            return 2;
        }
    }

    WindowOptions windowOptions;
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    windowOptions.fullscreen = options.fullscreen;
    windowOptions.vsync = options.vsync;
    windowOptions.hidden = options.Scripted();
    auto window = Window::Open(windowOptions);
    if (!window) {
        err << "stackrun: cannot open the game window (see the log above)\n";
        return 2;
    }
    // Declared after the window and so destroyed before it, which matters because the renderer's
    // destructor makes GL calls.
    auto renderer = GlRenderer::Create(window->Profile());
    if (!renderer) {
        err << "stackrun: cannot start the renderer (see the log above)\n";
        return 2;
    }

    FrameStats stats;
    stats.windowReadyMs = Milliseconds(Clock::now() - processStart);
    std::string error;
    if (!LoadFirstScene(world, options, error)) {
        err << "stackrun: " << error << "\n";
        return 2;
    }
    stats.sceneReadyMs = Milliseconds(Clock::now() - processStart);

    SceneRenderer sceneRenderer;
    RenderFrame frame;
    RenderFrame textureFrame;
    UiDrawList interface;
    const double fixedDt = AppOptions::kFixedFrameSeconds;
    // Scripted runs count their frames from the first touch of the input file.
    long long firstCounted = 0;
    // Turns the touch time into a frame index: 0.5 s at 1/60 s per frame gives 30. The small
    // addend keeps a quotient that rounding left just under a whole number from dropping to the
    // frame before.
    if (script)
        if (auto touch = script->FirstTouch())
            firstCounted = static_cast<long long>(std::floor(*touch / fixedDt + 1e-9));
    // With firstCounted 30 and 120 frames the last index is 149. Interactive runs get -1, which no
    // drawn frame's index equals, so they end only by quitting.
    const long long lastFrame = options.Scripted() ? firstCounted + options.frames - 1 : -1;

    bool paused = false;
    bool presented = false;
    Clock::time_point last = Clock::now();
    Clock::time_point nextFrame = last;
    for (long long index = 0;; ++index) {
        const Clock::time_point turnStart = Clock::now();
        WindowEvents events = window->PollEvents(world.Input());
        InputState& input = world.Input();
        if (events.quit || input.KeyPressed("escape")) break;
        if (input.KeyPressed("f")) window->ToggleFullscreen();
        if (input.KeyPressed("r")) ReloadScene(world);
        // A hidden scripted window never has focus; only an interactive game pauses.
        if (!options.Scripted() && events.pauseChanged) {
            paused = events.paused;
            world.ApplicationPause(paused);
        }
        if (paused) {
            std::this_thread::sleep_for(kPausedPoll);
            last = nextFrame = Clock::now();  // no catch-up burst on resume
            // Cancels the loop's increment, so paused turns do not use up frame indices.
            --index;
            continue;
        }

        double dt = fixedDt;
        if (options.Scripted()) {
            // Runs after the window's events were polled and before the world steps, so the
            // scripted input is in place for this frame. Interface paths are resolved to screen
            // points at this moment, against the current layout.
            if (script)
                script->Apply(static_cast<double>(index + 1) * fixedDt, input,
                              [&](const std::string& path) {
                                  return UiSystem::Of(world).ScreenPointOf(path);
                              });
        } else {
            dt = std::chrono::duration<double>(turnStart - last).count();
        }
        last = turnStart;

        const Clock::time_point simStart = Clock::now();
        world.Frame(static_cast<float>(dt));
        const Clock::time_point renderStart = Clock::now();
        sceneRenderer.Build(world, frame);
        const Clock::time_point built = Clock::now();
        const glm::ivec2 size = window->DrawableSize();
        // Must come before the interface: it clears the picture, stores the drawable size and
        // resets the counters that the interface pass adds to.
        renderer->Render(frame, size.x, size.y);
        RenderInterface(world, interface, sceneRenderer, textureFrame, *renderer);
        const bool finalFrame = index == lastFrame;
        // Pixels are read before the swap, because the back buffer's contents are undefined after
        // it.
        if (finalFrame && !options.screenshotPath.empty()) {
            if (!WritePng(options.screenshotPath, renderer->ReadPixels())) {
                err << "stackrun: cannot write the screenshot " << options.screenshotPath << "\n";
                return 2;
            }
        }
        window->SwapBuffers();
        const Clock::time_point renderEnd = Clock::now();
        if (!presented) {
            presented = true;
            stats.firstFrameMs = Milliseconds(renderEnd - processStart);
        }
        // Scripted runs report the frames they count, from the first touch on.
        const bool counted = index >= firstCounted;
        if (counted) {
            stats.simulateMs.push_back(Milliseconds(renderStart - simStart));
            stats.renderMs.push_back(Milliseconds(renderEnd - renderStart));
            stats.buildMs.push_back(Milliseconds(built - renderStart));
        }
        // Overwritten each turn, so the report describes the last drawn frame.
        stats.width = size.x;
        stats.height = size.y;
        stats.drawCalls = renderer->Stats().drawCalls;
        stats.meshInstances = renderer->Stats().meshInstances;
        stats.cachedMeshes = renderer->Stats().cachedMeshes;
        stats.cachedTextures = renderer->Stats().cachedTextures;

        // With vsync the swap does the pacing, and scripted runs go as fast as they can, so only
        // the remaining case sleeps.
        if (!options.Scripted() && !options.vsync) {
            int rate = world.targetFrameRate > 0 ? world.targetFrameRate : kFallbackFrameRate;
            auto period = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(1.0 / rate));
            // Steps from the previous deadline and not from now, so small oversleeps do not add
            // up. With a 20 ms period and a deadline of 100, arriving at 110 skips the sleep and
            // aims for 120 next, while arriving at 130 restarts the schedule from 130.
            nextFrame += period;
            const Clock::time_point now = Clock::now();
            if (nextFrame < now - period) nextFrame = now;  // fell behind: do not race to catch up
            std::this_thread::sleep_until(nextFrame);
        }
        if (counted) stats.frameMs.push_back(Milliseconds(Clock::now() - turnStart));
        if (finalFrame) break;
    }

    world.ApplicationQuit();
    // Taken after the loop, so the peak covers the whole run.
    stats.peakResidentKb = PeakResidentKb();
    if (!options.statsPath.empty() && !WriteStats(stats, options.statsPath, out, err)) return 2;
    return 0;
}

}  // namespace sr
