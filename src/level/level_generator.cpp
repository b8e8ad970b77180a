// GameManager's generator: a generated track is the safe zone, a run of platform pieces drawn
// from weighted groups with no, one or two checkpoint gates among them, and the finish. Each
// piece goes where the previous one's "snap point" says, facing its way, so the chain can turn.
//
// Choosing is self-correcting: a group that supplies a piece keeps DecreaseMultiplier of its
// chance and hands the rest to the other groups in proportion to their own chances; a group
// that runs out leaves the list and hands over all it had. The order of random draws fixes the
// track for a seed: slot count, divisor, then per platform slot the draw r and, when a group
// was chosen, the template draw.
#include <chrono>
#include <string>

#include "level/game_manager.h"
#include "platform/log.h"
#include "platform/random.h"

namespace sr {

namespace {
constexpr const char* kSnapPointName = "snap point";
}  // namespace

void GameManager::InstantiateSegment(const Template& Segment) {
    // 1.
    Vector3 position{0.0f};
    Quaternion rotation = IdentityRotation();
    if (CurrentSnapPoint) {
        position = CurrentSnapPoint->Position();
        rotation = CurrentSnapPoint->Rotation();
    }
    SceneObject* piece = GetWorld().Instantiate(Segment, position, rotation);
    if (!piece) return;
    Generated.pieces.push_back(Segment.name);
    const Vector3 start = position;
    // 2. and 3.: direct children only; without one the anchor stays where it was.
    for (Transform* child : piece->GetTransform().Children()) {
        if (child->Object().Name() == kSnapPointName) {
            CurrentSnapPoint = child->Object().TransformRef();
            Generated.length += glm::length(CurrentSnapPoint->Position() - start);
            break;
        }
    }
}

void GameManager::GenerateLevel(int seed) {
    const auto began = std::chrono::steady_clock::now();
    Generated = {};
    Generated.seed = seed;
    // 1.
    Random::InitState(seed);
    // 2.
    if (SafeZone) InstantiateSegment(*SafeZone);
    // 3.
    const int slots = Random::Range(MinMaxTileAmount.x, MinMaxTileAmount.y);
    Log::Info(std::to_string(slots));
    // 4. Divisor 1 puts the checkpoint index at the slot count, where it is never reached.
    const int divisor = Random::Range(1, 3);
    int checkpointIndex = slots / divisor;
    Generated.slots = slots;
    Generated.divisor = divisor;
    // 5.
    for (int i = 0; i < slots;) {
        // 5.1. An index of 0 (one slot halved) would double to itself for ever and put the gate
        // at the very start, so it places no checkpoint.
        if (i == checkpointIndex && checkpointIndex > 0) {
            if (CheckPoint) InstantiateSegment(*CheckPoint);
            Generated.checkpointSlots.push_back(i);
            checkpointIndex *= 2;
            continue;
        }
        if (Segments.empty()) {
            ++i;
            continue;
        }
        // 5.2.
        const auto chosen = ChooseSegment(Segments, static_cast<float>(Random::Range(0, 100)));
        if (!chosen) {
            Log::Info("no chance");
            ++Generated.noChance;
            ++i;
            continue;
        }
        MapSegment& group = Segments[*chosen];
        // 5.3.
        InstantiateSegment(*group.GetRandomPlatform());
        // 5.4.
        ShareChance(Segments, *chosen);
        // 5.5. and 5.6.
        if (!group.UseTile()) RetireSegment(Segments, *chosen);
        // 5.7.
        ++i;
    }
    // 6.
    if (FinishLine) InstantiateSegment(*FinishLine);
    Generated.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
}

}  // namespace sr
