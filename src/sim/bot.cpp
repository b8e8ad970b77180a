#include "sim/bot.h"

#include <algorithm>
#include <cmath>

#include "platform/physics.h"
#include "run/moving_obstacle.h"
#include "run/player_controller.h"

namespace sr {
namespace {

constexpr float kMaxPixelsPerFrame = 0.04f;  // of the screen width
constexpr float kLookAhead = 24.0f;          // world units

}  // namespace

// Something on the track the greedy bot weighs, in the player's frame: `ahead` along the run,
// `lateral` to the right, with half extents.
struct Sighting {
    enum Kind { Pickup, Wall, Lava } kind;
    float ahead, lateral, halfAhead, halfLateral;
    float value;  // pick-ups: reward; walls: boxes it knocks off
};

namespace {

// Half extent of a world-space box (axes and half sizes) along a direction.
float HalfExtentAlong(const Transform& t, const Vector3& halfSize, const Vector3& dir) {
    Quaternion r = t.Rotation();
    Vector3 s = t.LossyScale();
    return std::abs(glm::dot(r * kRight, dir)) * std::abs(halfSize.x * s.x) +
           std::abs(glm::dot(r * kUp, dir)) * std::abs(halfSize.y * s.y) +
           std::abs(glm::dot(r * kForward, dir)) * std::abs(halfSize.z * s.z);
}

}  // namespace

void GreedyBot::Watch(World& world, const PlayerController& player) {
    watched_.clear();
    watchedFor_ = player.SelfRefAs<PlayerController>();
    for (Collider* c : world.FindObjectsOfType<Collider>(true)) {
        const SceneObject& o = c->Object();
        if (!o.CompareTag("Collectible") && !o.CompareTag("Gem") && !o.CompareTag("Magnet") &&
            !o.CompareTag("Wall") && !o.CompareTag("Lava"))
            continue;
        MovingObstacle* moving = o.GetComponent<MovingObstacle>();
        watched_.push_back({c->SelfRefAs<Collider>(), dynamic_cast<BoxCollider*>(c),
                            moving ? moving->SelfRefAs<MovingObstacle>() : Ref<MovingObstacle>()});
    }
}

std::vector<Sighting> GreedyBot::Look(const PlayerController& player) {
    const Transform& root = player.GetTransform();
    Vector3 origin = root.Position(), fwd = root.Forward(), right = root.Right();
    float speed = std::max(player.CurrentSpeed(), 1.0f);
    std::vector<Sighting> seen;
    // An object's colliders are listed together; the first enabled one stands for it.
    const SceneObject* done = nullptr;
    for (const Watched& w : watched_) {
        Collider* c = w.collider.Get();
        if (!c || c->IsDestroyed()) continue;
        const SceneObject& o = c->Object();
        if (o.IsDestroyed() || !o.ActiveInHierarchy() || !c->Enabled() || done == &o) continue;
        Sighting s{};
        if (o.CompareTag("Collectible")) {
            s = {Sighting::Pickup, 0, 0, 0.5f, 0.5f, 3.0f};
        } else if (o.CompareTag("Gem")) {
            s = {Sighting::Pickup, 0, 0, 0.4f, 0.4f, 1.0f};
        } else if (o.CompareTag("Magnet")) {
            s = {Sighting::Pickup, 0, 0, 0.6f, 0.6f, 2.0f};
        } else if (o.CompareTag("Wall") || o.CompareTag("Lava")) {
            const BoxCollider* box = w.box;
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
        done = &o;
        Vector3 at = o.GetTransform().Position();
        if (c->IsTrigger() || s.kind != Sighting::Pickup)
            at = o.GetTransform().TransformPoint(c->Center());
        if (const MovingObstacle* m = w.moving.Get()) {
            float ahead = glm::dot(at - origin, fwd);
            at += m->PositionAt(std::max(ahead, 0.0f) / speed) - o.GetTransform().Position();
        }
        s.ahead = glm::dot(at - origin, fwd);
        s.lateral = glm::dot(at - origin, right);
        if (s.ahead + s.halfAhead < -0.6f || s.ahead - s.halfAhead > kLookAhead) continue;
        seen.push_back(s);
    }
    return seen;
}

// Plans a path through what lies ahead, as a player looks down the track: the distance ahead
// is cut into slices, each slice offers the lanes the stack can reach from the lane of the
// slice before (it moves sideways only so fast), and a forward pass keeps the best-scoring way
// into every lane of every slice, carrying the stack height along it. Boxes and gems on the
// way add to a path's score; a wall takes its height in boxes and lava a box per slice, which
// ends the path's hope when the stack it carries runs out. The finger heads for the lane the
// best path takes a little way ahead.
float GreedyBot::ChooseLateral(World& world, const PlayerController& player) {
    constexpr float kSlice = 0.5f;  // world units per slice
    constexpr float kLane = 0.25f;  // lane spacing, widened when the range has more lanes
    constexpr int kMaxLanes = 401;  // however wide the steering range
    constexpr int kShift = 2;       // lanes the stack can cross per slice
    constexpr int kSteerSlice = 3;  // the path's lane this far ahead is the target
    constexpr float kFatal = 1000.0f;
    // What the bot watches is gathered once per scene: a new scene brings a new player.
    if (watchedFor_.Get() != &player) Watch(world, player);
    const std::vector<Sighting> seen = Look(player);
    const float boxHalf = player.BoxSize * 0.5f;
    const float limit =
        std::isfinite(player.SideMax) ? std::max(player.SideMax - boxHalf, 0.0f) : 0.0f;
    const float spacing = std::max(kLane, limit / (kMaxLanes / 2));
    const int lanes = std::min(static_cast<int>(std::floor(limit / spacing)) * 2 + 1, kMaxLanes);
    const int slices = static_cast<int>(kLookAhead / kSlice);
    auto laneX = [&](int l) { return static_cast<float>(l - lanes / 2) * spacing; };
    auto discount = [](float ahead) { return 1.0f / (1.0f + std::max(ahead, 0.0f) / 8.0f); };

    struct Cell {
        float score = -1e30f;
        int stack = 0;
        int from = -1;
    };
    std::vector<std::vector<Cell>> cells(static_cast<std::size_t>(slices + 1),
                                         std::vector<Cell>(static_cast<std::size_t>(lanes)));
    const int start = std::clamp(
        static_cast<int>(std::clamp(std::round(player.DesiredLocalPos.x / spacing), -1e6f, 1e6f)) +
            lanes / 2,
        0, lanes - 1);
    cells[0][start] = {0.0f, player.CurrentStackNum, -1};

    for (int s = 0; s < slices; ++s) {
        const float near = s * kSlice, far = near + kSlice;
        for (int l = 0; l < lanes; ++l) {
            // The best way into this lane from the lanes of the slice before.
            Cell best;
            for (int p = std::max(0, l - kShift); p <= std::min(lanes - 1, l + kShift); ++p) {
                const Cell& prev = cells[s][p];
                if (prev.score <= -1e29f) continue;  // unreachable
                const float score = prev.score - 0.02f * std::abs(p - l);
                if (score > best.score) best = {score, prev.stack, p};
            }
            if (best.score <= -1e29f) continue;
            const float x = laneX(l);
            for (const Sighting& t : seen) {
                const float gap = std::abs(x - t.lateral) - t.halfLateral - boxHalf;
                switch (t.kind) {
                    case Sighting::Pickup:
                        // Counted in the slice of its centre, so once per path.
                        if (t.ahead >= near && t.ahead < far && gap < -0.3f) {
                            best.score += t.value * discount(t.ahead);
                            if (t.value >= 3.0f) ++best.stack;
                        }
                        break;
                    case Sighting::Wall: {
                        const float face = t.ahead - t.halfAhead;
                        if (face >= near && face < far && gap < 0.15f) {
                            const int height = static_cast<int>(t.value);
                            if (best.stack <= height) {
                                best.score -= kFatal;
                            } else {
                                best.stack -= height;
                                best.score -= 4.0f * height * discount(face);
                            }
                        }
                        break;
                    }
                    case Sighting::Lava:
                        if (t.ahead + t.halfAhead >= near && t.ahead - t.halfAhead < far &&
                            gap < 0.1f) {
                            if (best.stack <= 1)
                                best.score -= kFatal;
                            else
                                best.score -= 4.0f * discount(near);
                            best.stack -= 1;
                        }
                        break;
                }
            }
            cells[s + 1][l] = best;
        }
    }
    // The best lane at the far end, followed back to the slice the finger aims for.
    int lane = start;
    float bestScore = -1e30f;
    for (int l = 0; l < lanes; ++l)
        if (cells[slices][l].score > bestScore) {
            bestScore = cells[slices][l].score;
            lane = l;
        }
    if (bestScore <= -1e29f) return player.DesiredLocalPos.x;
    for (int s = slices; s > kSteerSlice; --s) lane = cells[s][lane].from;
    return laneX(lane);
}

std::vector<InputRow> CenterBot::Rows(World& world, std::uint64_t frame, double time) {
    const InputState& in = world.Input();
    float x = in.screenWidth * 0.5f, y = in.screenHeight * 0.3f;
    if (frame == 0) return {{time, {x, y}, PointerPhase::Down}};
    if (frame == 1) return {{time, {x, y}, PointerPhase::Up}};
    return {};
}

std::vector<InputRow> GreedyBot::Rows(World& world, std::uint64_t frame, double time) {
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

RecordedInput::RecordedInput(std::vector<InputRow> rows, double dt)
    : rows_(std::move(rows)), dt_(dt) {}

std::vector<InputRow> RecordedInput::Rows(World&, std::uint64_t, double time) {
    std::vector<InputRow> out;
    while (next_ < rows_.size() && rows_[next_].time < time + dt_ * 0.5)
        out.push_back(rows_[next_++]);
    return out;
}

const std::vector<std::string>& BotNames() {
    static const std::vector<std::string> names{"center", "greedy"};
    return names;
}

std::unique_ptr<InputSource> MakeBot(std::string_view name) {
    if (name == "center") return std::make_unique<CenterBot>();
    if (name == "greedy") return std::make_unique<GreedyBot>();
    return nullptr;
}

}  // namespace sr
