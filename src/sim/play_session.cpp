#include "sim/play_session.h"

#include <cmath>
#include <optional>

#include "platform/audio.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/trace.h"
#include "run/player_controller.h"
#include "services/vibration/vibration.h"
#include "sim/run_trace.h"
#include "ui/ui_manager.h"

namespace sr {

// Hands every fixed step, after physics and its contact handlers, to the session's trace.
class PlaySession::StepHook : public WorldSystem {
  public:
    void FixedStep(World& world, float) override {
        if (trace) trace->Step(world);
    }
    RunTrace* trace = nullptr;
};

// The report is the output; the engine's info lines would only bury errors on stderr.
PlaySession::PlaySession(PlayOptions options) : options_(std::move(options)) {
    Log::SetEcho(false, true);
}

PlaySession::~PlaySession() {
    world_.reset();
    Log::SetEcho(true, true);
}

bool PlaySession::SetUp(std::string& error) {
    world_ = std::make_unique<World>();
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
    if (sceneIndex < 0) sceneIndex += count;
    if (sceneIndex < 0 || sceneIndex >= count) {
        error = "build.json: no scene " + std::to_string(sceneIndex) + " in a build of " +
                std::to_string(count);
        return false;
    }
    world_->LoadScene(sceneIndex);
    return true;
}

bool PlaySession::WaitForLevel(double maxSeconds) {
    const auto frames = static_cast<std::uint64_t>(std::ceil(maxSeconds / options_.dt));
    for (std::uint64_t i = 0; i <= frames; ++i) {
        if (PlayerController::Instance && UIManager::Instance) return true;
        world_->Frame(static_cast<float>(options_.dt));
    }
    return false;
}

RunReport PlaySession::Play(InputSource& input) {
    World& world = *world_;
    const double started = world.Time().time;
    RunReport report;
    RunWatch watch(world);
    std::optional<RunTrace> trace;
    if (options_.trace) trace.emplace(*options_.trace);
    stepHook_->trace = trace ? &*trace : nullptr;
    Trace::SetListener([&](std::string_view kind, const Trace::Fields& fields) {
        watch.OnEvent(kind, fields);
        if (trace) trace->Event(world, kind, fields);
    });
    struct StopListening {
        PlaySession::StepHook* hook;
        ~StopListening() {
            Trace::SetListener({});
            hook->trace = nullptr;
        }
    } stop{stepHook_};
    std::uint64_t frame = 0;
    PointerPlayback playback;
    const auto maxFrames = static_cast<std::uint64_t>(std::ceil(options_.maxSeconds / options_.dt));
    for (; frame < maxFrames; ++frame) {
        double time = static_cast<double>(frame) * options_.dt;
        std::vector<InputRow> rows = input.Rows(world, frame, time);
        playback.Apply(rows, world.Input());
        if (options_.record)
            for (const auto& row : rows) *options_.record << FormatInputRow(row) << "\n";

        world.Frame(static_cast<float>(options_.dt));
        watch.AfterFrame(PlayerController::Instance.Get());

        UIManager* ui = UIManager::Instance.Get();
        if (ui && ui->IsWinPanelOpen) report.outcome = "win";
        if (ui && ui->IsLosePanelOpen) report.outcome = "death";
        if (report.outcome != "timeout") {
            ++frame;
            break;
        }
    }
    watch.Fill(report);

    UIManager* ui = UIManager::Instance.Get();
    for (const AudioPlay& play : Audio::Recorded()) ++report.sounds[play.clip];
    report.multiplier = report.outcome == "win" && ui ? ui->WinMultiplier : 0;
    report.runGems = ui ? ui->RoundCollectedGems : 0;
    report.seconds = std::round((world.Time().time - started) * 1000.0) / 1000.0;
    report.frames = frame;
    report.vibrations = Vibration::RecordedCount();
    if (options_.record) options_.record->flush();
    if (options_.trace) options_.trace->flush();
    return report;
}

std::optional<RunReport> PlayRun(PlayOptions options, InputSource& input, std::string& error) {
    PlaySession session(std::move(options));
    if (!session.Load(error)) return std::nullopt;
    return session.Play(input);
}

}  // namespace sr
