#include "sim/bot.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/physics.h"
#include "run/moving_obstacle.h"
#include "run/player_controller.h"

namespace sr {
namespace {

constexpr float kMaxPixelsPerFrame = 0.04f;  // of the screen width
constexpr float kLookAhead = 24.0f;          // world units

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

std::vector<Sighting> Look(World& world, const PlayerController& player) {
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
            at += m->PositionAt(std::max(ahead, 0.0f) / speed) - o.GetTransform().Position();
        }
        s.ahead = glm::dot(at - origin, fwd);
        s.lateral = glm::dot(at - origin, right);
        if (s.ahead + s.halfAhead < -0.6f || s.ahead - s.halfAhead > kLookAhead) continue;
        seen.push_back(s);
    }
    return seen;
}

float ChooseLateral(World& world, const PlayerController& player) {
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

}  // namespace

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
