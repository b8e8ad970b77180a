// MapSegment: the template draw and the use count of one group.
#include "level/map_segment.h"

#include "platform/random.h"

namespace sr {

std::shared_ptr<Template> MapSegment::GetRandomPlatform() {
    const int index = Random::Range(0, static_cast<int>(Platforms.size()));
    std::shared_ptr<Template> chosen = Platforms[static_cast<std::size_t>(index)];
    Platforms.erase(Platforms.begin() + index);
    return chosen;
}

bool MapSegment::UseTile() {
    if (Platforms.empty()) return false;
    if (!HasLimit) return true;
    --LimitAmount;
    return LimitAmount > 0;
}

namespace {
// Hands `amount` to every group but `giver`, in proportion to its share of what they hold
// together. While the chances add up to 100 that total is 100 minus the giver's chance, the
// divisor as first written; it is summed instead because float rounding soon parts the two, and
// dividing by 100 minus the giver's chance then multiplies the gap at every piece, so the sum
// decays and a long track ends in empty slots (after about 80 pieces). When the others hold
// nothing (a group at 100 with others left) nobody can receive the share: false, nothing moves.
bool HandOver(std::vector<MapSegment>& groups, std::size_t giver, float amount) {
    float others = 0.0f;
    for (std::size_t h = 0; h < groups.size(); ++h)
        if (h != giver) others += groups[h].Chance;
    if (groups.size() > 1 && !(others > 0.0f)) return false;
    for (std::size_t h = 0; h < groups.size(); ++h)
        if (h != giver) groups[h].Chance += amount * (groups[h].Chance / others);
    return true;
}
}  // namespace

std::optional<std::size_t> ChooseSegment(const std::vector<MapSegment>& groups, float r) {
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (r < groups[g].Chance) return g;
        r -= groups[g].Chance;
    }
    return std::nullopt;
}

void ShareChance(std::vector<MapSegment>& groups, std::size_t chosen) {
    MapSegment& group = groups[chosen];
    const float old = group.Chance;
    const float give = old * (1.0f - group.DecreaseMultiplier);
    // A share nobody can take stays with the group, so the chances keep their sum.
    if (HandOver(groups, chosen, give)) group.Chance = old - give;
}

void RetireSegment(std::vector<MapSegment>& groups, std::size_t chosen) {
    // With nobody to take it, the chance leaves with the group.
    HandOver(groups, chosen, groups[chosen].Chance);
    groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(chosen));
}

void ReadValue(const Json& j, MapSegment& out, ReadContext& ctx) {
    ReadRecord(j, ctx, "a map segment",
               {{"Platforms", Into(out.Platforms, ctx)},
                {"Chance", Into(out.Chance, ctx)},
                {"DecreaseMultiplier", Into(out.DecreaseMultiplier, ctx)},
                {"HasLimit", Into(out.HasLimit, ctx)},
                {"LimitAmount", Into(out.LimitAmount, ctx)}});
    // The draw picks among the group's templates; an empty or null one has nothing to place.
    if (out.Platforms.empty()) {
        PathScope scope(ctx, "Platforms");
        ctx.Fail("a map segment needs at least one platform template");
    }
    for (std::size_t i = 0; i < out.Platforms.size(); ++i)
        if (!out.Platforms[i]) {
            PathScope scope(ctx, "Platforms");
            PathScope index(ctx, i);
            ctx.Fail("expected a template path, not null");
        }
    if (!(out.Chance >= 0.0f && out.Chance <= 100.0f)) {
        PathScope scope(ctx, "Chance");
        ctx.Fail("a chance is a percentage from 0 to 100");
    }
}

void ReadValue(const Json& j, Vector2Int& out, ReadContext& ctx) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number_integer() || !j[1].is_number_integer())
        ctx.Fail("expected two integers [x, y]");
    out.x = j[0].get<int>();
    out.y = j[1].get<int>();
}

}  // namespace sr
