#include "sim/run_report.h"

#include <algorithm>

#include "run/player_controller.h"

namespace sr {

nlohmann::ordered_json RunReport::ToJson() const {
    nlohmann::ordered_json j;
    j["outcome"] = outcome;
    j["multiplier"] = multiplier;
    j["run_gems"] = runGems;
    j["boxes_collected"] = boxesCollected;
    j["boxes_lost"] = {
        {"wall", boxesLost.wall}, {"lava", boxesLost.lava}, {"finish", boxesLost.finish}};
    j["max_stack"] = maxStack;
    j["seconds"] = seconds;
    j["frames"] = frames;
    j["sounds"] = sounds;
    j["vibrations"] = vibrations;
    return j;
}

namespace {

std::vector<SceneObject*> AllObjects(World& world) {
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

}  // namespace

RunWatch::RunWatch(World& world) {
    for (SceneObject* o : AllObjects(world))
        if (o->CompareTag("Collectible")) loose_.push_back(o->SelfRef());
}

void RunWatch::Before(const PlayerController* player) {
    stack_.clear();
    if (player)
        for (auto& b : player->BoxList) stack_.push_back(b);
}

void RunWatch::After(const PlayerController* player) {
    if (!player) return;
    maxStack_ = std::max(maxStack_, player->CurrentStackNum);
    for (auto& before : stack_) {
        bool still = std::any_of(player->BoxList.begin(), player->BoxList.end(),
                                 [&](const Ref<Transform>& b) { return b == before; });
        if (still) continue;
        Transform* box = before.Get();
        if (!box || !box->Object().ActiveInHierarchy())
            ++lost_.lava;
        else if (player->IsClimbing)
            ++lost_.finish;
        else
            ++lost_.wall;
    }
}

void RunWatch::End(const PlayerController* player, const std::string& outcome) {
    if (!player || player->BoxList.empty()) return;
    if (outcome == "win") {
        ++lost_.finish;
    } else if (outcome == "death") {
        Transform* last = player->BoxList.back().Get();
        if (!last || !last->Object().ActiveInHierarchy())
            ++lost_.lava;
        else
            ++lost_.wall;
    }
}

void RunWatch::Fill(RunReport& report) const {
    int collected = 0;
    for (auto& o : loose_)
        if (SceneObject* obj = o.Get(); obj && obj->CompareTag("Respawn")) ++collected;
    report.boxesCollected = collected;
    report.boxesLost = lost_;
    report.maxStack = maxStack_;
}

}  // namespace sr
