// The boot scene's loader: shows the title card for two seconds, then opens the scene of the
// saved level, or the last scene of the build for every level from there on.
#pragma once

#include "platform/scene.h"

namespace sr {

class LoadMenu : public Component {
  public:
    int Startlevel = 1;  // the level written on the first start

    void Start() override;

    void LoadCurrentLevel();
    void ClearPrefs();
};

}  // namespace sr
