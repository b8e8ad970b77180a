// A trigger that turns the player by 90 degrees, once.
#pragma once

#include "platform/scene.h"

namespace sr {

class TurnPoint : public Component {
  public:
    bool IsUsed = false;
    bool IsToRight = false;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace sr
