// `play`: one headless run of a level scene, steered by a bot or by recorded input.
//
// [SECTION] Arguments
// [SECTION] Bots       - center (never steers) and greedy (steers by what lies ahead)
// [SECTION] Run watch  - what the report counts, sampled after every frame
// [SECTION] Command
#include "play_command.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "game/game_setup.h"
#include "platform/audio.h"
#include "platform/input_script.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/text_parse.h"
#include "run/moving_obstacle.h"
#include "run/player_controller.h"
#include "services/vibration/vibration.h"
#include "ui/ui_manager.h"

namespace sr {
namespace {

constexpr const char* kUsage =
    "usage: stackrun-sim play SCENE.json [--bot center|greedy | --input FILE] [--max-seconds S]\n"
    "                         [--dt SECONDS] [--data-dir DIR] [--content DIR] [--record FILE]\n"
    "  Loads SCENE.json (a file path, or a path under content/), presses the first touch and\n"
    "  plays until the win or lose panel is asked for, or S seconds of game time (default 120)\n"
    "  have passed, at a fixed frame time (default 1/60 s). Prints one JSON line: outcome\n"
    "  (win, death, timeout), multiplier, run_gems, boxes_collected, boxes_lost (wall, lava,\n"
    "  finish), max_stack, seconds, frames, sounds (plays by clip), vibrations.\n"
    "  --bot center     never steers (the default)\n"
    "  --bot greedy     steers towards loose boxes and gems, away from walls and lava\n"
    "  --input FILE     replays rows 'time_seconds x_pixels y_pixels down|held|up'\n"
    "  --record FILE    writes the run's input in that format\n"
    "  --data-dir DIR   saved progress to use (default: a fresh store in memory)\n";

// ---------------------------------------------------------------------------------------------
// [SECTION] Arguments
// ---------------------------------------------------------------------------------------------

struct PlayArgs {
    std::string scene;
    std::string bot = "center";
    std::optional<std::string> inputFile;
    std::optional<std::string> recordFile;
    double maxSeconds = 120.0;
    double dt = 1.0 / 60.0;
    GameOptions options;
    bool help = false;
};

// Parses the arguments; on a bad one writes a one-line message to `err` and returns nullopt.
std::optional<PlayArgs> ParseArgs(const std::vector<std::string>& args, std::ostream& err) {
    PlayArgs p;
    p.options.openPrefs = false;
    bool botGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                err << "stackrun-sim play: " << a << " needs a value\n";
                return std::nullopt;
            }
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            p.help = true;
            return p;
        } else if (a == "--bot") {
            auto v = value();
            if (!v) return std::nullopt;
            if (*v != "center" && *v != "greedy") {
                err << "stackrun-sim play: unknown bot '" << *v << "' (center or greedy)\n";
                return std::nullopt;
            }
            p.bot = *v;
            botGiven = true;
        } else if (a == "--input") {
            auto v = value();
            if (!v) return std::nullopt;
            p.inputFile = *v;
        } else if (a == "--record") {
            auto v = value();
            if (!v) return std::nullopt;
            p.recordFile = *v;
        } else if (a == "--max-seconds") {
            auto v = value();
            if (!v) return std::nullopt;
            auto s = ParseNumber(*v);
            if (!s || !std::isfinite(*s) || *s <= 0 || *s > 86400) {
                err << "stackrun-sim play: --max-seconds must be a number of seconds in (0, "
                       "86400], not '"
                    << *v << "'\n";
                return std::nullopt;
            }
            p.maxSeconds = *s;
        } else if (a == "--dt") {
            auto v = value();
            if (!v) return std::nullopt;
            auto d = ParseNumber(*v);
            if (!d || !std::isfinite(*d) || *d < 1e-4 || *d > 1.0 / 3.0) {
                err << "stackrun-sim play: --dt must be a number of seconds in [0.0001, 1/3], not '"
                    << *v << "'\n";
                return std::nullopt;
            }
            p.dt = *d;
        } else if (a == "--data-dir") {
            auto v = value();
            if (!v) return std::nullopt;
            p.options.dataDir = *v;
            p.options.openPrefs = true;
        } else if (a == "--content") {
            auto v = value();
            if (!v) return std::nullopt;
            p.options.contentRoot = *v;
        } else if (!a.empty() && a[0] == '-') {
            err << "stackrun-sim play: unknown option '" << a << "'\n";
            return std::nullopt;
        } else if (p.scene.empty()) {
            p.scene = a;
        } else {
            err << "stackrun-sim play: unexpected argument '" << a << "'\n";
            return std::nullopt;
        }
    }
    if (p.scene.empty()) {
        err << "stackrun-sim play: missing SCENE.json (see --help)\n";
        return std::nullopt;
    }
    if (botGiven && p.inputFile) {
        err << "stackrun-sim play: --bot and --input exclude each other\n";
        return std::nullopt;
    }
    return p;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Bots
// ---------------------------------------------------------------------------------------------

class InputSource {
  public:
    virtual ~InputSource() = default;
    // The rows of the frame that starts at `time` (frame number `frame`).
    virtual std::vector<InputRow> Rows(World& world, std::uint64_t frame, double time) = 0;
};

// Taps the screen once to start the run and never touches it again.
class CenterBot : public InputSource {
  public:
    std::vector<InputRow> Rows(World& world, std::uint64_t frame, double time) override {
        const InputState& in = world.Input();
        float x = in.screenWidth * 0.5f, y = in.screenHeight * 0.3f;
        if (frame == 0) return {{time, {x, y}, PointerPhase::Down}};
        if (frame == 1) return {{time, {x, y}, PointerPhase::Up}};
        return {};
    }
};

// Something on the track the greedy bot weighs, in the player's frame: `ahead` along the run,
// `lateral` to the right, with half extents.
struct Sighting {
    enum Kind { Pickup, Wall, Lava } kind;
    float ahead, lateral, halfAhead, halfLateral;
    float value;  // pick-ups: reward; walls: boxes it knocks off
};

// Half extent of a world-space box (axes and half sizes) along a direction.
float HalfExtentAlong(const Transform& t, const Vector3& halfSize, const Vector3& dir) {
    Quaternion r = t.Rotation();
    Vector3 s = t.LossyScale();
    return std::abs(glm::dot(r * kRight, dir)) * std::abs(halfSize.x * s.x) +
           std::abs(glm::dot(r * kUp, dir)) * std::abs(halfSize.y * s.y) +
           std::abs(glm::dot(r * kForward, dir)) * std::abs(halfSize.z * s.z);
}

// Where a moving obstacle will be after `seconds`, following its own rule (Speed² units/s,
// reversing at the ends).
Vector3 PredictObstacle(const MovingObstacle& m, float seconds) {
    if (!(m.Duration > 0.0f)) return m.GetTransform().Position();
    float t = m.time;
    bool right = m.Right;
    float remaining = seconds * m.Speed;  // in units of `time`
    for (int guard = 0; guard < 64 && remaining > 0.0f; ++guard) {
        float room = right ? m.Duration - t : t;
        if (remaining <= room) {
            t += right ? remaining : -remaining;
            remaining = 0.0f;
        } else {
            remaining -= room;
            t = right ? m.Duration : 0.0f;
            right = !right;
        }
    }
    return Lerp(m.StartPos, m.EndPos, t / m.Duration);
}

// Steers towards loose boxes and gems and away from walls and lava, looking a few seconds ahead.
// It reads the scene like a player reads the screen, and moves a finger in pixels.
class GreedyBot : public InputSource {
  public:
    std::vector<InputRow> Rows(World& world, std::uint64_t frame, double time) override {
        const InputState& in = world.Input();
        const float width = static_cast<float>(in.screenWidth);
        const float y = in.screenHeight * 0.3f;
        PlayerController* player = PlayerController::Instance.Get();
        if (frame == 0 || !player) {
            fingerX_ = width * 0.5f;
            return {{time, {fingerX_, y}, PointerPhase::Down}};
        }
        if (player->IsDead) {
            if (in.pointerHeld) return {{time, {fingerX_, y}, PointerPhase::Up}};
            return {};
        }
        // A finger that is not dragging (lifted to re-centre, or pressed before the run began)
        // is put down again at the middle of the screen.
        if (!in.pointerHeld) {
            fingerX_ = width * 0.5f;
            return {{time, {fingerX_, y}, PointerPhase::Down}};
        }
        if (!player->IsDraging) return {{time, {fingerX_, y}, PointerPhase::Up}};

        float target = ChooseLateral(world, *player);
        float change = target - player->DesiredLocalPos.x;
        float pixels = player->Sensitivity > 0.0f ? change / player->Sensitivity * width : 0.0f;
        pixels = std::clamp(pixels, -kMaxPixelsPerFrame * width, kMaxPixelsPerFrame * width);
        float next = fingerX_ + pixels;
        if (next < 0.0f || next > width) return {{time, {fingerX_, y}, PointerPhase::Up}};
        fingerX_ = next;
        return {{time, {fingerX_, y}, PointerPhase::Held}};
    }

  private:
    static constexpr float kMaxPixelsPerFrame = 0.04f;  // of the screen width
    static constexpr float kLookAhead = 24.0f;          // world units

    std::vector<Sighting> Look(World& world, const PlayerController& player) const {
        const Transform& root = player.GetTransform();
        Vector3 origin = root.Position(), fwd = root.Forward(), right = root.Right();
        float speed = std::max(player.CurrentSpeed(), 1.0f);
        std::vector<Sighting> seen;
        std::set<const SceneObject*> done;
        for (Collider* c : world.FindObjectsOfType<Collider>()) {
            const SceneObject& o = c->Object();
            if (!c->Enabled() || done.count(&o)) continue;
            Sighting s{};
            if (o.CompareTag("Collectible")) {
                s = {Sighting::Pickup, 0, 0, 0.5f, 0.5f, 3.0f};
            } else if (o.CompareTag("Gem")) {
                s = {Sighting::Pickup, 0, 0, 0.4f, 0.4f, 1.0f};
            } else if (o.CompareTag("Magnet")) {
                s = {Sighting::Pickup, 0, 0, 0.6f, 0.6f, 2.0f};
            } else if (o.CompareTag("Wall") || o.CompareTag("Lava")) {
                auto* box = dynamic_cast<BoxCollider*>(c);
                if (!box) continue;
                Vector3 half = box->Size() * 0.5f;
                bool wall = o.CompareTag("Wall");
                s.kind = wall ? Sighting::Wall : Sighting::Lava;
                s.halfAhead = HalfExtentAlong(o.GetTransform(), half, fwd);
                s.halfLateral = HalfExtentAlong(o.GetTransform(), half, right);
                float top = o.GetTransform().TransformPoint(box->Center()).y +
                            HalfExtentAlong(o.GetTransform(), half, kUp) - origin.y;
                s.value = wall ? std::ceil(top / std::max(player.BoxSize, 0.01f) - 0.05f) : 2.0f;
            } else {
                continue;
            }
            done.insert(&o);
            Vector3 at = o.GetTransform().Position();
            if (c->IsTrigger() || s.kind != Sighting::Pickup)
                at = o.GetTransform().TransformPoint(c->Center());
            if (auto* m = o.GetComponent<MovingObstacle>()) {
                float ahead = glm::dot(at - origin, fwd);
                at += PredictObstacle(*m, std::max(ahead, 0.0f) / speed) -
                      o.GetTransform().Position();
            }
            s.ahead = glm::dot(at - origin, fwd);
            s.lateral = glm::dot(at - origin, right);
            if (s.ahead + s.halfAhead < -0.6f || s.ahead - s.halfAhead > kLookAhead) continue;
            seen.push_back(s);
        }
        return seen;
    }

    float ChooseLateral(World& world, const PlayerController& player) const {
        std::vector<Sighting> seen = Look(world, player);
        const float limit = std::max(player.SideMax, 0.0f);
        const float boxHalf = player.BoxSize * 0.5f;
        const int stack = player.CurrentStackNum;
        float best = player.DesiredLocalPos.x, bestScore = -1e30f;
        for (float c = -limit; c <= limit + 1e-4f; c += 0.25f) {
            float score = -0.05f * std::abs(c - player.DesiredLocalPos.x);
            int boxesAfter = stack;
            for (const Sighting& s : seen) {
                float nearAhead = std::max(s.ahead - s.halfAhead, 0.0f);
                float discount = 1.0f / (1.0f + nearAhead / 8.0f);
                float gap = std::abs(c - s.lateral) - s.halfLateral - boxHalf;
                switch (s.kind) {
                    case Sighting::Pickup:
                        if (gap < -0.3f) {
                            score += s.value * discount;
                            if (s.value >= 3.0f) ++boxesAfter;
                        }
                        break;
                    case Sighting::Wall:
                        if (gap < 0.15f) {
                            bool fatal = boxesAfter <= static_cast<int>(s.value);
                            score -= (fatal ? 1000.0f : 4.0f * s.value) * discount;
                        }
                        break;
                    case Sighting::Lava:
                        if (gap < 0.15f) score -= (stack <= 2 ? 1000.0f : 8.0f) * discount;
                        break;
                }
            }
            if (score > bestScore + 1e-4f) {
                bestScore = score;
                best = c;
            }
        }
        return best;
    }

    float fingerX_ = 0.0f;
};

// Replays an input file: each row goes to the frame whose start is nearest its time (half a
// frame of slack, so times printed from frame starts land on their own frame).
class FileInput : public InputSource {
  public:
    FileInput(std::vector<InputRow> rows, double dt) : rows_(std::move(rows)), dt_(dt) {}
    std::vector<InputRow> Rows(World&, std::uint64_t, double time) override {
        std::vector<InputRow> out;
        while (next_ < rows_.size() && rows_[next_].time < time + dt_ * 0.5)
            out.push_back(rows_[next_++]);
        return out;
    }

  private:
    std::vector<InputRow> rows_;
    double dt_;
    std::size_t next_ = 0;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Run watch
// ---------------------------------------------------------------------------------------------

// Counts what the report needs by comparing the stack before and after every frame. A box that
// leaves the stack inactive went into lava; one that leaves once the climb has begun was spent
// on a finish step; any other was knocked off by a wall.
class RunWatch {
  public:
    explicit RunWatch(World& world) {
        for (SceneObject* o : AllObjects(world))
            if (o->CompareTag("Collectible")) loose_.push_back(o->SelfRef());
    }

    void Before(const PlayerController* player) {
        stack_.clear();
        if (player)
            for (auto& b : player->BoxList) stack_.push_back(b);
    }

    void After(const PlayerController* player) {
        if (!player) return;
        maxStack_ = std::max(maxStack_, player->CurrentStackNum);
        for (auto& before : stack_) {
            bool still = std::any_of(player->BoxList.begin(), player->BoxList.end(),
                                     [&](const Ref<Transform>& b) { return b == before; });
            if (still) continue;
            Transform* box = before.Get();
            if (!box || !box->Object().ActiveInHierarchy())
                ++lava_;
            else if (player->IsClimbing)
                ++finish_;
            else
                ++wall_;
        }
    }

    // The last box ends the run without leaving the stack.
    void End(const PlayerController* player, const std::string& outcome) {
        if (!player || player->BoxList.empty()) return;
        if (outcome == "win") {
            ++finish_;
        } else if (outcome == "death") {
            Transform* last = player->BoxList.back().Get();
            if (!last || !last->Object().ActiveInHierarchy())
                ++lava_;
            else
                ++wall_;
        }
    }

    [[nodiscard]] int Collected() const {
        int n = 0;
        for (auto& o : loose_)
            if (SceneObject* obj = o.Get(); obj && obj->CompareTag("Respawn")) ++n;
        return n;
    }
    [[nodiscard]] int MaxStack() const { return maxStack_; }
    int wall_ = 0, lava_ = 0, finish_ = 0;

  private:
    static std::vector<SceneObject*> AllObjects(World& world) {
        std::vector<SceneObject*> out;
        std::vector<Transform*> stack;
        for (SceneObject* r : world.RootObjects()) stack.push_back(&r->GetTransform());
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            out.push_back(&t->Object());
            for (Transform* c : t->Children()) stack.push_back(c);
        }
        return out;
    }
    std::vector<Ref<SceneObject>> loose_;
    std::vector<Ref<Transform>> stack_;
    int maxStack_ = 0;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Command
// ---------------------------------------------------------------------------------------------

}  // namespace

int RunPlayCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::optional<PlayArgs> parsed = ParseArgs(args, err);
    if (!parsed) return 2;
    PlayArgs& p = *parsed;
    if (p.help) {
        out << kUsage;
        return 0;
    }

    std::unique_ptr<InputSource> source;
    if (p.inputFile) {
        std::string error;
        auto script = InputScript::Load(*p.inputFile, error);
        if (!script) {
            err << "stackrun-sim play: " << error << "\n";
            return 2;
        }
        source = std::make_unique<FileInput>(script->Rows(), p.dt);
    } else if (p.bot == "greedy") {
        source = std::make_unique<GreedyBot>();
    } else {
        source = std::make_unique<CenterBot>();
    }
    std::ofstream record;
    if (p.recordFile) {
        record.open(*p.recordFile, std::ios::trunc);
        if (!record) {
            err << "stackrun-sim play: " << *p.recordFile << ": cannot write the record file\n";
            return 2;
        }
        record << "# time_seconds x_pixels y_pixels down|held|up\n";
    }

    // The report is the output; the engine's info lines would only bury errors on stderr.
    struct QuietInfo {
        QuietInfo() { Log::SetEcho(false, true); }
        ~QuietInfo() { Log::SetEcho(true, true); }
    } quiet;
    World world;
    std::string error;
    if (!p.options.openPrefs) Prefs::OpenInMemory();
    if (!SetupGame(world, p.options, &error)) {
        err << "stackrun-sim play: " << error << "\n";
        return 2;
    }
    Audio::ClearRecorded();
    Vibration::ClearRecorded();
    if (!world.LoadSceneNow(p.scene, &error)) {
        err << "stackrun-sim play: " << error << "\n";
        return 2;
    }
    if (!PlayerController::Instance || !UIManager::Instance) {
        err << "stackrun-sim play: " << p.scene << ": the scene needs a PlayerController and a "
            << "UIManager to be played\n";
        return 2;
    }

    RunWatch watch(world);
    std::string outcome = "timeout";
    std::uint64_t frame = 0;
    PointerPlayback playback;
    const auto maxFrames = static_cast<std::uint64_t>(std::ceil(p.maxSeconds / p.dt));
    for (; frame < maxFrames; ++frame) {
        double time = static_cast<double>(frame) * p.dt;
        std::vector<InputRow> rows = source->Rows(world, frame, time);
        playback.Apply(rows, world.Input());
        for (const auto& row : rows) record << FormatInputRow(row) << "\n";

        watch.Before(PlayerController::Instance.Get());
        world.Frame(static_cast<float>(p.dt));
        watch.After(PlayerController::Instance.Get());

        UIManager* ui = UIManager::Instance.Get();
        if (ui && ui->IsWinPanelOpen) outcome = "win";
        if (ui && ui->IsLosePanelOpen) outcome = "death";
        if (outcome != "timeout") {
            ++frame;
            break;
        }
    }
    PlayerController* player = PlayerController::Instance.Get();
    watch.End(player, outcome);
    UIManager* ui = UIManager::Instance.Get();

    std::map<std::string, int> sounds;
    for (const AudioPlay& play : Audio::Recorded()) ++sounds[play.clip];
    nlohmann::ordered_json report;
    report["outcome"] = outcome;
    report["multiplier"] = outcome == "win" && ui ? ui->WinMultiplier : 0;
    report["run_gems"] = ui ? ui->RoundCollectedGems : 0;
    report["boxes_collected"] = watch.Collected();
    report["boxes_lost"] = {
        {"wall", watch.wall_}, {"lava", watch.lava_}, {"finish", watch.finish_}};
    report["max_stack"] = watch.MaxStack();
    report["seconds"] = std::round(world.Time().time * 1000.0) / 1000.0;
    report["frames"] = frame;
    report["sounds"] = sounds;
    report["vibrations"] = Vibration::RecordedCount();
    out << report.dump() << "\n";
    if (record) record.flush();
    return 0;
}

}  // namespace sr
