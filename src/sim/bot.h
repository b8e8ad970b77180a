// What moves the finger in a headless run: a bot that reads the scene like a player reads the
// screen, or recorded input. Each frame the session asks for the pointer rows of that frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input_script.h"
#include "platform/scene.h"

namespace sr {

class BoxCollider;
class Collider;
class MovingObstacle;
class PlayerController;
struct Sighting;

class InputSource {
  public:
    virtual ~InputSource() = default;
    // The rows of the frame that starts at `time` (frame number `frame`).
    virtual std::vector<InputRow> Rows(World& world, std::uint64_t frame, double time) = 0;
};

// Taps the screen once to start the run and never touches it again.
class CenterBot final : public InputSource {
  public:
    std::vector<InputRow> Rows(World& world, std::uint64_t frame, double time) override;
};

// Steers towards loose boxes and gems and away from walls and lava, looking a few seconds ahead
// (moving obstacles where they will be when the player gets there), in pixels of finger travel.
class GreedyBot final : public InputSource {
  public:
    std::vector<InputRow> Rows(World& world, std::uint64_t frame, double time) override;

  private:
    struct Watched {
        Ref<Collider> collider;
        const BoxCollider* box;  // the collider as a box, or nullptr
        Ref<MovingObstacle> moving;
    };
    void Watch(World& world, const PlayerController& player);
    std::vector<Sighting> Look(const PlayerController& player);
    float ChooseLateral(World& world, const PlayerController& player);

    float fingerX_ = 0.0f;
    std::vector<Watched> watched_;  // the scene's pick-ups, walls and lava, in object order
    Ref<PlayerController> watchedFor_;
};

// Replays recorded rows: each goes to the frame whose start is nearest its time (half a frame of
// slack, so times printed from frame starts land on their own frame).
class RecordedInput final : public InputSource {
  public:
    RecordedInput(std::vector<InputRow> rows, double dt);
    std::vector<InputRow> Rows(World& world, std::uint64_t frame, double time) override;

  private:
    std::vector<InputRow> rows_;
    double dt_;
    std::size_t next_ = 0;
};

// The bots by name ("center", "greedy"); nullptr for another name.
[[nodiscard]] const std::vector<std::string>& BotNames();
[[nodiscard]] std::unique_ptr<InputSource> MakeBot(std::string_view name);

}  // namespace sr
