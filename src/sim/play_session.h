// One headless run of a level scene: the game set up on a fresh world, the scene loaded, the
// first touch given by a bot or recorded input, and frames at a fixed frame time until the win
// or lose panel is asked for or the time is up. The headless tool's `play` verb, the tests and
// the level checks all play through it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "game/game_setup.h"
#include "platform/input_script.h"
#include "platform/scene.h"
#include "sim/bot.h"
#include "sim/result_panel.h"
#include "sim/run_report.h"

namespace sr {

struct PlayOptions {
    std::string scene;  // a file path, or a path under content/
    GameOptions game;   // openPrefs false: a fresh preference store in memory
    double dt = 1.0 / 60.0;
    double maxSeconds = 120.0;
    std::ostream* record = nullptr;      // the run's input rows, in the input-file format
    std::ostream* trace = nullptr;       // the state trace (see RunTrace)
    AfterRun afterRun = AfterRun::None;  // what the bot does on the result panel
    // Runs after the game is set up and before the scene loads, e.g. to put saved progress in
    // place that the scene's start-up reads.
    std::function<void()> prepare;
};

class RunTrace;

// A run played one frame per call on a world whose level is up: the loop of PlaySession::Play
// for callers that cannot block, like the web page's frame loop. While it lives it listens to
// the game's trace events (one player at a time).
class RunPlayer {
  public:
    RunPlayer(World& world, InputSource& input, double dt, std::ostream* record = nullptr,
              RunTrace* trace = nullptr);
    ~RunPlayer();
    RunPlayer(const RunPlayer&) = delete;
    RunPlayer& operator=(const RunPlayer&) = delete;

    // Plays one frame at the fixed frame time; true while the run goes on, false once the win
    // or lose panel has been asked for (and from then on, without playing).
    bool Step();
    // The run's report, its seconds counted from the player's start: complete once Step has
    // returned false.
    [[nodiscard]] RunReport Finish() const;

    [[nodiscard]] std::uint64_t Frames() const { return frames_; }

  private:
    World& world_;
    InputSource& input_;
    double dt_;
    std::ostream* record_;
    double started_;
    RunWatch watch_;
    PointerPlayback playback_;
    std::uint64_t frames_ = 0;
    std::string outcome_ = "timeout";
    bool running_ = true;
};

class PlaySession {
  public:
    explicit PlaySession(PlayOptions options);
    ~PlaySession();
    PlaySession(const PlaySession&) = delete;
    PlaySession& operator=(const PlaySession&) = delete;

    // Sets the game up and loads the scene; false with a one-line error naming the file when
    // the content cannot be read or the scene has no PlayerController and UIManager to play.
    [[nodiscard]] bool Load(std::string& error);
    // Sets the game up and opens the build at its boot scene, as the game starts, or at the
    // scene of `sceneIndex` (counted from the end when negative); the scene loads with the next
    // frame. False with the error when the build list cannot be read or is empty.
    [[nodiscard]] bool LoadBuild(std::string& error, int sceneIndex = 0);
    // Runs frames until a level scene (one with a PlayerController and a UIManager) is up;
    // false when none is after `maxSeconds` of game time.
    [[nodiscard]] bool WaitForLevel(double maxSeconds);

    // Plays the run of the loaded level to its end with `input` moving the finger, then its
    // result panel as `afterRun` says; the report's seconds and frames are the run's, counted
    // from the call.
    RunReport Play(InputSource& input);

    [[nodiscard]] World& GetWorld() { return *world_; }

  private:
    class StepHook;
    PlayOptions options_;
    std::unique_ptr<World> world_;
    StepHook* stepHook_ = nullptr;  // owned by the world
    // A fresh world with the game set up and `prepare` run; the scene is not loaded yet.
    [[nodiscard]] bool SetUp(std::string& error);
};

// Loads and plays one run; nothing, with the error, when it cannot be loaded.
[[nodiscard]] std::optional<RunReport> PlayRun(PlayOptions options, InputSource& input,
                                               std::string& error);

}  // namespace sr
