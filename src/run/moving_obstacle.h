// Moves its object back and forth along a sideways line. The elapsed time is scaled by Speed
// although Duration already divides by it, so one sweep takes Length / Speed² seconds: authored
// obstacles are tuned to that.
#pragma once

#include "platform/scene.h"

namespace sr {

class MovingObstacle : public Component {
  public:
    float Speed = 0.0f;
    float Length = 0.0f;
    float Offset = 0.0f;  // shift of the sweep's centre to the obstacle's left
    bool Right = false;   // heading towards the right end
    Vector3 StartPos{0.0f};
    Vector3 EndPos{0.0f};
    float time = 0.0f;  // position along the sweep, in [0, Duration]
    float Duration = 0.0f;

    void Start() override;
    void Update() override;

    // Where the obstacle will stand `seconds` of game time from now, by the same rule as Update
    // (reversing at the ends). Before Start, or without a sweep, where it stands now.
    [[nodiscard]] Vector3 PositionAt(float seconds) const;
};

}  // namespace sr
