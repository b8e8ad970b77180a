// What one headless run comes to: the one-line JSON report of `stackrun-sim play`, and the
// watch that fills it in while the run is played.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/scene.h"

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

    // The report line's fields, in their documented order.
    [[nodiscard]] nlohmann::ordered_json ToJson() const;
};

// Counts what the report needs by comparing the stack before and after every frame. A box that
// leaves the stack inactive went into lava; one that leaves once the climb has begun was spent
// on a finish step; any other was knocked off by a wall.
class RunWatch {
  public:
    explicit RunWatch(World& world);

    void Before(const PlayerController* player);
    void After(const PlayerController* player);
    // The last box ends the run without leaving the stack.
    void End(const PlayerController* player, const std::string& outcome);

    // Fills in the boxes collected and lost and the highest stack.
    void Fill(RunReport& report) const;

  private:
    std::vector<Ref<SceneObject>> loose_;
    std::vector<Ref<Transform>> stack_;
    RunReport::Lost lost_;
    int maxStack_ = 0;
};

}  // namespace sr
