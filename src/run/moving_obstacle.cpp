/*
 * Slides an obstacle along a sideways line and foretells its place. Start fixes the two ends from
 * the placed position, Update walks `time` between them and flips Right at an end, and PositionAt
 * replays that walk on copies, changing nothing.
 */
#include "run/moving_obstacle.h"

#include <algorithm>

namespace sr {

void MovingObstacle::Start() {
    // A zero Speed or Length gives no sweep; such an obstacle stands where it was placed.
    Duration = (Speed != 0.0f && Length != 0.0f) ? Length / Speed : 0.0f;
    Vector3 p = GetTransform().Position();
    Vector3 r = GetTransform().Right();
    StartPos = p - r * (Length * 0.5f + Offset);
    EndPos = p + r * (Length * 0.5f - Offset);
    // Begins at the placed point, so the first frame brings no jump: Speed 2, Length 6 and Offset
    // 1 give ends at -4 and 2, Duration 3 and time 2.
    time = Duration > 0.0f ? glm::length(p - StartPos) / Length * Duration : 0.0f;
}

void MovingObstacle::Update() {
    if (!(Duration > 0.0f)) return;
    float d = Right ? 1.0f : -1.0f;
    time = std::clamp(time + d * GetWorld().Time().deltaTime * Speed, 0.0f, Duration);
    float t = time / Duration;
    GetTransform().SetPosition(Lerp(StartPos, EndPos, t));
    // Exact comparison works because the clamp yields exactly 0 or Duration.
    if (t == 1.0f)
        Right = false;
    else if (t == 0.0f)
        Right = true;
}

Vector3 MovingObstacle::PositionAt(float seconds) const {
    if (!(Duration > 0.0f)) return GetTransform().Position();
    float t = time;
    bool right = Right;
    float remaining = seconds * Speed;  // in units of `time`
    for (int guard = 0; guard < 64 && remaining > 0.0f; ++guard) {
        float room = right ? Duration - t : t;
        if (remaining <= room) {
            t += right ? remaining : -remaining;
            remaining = 0.0f;
        } else {
            remaining -= room;
            t = right ? Duration : 0.0f;
            right = !right;
        }
    }
    return Lerp(StartPos, EndPos, t / Duration);
}

}  // namespace sr
