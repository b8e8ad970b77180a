#include "ui/rate_us.h"

namespace sr {

bool RateUs::RateUs_IsRateTime(int /*currentLevel*/) {
    Object().SetActive(false);
    return false;
}

}  // namespace sr
