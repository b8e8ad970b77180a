// The flying gem: a pooled icon of the interface that flies along a quadratic Bezier path from a
// point of the screen to the wallet and, on arrival, credits what it carries through a callback.
// Positions are in the interface root's local space (the UI manager's transform).
#pragma once

#include <functional>

#include "platform/animation.h"
#include "platform/scene.h"
#include "services/pool/pooled_behaviour.h"
#include "services/pool/pooled_template.h"

namespace sr {

class Gem_UI : public PooledBehaviour {
  public:
    using Callback = std::function<void(int amount, bool addToRound)>;

    float MoveTime = 0.6f;   // base flight time, seconds
    float _MoveTime = 0.0f;  // this flight: MoveTime plus the extra time given to Create
    AnimationCurve MoveCurve = AnimationCurve::Linear();  // time fraction to path fraction
    Vector3 EndPos{0.0f};
    Vector3 MidPos{0.0f};
    Vector3 StartPos{0.0f};
    Callback CallBack;
    float time = 0.0f;
    int Amount = 0;

    // Takes an icon from the template's pool, under the UI manager's transform, and starts its
    // flight. A flight of no time (MoveTime + Delay at or below 0) arrives in its first frame.
    static void Create(const PooledTemplate<Gem_UI>& Template, const Vector3& StartPos,
                       const Vector3& MidPos, const Vector3& EndPos, int Amount, Callback CallBack,
                       float Delay);
    [[nodiscard]] static Vector3 TriLerp(const Vector3& Start, const Vector3& Mid,
                                         const Vector3& End, float t);

    void Update() override;
};

}  // namespace sr
