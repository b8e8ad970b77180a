// A trigger at the end of the running section: completes the level progress bar.
#pragma once

#include "platform/scene.h"

namespace sr {

class ProgressEnd : public Component {
  public:
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace sr
