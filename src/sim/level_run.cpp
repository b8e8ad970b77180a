/*
 * Plays the build level after level inside one PlaySession, so the world and the saved progress
 * carry over from run to run. Each pass waits for a level scene, notes its level, seed and theme,
 * lets a new bot play it, then takes a way out. The scene which that way out loads is the one the
 * next pass waits for. A scene that does not come up in time ends the whole call, but reports
 * already handed to the callback stand.
 */
#include "sim/level_run.h"

#include "level/game_manager.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "run/player_controller.h"
#include "services/vibration/vibration.h"
#include "sim/result_panel.h"
#include "ui/ui_manager.h"

namespace sr {

namespace {
constexpr double kSceneWaitSeconds = 10.0;  // the boot card takes two

// Finds the rig by identity: the entry of PlayerCharacter that is the same object as PlayerObject.
// Empty entries are skipped first, so an unset PlayerObject cannot match one of them.
int ActiveRig() {
    PlayerController* player = PlayerController::Instance.Get();
    if (!player) return -1;
    for (std::size_t i = 0; i < player->PlayerCharacter.size(); ++i)
        if (player->PlayerCharacter[i] &&
            player->PlayerCharacter[i].Get() == player->PlayerObject.Get())
            return static_cast<int>(i);
    return -1;
}
}  // namespace

nlohmann::ordered_json LevelRunReport::ToJson() const {
    nlohmann::ordered_json j;
    j["level"] = level;
    j["scene"] = scene;
    // A run without a seed writes null, so the key is present in each line.
    j["seed"] = seed ? nlohmann::ordered_json(*seed) : nlohmann::ordered_json(nullptr);
    j["theme"] = theme;
    j["rig"] = rig;
    j["outcome"] = run.outcome;
    j["multiplier"] = run.multiplier;
    j["seconds"] = run.seconds;
    j["gems"] = run.runGems;
    j["wallet"] = wallet;
    j["saved_level"] = savedLevel;
    return j;
}

bool PlayLevels(const LevelRunOptions& options,
                const std::function<void(const LevelRunReport&)>& line, std::string& error) {
    PlayOptions play = options.play;
    // Captured by value because the hook runs later, inside LoadBuild, after the preference store
    // is open and before the boot scene reads it.
    play.prepare = [level = options.level] { Prefs::SetInt(GameManager::CurrentLevelKey, level); };
    PlaySession session(std::move(play));
    if (!session.LoadBuild(error)) return false;
    World& world = session.GetWorld();
    for (int n = 0; n < options.levels; ++n) {
        if (!session.WaitForLevel(kSceneWaitSeconds)) {
            error =
                "no level scene came up (scene " + std::to_string(world.ActiveSceneIndex()) + ")";
            return false;
        }
        LevelRunReport report;
        GameManager* gm = GameManager::Instance.Get();
        report.level = gm ? gm->CurrentLevelIndex : 0;
        report.scene = world.ActiveSceneIndex();
        // Taken before the run, since the way out below can replace the scene and its manager.
        if (gm && gm->LevelGeneration) report.seed = gm->Generated.seed;
        report.theme = gm ? gm->currentSkyboxIndex : 0;
        auto bot = MakeBot(options.bot);
        report.run = session.Play(*bot);
        report.rig = ActiveRig();

        // The ways out, tapped on the panels: next level after a win, the same level again
        // otherwise (a run out of time has no panel and is played again too).
        Audio::ClearRecorded();
        // This run's counts are already in its report; left in place, they would be added to the
        // next one.
        Vibration::ClearRecorded();
        if (report.run.outcome == "timeout") {
            if (UIManager* ui = UIManager::Instance.Get()) ui->RestartScene();
            world.Frame(static_cast<float>(options.play.dt));  // the load happens at frame start
        } else {
            PlayResultPanel(world, report.run.outcome == "win" ? AfterRun::Next : AfterRun::Restart,
                            options.play.dt, report.run);
        }
        report.wallet = Prefs::GetInt(UIManager::GEMKEY, 0);
        report.savedLevel = Prefs::GetInt(GameManager::CurrentLevelKey, 0);
        line(report);
    }
    return true;
}

}  // namespace sr
