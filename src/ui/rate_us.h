// The rating prompt, in the smallest form the win panel needs: whether this is a level to ask
// for a rating, and the callback the prompt runs when it closes. The prompt's panel, stars and
// store page come with the rating work.
#pragma once

#include <functional>

#include "platform/scene.h"

namespace sr {

class RateUs : public Component {
  public:
    std::function<void()> CloseCallBack;  // run when the prompt closes

    // Shows the prompt and returns true when it is due at this level; false lets the win panel
    // open at once. No prompt is asked for yet.
    bool RateUs_IsRateTime(int currentLevel);
    void SetCallback(std::function<void()> CallBack) { CloseCallBack = std::move(CallBack); }
};

}  // namespace sr
