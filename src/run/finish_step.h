// One step of the finish staircase. No behaviour: the controller's downward probe at a win
// finds the step's collider and reads Multiplier from it.
#pragma once

#include "platform/scene.h"

namespace sr {

class FinishStep : public Component {
  public:
    int Multiplier = 1;
};

}  // namespace sr
