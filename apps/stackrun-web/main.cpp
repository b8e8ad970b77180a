// stackrun for the web: the game set up on the engine's web loop. The page (shell.html) turns
// its query into arguments: `--scene FILE` opens a scene instead of the build list's first, and
// `--input FILE` replays a recorded run (the page fetches the file) at the headless tool's fixed
// frame time, then publishes the same report `stackrun-sim play --input` prints.
// Content comes preloaded under /content; saved progress lives in /data, kept in IndexedDB.
//
// The page can read Module.stackrun.game, refreshed a few times a second: level, gems, running,
// steer_x (the stack's sideways offset), stack, menu (the start menu is up), win_panel (open)
// and controls (the centre of each shown control of kControls, as fractions of the screen from
// its top-left corner, where a finger presses it); and Module.stackrun.report once a replay has
// ended.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/game_setup.h"
#include "level/game_manager.h"
#include "platform/audio.h"
#include "platform/input_script.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "platform/web/web_app.h"
#include "run/player_controller.h"
#include "services/vibration/vibration.h"
#include "sim/bot.h"
#include "sim/play_session.h"
#include "ui/ui_manager.h"

namespace {

constexpr int kStatusEveryFrames = 10;

struct PageControl {
    const char* name;
    const char* path;
};
constexpr PageControl kControls[] = {{"next", "UI/WinPanel/NextBtn"},
                                     {"restart", "UI/LosePanel/RestartBtn"},
                                     {"rate_close", "UI/RateUs/Card/Reveal/CloseBtn"}};

// A recorded run, played one frame per step through the headless tool's own loop.
class Replay {
  public:
    explicit Replay(std::vector<sr::InputRow> rows)
        : input_(std::move(rows), sr::WebAppOptions::kFixedFrameSeconds) {}

    bool Step(sr::World& world, float dt) {
        if (!player_) {
            // As the headless tool starts a run: nothing recorded before it.
            sr::Audio::ClearRecorded();
            sr::Vibration::ClearRecorded();
            player_.emplace(world, input_, sr::WebAppOptions::kFixedFrameSeconds);
        }
        if (reported_) {
            world.Frame(dt);  // the run is over and the page's pointer has the game again
            return false;
        }
        if (player_->Step()) return true;
        const std::string report = player_->Finish().ToJson().dump();
        sr::Log::Info("replay: " + report);
        sr::PublishToPage("report", report);
        reported_ = true;
        sr::ResumeLivePlay();  // the player plays on from the result panel
        return false;
    }

  private:
    sr::RecordedInput input_;
    std::optional<sr::RunPlayer> player_;
    bool reported_ = false;
};

// The centre of the control at `path` while a finger there would press it: shown, and the
// topmost target under that point (a panel still fading in over it takes the touch instead).
std::optional<sr::Vector2> PressablePoint(sr::UiSystem& ui, const std::string& path) {
    sr::SceneObject* control = ui.FindByPath(path);
    std::optional<sr::Vector2> point = ui.ScreenPointOf(path);
    if (!control || !point) return std::nullopt;
    const std::vector<sr::Graphic*> hits = ui.RaycastAll(*point);
    if (hits.empty()) return std::nullopt;
    for (const sr::Transform* t = &hits.front()->Object().GetTransform(); t; t = t->Parent())
        if (&t->Object() == control) return point;
    return std::nullopt;
}

void PublishGame(sr::World& world) {
    if (world.Time().frameCount % kStatusEveryFrames != 0) return;
    sr::Json game{{"level", sr::Prefs::GetInt(sr::GameManager::CurrentLevelKey, 1)},
                  {"gems", sr::Prefs::GetInt(sr::UIManager::GEMKEY, 0)}};
    if (sr::PlayerController* player = sr::PlayerController::Instance.Get()) {
        game["running"] = player->SpeedMultiplier > 0.0f;
        if (player->Graphics) game["steer_x"] = player->Graphics->LocalPosition().x;
        game["stack"] = player->CurrentStackNum;
    }
    if (sr::UIManager* ui = sr::UIManager::Instance.Get()) {
        game["menu"] = ui->StartMenu && ui->StartMenu->ActiveInHierarchy();
        game["win_panel"] = ui->IsWinPanelOpen;
    }
    sr::Json controls = sr::Json::object();
    if (auto* ui = world.GetSystem<sr::UiSystem>()) {
        const sr::InputState& input = world.Input();
        for (const PageControl& control : kControls) {
            if (auto point = PressablePoint(*ui, control.path))
                controls[control.name] = {point->x / static_cast<float>(input.screenWidth),
                                          1.0f - point->y / static_cast<float>(input.screenHeight)};
        }
    }
    game["controls"] = std::move(controls);
    sr::PublishToPage("game", game.dump());
}

}  // namespace

int main(int argc, char** argv) {
    sr::WebAppOptions options;
    std::string inputPath;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); i += 2) {
        const std::string value = i + 1 < args.size() ? args[i + 1] : "";
        if (args[i] == "--scene" && !value.empty())
            options.scene = value;
        else if (args[i] == "--input" && !value.empty())
            inputPath = value;
        else
            sr::Log::Error("stackrun: ignoring the page option " + args[i]);
    }

    std::shared_ptr<Replay> replay;
    if (!inputPath.empty()) {
        std::string error;
        auto script = sr::InputScript::Load(inputPath, error);
        if (!script) {
            sr::Log::Error("stackrun: " + error);
            return 2;
        }
        replay = std::make_shared<Replay>(script->Rows());
        options.scripted = true;
    }

    const std::filesystem::path dataDir = options.dataDir;
    const bool player = !replay;
    sr::WebAppHooks hooks;
    hooks.setup = [dataDir, player](sr::World& world, std::string& error) {
        sr::GameOptions game;
        game.contentRoot = "/content";
        game.dataDir = dataDir;
        game.interactive = player;  // a replay watches its ads as the headless tool does
        return sr::SetupGame(world, game, &error);
    };
    if (replay)
        hooks.step = [replay](sr::World& world, float dt) { return replay->Step(world, dt); };
    hooks.afterFrame = PublishGame;
    sr::RunWebApp(std::move(options), std::move(hooks));
    return 0;
}
