// The load state of the primary network's rewarded ad. Set from the network's thread, read on
// the main thread: it is kept in a single atomic word.
#pragma once

#include <cstdint>

namespace sr {

enum class AdsState : std::int32_t {
    None = 0,     // nothing loaded, no load under way: the next scheduler tick loads
    Loading = 1,  // a load request is out
    Ready = 2,    // loaded, can be shown
};

}  // namespace sr
