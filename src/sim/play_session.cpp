/*
 * Drives a level headlessly at a fixed frame time. PlaySession owns the world: Load or LoadBuild
 * must succeed before Play, and after LoadBuild WaitForLevel has to bring a level up first. Play
 * hands the frame loop to a RunPlayer, which feeds input, steps the world and reads the outcome
 * off the UIManager's panel flags. Trace events reach the player's watch through a process-wide
 * listener, while fixed steps reach the optional state trace through a hook in the world.
 */
#include "sim/play_session.h"

#include <cmath>
#include <optional>

#include "platform/audio.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/trace.h"
#include "platform/ui.h"
#include "run/player_controller.h"
#include "services/vibration/vibration.h"
#include "sim/run_trace.h"
#include "ui/ui_manager.h"

namespace sr {

// Hands every fixed step, after physics and its contact handlers, to the session's trace.
class PlaySession::StepHook : public WorldSystem {
  public:
    void FixedStep(World& world, float) override {
        // The pointer is set only while Play runs its loop, so frames spent waiting for a level or
        // on the result panel are not traced.
        if (trace) trace->Step(world);
    }
    RunTrace* trace = nullptr;
};

// The report is the output; the engine's info lines would only bury errors on stderr.
PlaySession::PlaySession(PlayOptions options) : options_(std::move(options)) {
    Log::SetEcho(false, true);
}

PlaySession::~PlaySession() {
    // The world goes while info lines are still muted, so its teardown does not print them.
    world_.reset();
    Log::SetEcho(true, true);
}

bool PlaySession::SetUp(std::string& error) {
    world_ = std::make_unique<World>();
    // The store is opened before the game is set up, and the prepare hook comes last, so what it
    // saves lands in the store the scene will read.
    if (!options_.game.openPrefs) Prefs::OpenInMemory();
    if (!SetupGame(*world_, options_.game, &error)) return false;
    stepHook_ = &world_->AddSystem(std::make_unique<StepHook>());
    Audio::ClearRecorded();
    Vibration::ClearRecorded();
    if (options_.prepare) options_.prepare();
    return true;
}

bool PlaySession::Load(std::string& error) {
    if (!SetUp(error)) return false;
    if (!world_->LoadSceneNow(options_.scene, &error)) return false;
    if (!PlayerController::Instance || !UIManager::Instance) {
        error =
            options_.scene + ": the scene needs a PlayerController and a UIManager to be played";
        return false;
    }
    return true;
}

bool PlaySession::LoadBuild(std::string& error, int sceneIndex) {
    if (!SetUp(error)) return false;
    const int count = world_->SceneCount();
    if (count == 0) {
        error = "build.json: the build lists no scenes";
        return false;
    }
    // In a build of 5 scenes, -1 becomes 4; -6 becomes -1 and is refused below.
    if (sceneIndex < 0) sceneIndex += count;
    if (sceneIndex < 0 || sceneIndex >= count) {
        error = "build.json: no scene " + std::to_string(sceneIndex) + " in a build of " +
                std::to_string(count);
        return false;
    }
    // Only asks for the load, unlike LoadSceneNow in Load, so whether the scene is playable cannot
    // be checked here; WaitForLevel does that.
    world_->LoadScene(sceneIndex);
    return true;
}

bool PlaySession::WaitForLevel(double maxSeconds) {
    const auto frames = static_cast<std::uint64_t>(std::ceil(maxSeconds / options_.dt));
    for (std::uint64_t i = 0; i <= frames; ++i) {
        // Checked before each frame, so a level that is already up costs none.
        if (PlayerController::Instance && UIManager::Instance) return true;
        world_->Frame(static_cast<float>(options_.dt));
    }
    return false;
}

RunPlayer::RunPlayer(World& world, InputSource& input, double dt, std::ostream* record,
                     RunTrace* trace)
    : world_(world),
      input_(input),
      dt_(dt),
      record_(record),
      started_(world.Time().time),
      watch_(world) {
    // The watch has scanned the scene by now, so the level must be up before a player is made. The
    // listener keeps a pointer to this object, which is why the destructor clears it.
    Trace::SetListener([this, trace](std::string_view kind, const Trace::Fields& fields) {
        watch_.OnEvent(kind, fields);
        if (trace) trace->Event(world_, kind, fields);
    });
}

RunPlayer::~RunPlayer() {
    Trace::SetListener({});
}

bool RunPlayer::Step() {
    if (!running_) return false;
    World& world = world_;
    // Worked out from the frame count, not summed, so rounding errors do not pile up: frame 90 at
    // 1/60 s is 1.5 s.
    double time = static_cast<double>(frames_) * dt_;
    std::vector<InputRow> rows = input_.Rows(world, frames_, time);
    // Input goes in before the frame so that this frame acts on it; targets given as paths are
    // turned into screen points as the interface stands now.
    playback_.Apply(rows, world.Input(), [&world](const std::string& path) {
        return UiSystem::Of(world).ScreenPointOf(path);
    });
    if (record_)
        for (const auto& row : rows) *record_ << FormatInputRow(row) << "\n";

    world.Frame(static_cast<float>(dt_));
    watch_.AfterFrame(PlayerController::Instance.Get());
    ++frames_;

    UIManager* ui = UIManager::Instance.Get();
    if (ui && ui->IsWinPanelOpen) outcome_ = "win";
    if (ui && ui->IsLosePanelOpen) outcome_ = "death";
    // The outcome doubles as the running flag: it stays "timeout" until a panel is asked for, and
    // is also what a run cut off by the frame limit reports.
    running_ = outcome_ == "timeout";
    return running_;
}

RunReport RunPlayer::Finish() const {
    RunReport report;
    report.outcome = outcome_;
    watch_.Fill(report);

    UIManager* ui = UIManager::Instance.Get();
    for (const AudioPlay& play : Audio::Recorded()) ++report.sounds[play.clip];
    report.multiplier = report.outcome == "win" && ui ? ui->WinMultiplier : 0;
    report.runGems = ui ? ui->RoundCollectedGems : 0;
    // To the millisecond: 12.34567 becomes 12346 and then 12.346.
    report.seconds = std::round((world_.Time().time - started_) * 1000.0) / 1000.0;
    report.frames = frames_;
    report.vibrations = Vibration::RecordedCount();
    FillWallet(report);
    if (record_) record_->flush();
    return report;
}

RunReport PlaySession::Play(InputSource& input) {
    std::optional<RunTrace> trace;
    if (options_.trace) trace.emplace(*options_.trace);
    stepHook_->trace = trace ? &*trace : nullptr;
    RunReport report;
    {
        // The inner scope ends the player, and with it the listener, before the result panel is
        // played, so events from the panel do not reach the watch or the trace.
        RunPlayer player(*world_, input, options_.dt, options_.record, trace ? &*trace : nullptr);
        const auto maxFrames =
            static_cast<std::uint64_t>(std::ceil(options_.maxSeconds / options_.dt));
        // The limit is tested first, so no frame is played beyond it; 120 s at 1/60 s allows 7200.
        while (player.Frames() < maxFrames && player.Step()) {
        }
        report = player.Finish();
    }
    stepHook_->trace = nullptr;
    PlayResultPanel(*world_, options_.afterRun, options_.dt, report);
    if (options_.trace) options_.trace->flush();
    return report;
}

std::optional<RunReport> PlayRun(PlayOptions options, InputSource& input, std::string& error) {
    PlaySession session(std::move(options));
    if (!session.Load(error)) return std::nullopt;
    return session.Play(input);
}

}  // namespace sr
