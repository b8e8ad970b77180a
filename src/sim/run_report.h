// What one headless run comes to: the one-line JSON report of `stackrun-sim play`, and the
// watch that fills it in while the run is played.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene.h"
#include "platform/trace.h"

namespace sr {

class PlayerController;

struct RunReport {
    std::string outcome = "timeout";  // "win", "death" or "timeout"
    int multiplier = 0;               // the finish step reached, on a win
    int runGems = 0;
    int boxesCollected = 0;
    struct Lost {
        int wall = 0, lava = 0, finish = 0;
    } boxesLost;
    int maxStack = 0;
    double seconds = 0.0;  // game time, to the millisecond
    std::uint64_t frames = 0;
    std::map<std::string, int> sounds;  // plays by clip name
    int vibrations = 0;
    std::string cause;   // on a death: what took the last box, "wall" or "lava"
    int gemBalance = 0;  // the wallet's balance as shown at the end
    int gemSaved = 0;    // the saved "Gem" at the end

    // The report line's fields, in their documented order.
    [[nodiscard]] nlohmann::ordered_json ToJson() const;
};

// Counts what the report needs while the run is played. Boxes lost are counted by what the
// game says knocked them off ("box_knocked" events, by the tag of what they hit: lava, a finish
// step, anything else a wall), including the last box, whose knock ends the run.
class RunWatch {
  public:
    explicit RunWatch(World& world);

    void OnEvent(std::string_view kind, const Trace::Fields& fields);
    void AfterFrame(const PlayerController* player);

    // Fills in the boxes collected and lost and the highest stack.
    void Fill(RunReport& report) const;

  private:
    std::vector<Ref<SceneObject>> loose_;
    RunReport::Lost lost_;
    std::string lastKnock_;  // what took the latest box: "wall", "lava" or "finish"
    int maxStack_ = 0;
};

}  // namespace sr
