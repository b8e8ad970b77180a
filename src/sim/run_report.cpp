/*
 * Gathers a run's figures and writes them as one JSON object. RunWatch lists the loose boxes when
 * it is made, then tallies knocks from events and the stack height after each frame, and Fill
 * copies the totals into the report. The report's outcome has to be set before Fill, which names a
 * cause only for a death.
 */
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
    j["gem_balance"] = gemBalance;
    j["gem_saved"] = gemSaved;
    return j;
}

namespace {

// Walks the hierarchy with an explicit stack instead of recursion; the order of the result carries
// no meaning here.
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

void RunWatch::OnEvent(std::string_view kind, const Trace::Fields& fields) {
    if (kind != "box_knocked") return;
    const std::string tag = fields.value("tag", "");
    if (tag == "Lava")
        ++lost_.lava;
    else if (tag == "Finish")
        ++lost_.finish;
    else
        ++lost_.wall;
    // Overwritten by each knock, so at a death it names what took the last box.
    lastKnock_ = tag == "Lava" ? "lava" : tag == "Finish" ? "finish" : "wall";
}

void RunWatch::AfterFrame(const PlayerController* player) {
    // The peak is sampled once a frame; a missing player leaves it as it was.
    if (player) maxStack_ = std::max(maxStack_, player->CurrentStackNum);
}

void RunWatch::Fill(RunReport& report) const {
    int collected = 0;
    // A box counts as collected when it began as "Collectible" and is tagged "Respawn" now. The
    // reference is resolved again because the object may be gone, and then it is not counted.
    for (auto& o : loose_)
        if (SceneObject* obj = o.Get(); obj && obj->CompareTag("Respawn")) ++collected;
    report.boxesCollected = collected;
    report.boxesLost = lost_;
    report.maxStack = maxStack_;
    if (report.outcome == "death") report.cause = lastKnock_;
}

}  // namespace sr
