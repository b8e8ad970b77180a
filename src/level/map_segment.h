// One group of interchangeable platform templates for the level generator, with its weight in
// percent and how it gives that weight up as it is used.
//
// The groups belong to the scene's game manager and are mutated while a track is generated:
// templates leave their group when used, chances move between groups, limits count down.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/content.h"

namespace sr {

struct MapSegment {
    std::vector<std::shared_ptr<Template>> Platforms;  // a template leaves the list when used
    float Chance = 0.0f;              // current weight, in percent of a draw in 0..99
    float DecreaseMultiplier = 0.5f;  // share of its chance a group keeps per piece supplied
    bool HasLimit = false;            // whether LimitAmount caps the group
    int LimitAmount = 0;              // pieces the group may still supply while HasLimit is set

    // One template chosen uniformly with the shared generator, removed from the group.
    // The group must hold at least one template.
    std::shared_ptr<Template> GetRandomPlatform();
    // Books one use; false once the group can supply no further pieces.
    bool UseTile();
};

// The generator's steps on the list of groups, in the order a slot uses them.
//
// The group a draw r (0..99) falls in: walking the list, the first whose chance is above r,
// taking each passed group's chance off r. Nothing when the walk passes the last group.
[[nodiscard]] std::optional<std::size_t> ChooseSegment(const std::vector<MapSegment>& groups,
                                                       float r);
// The chosen group keeps DecreaseMultiplier of its chance and hands the rest to the others in
// proportion to their own chances, so the chances keep their sum.
void ShareChance(std::vector<MapSegment>& groups, std::size_t chosen);
// A group that ran out hands all of its chance to the others the same way and leaves the list.
void RetireSegment(std::vector<MapSegment>& groups, std::size_t chosen);

// {"Platforms": ["templates/..."], "Chance": 30, "DecreaseMultiplier": 0.5, "HasLimit": false,
//  "LimitAmount": 0}; a group needs at least one template.
void ReadValue(const Json& j, MapSegment& out, ReadContext& ctx);

// A pair of integers written [x, y], e.g. the range a slot count is drawn from.
struct Vector2Int {
    int x = 0;
    int y = 0;
};
void ReadValue(const Json& j, Vector2Int& out, ReadContext& ctx);

}  // namespace sr
