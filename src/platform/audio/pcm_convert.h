// Converts a clip's PCM to another rate and channel count, for a device's mixing format.
#pragma once

#include <vector>

#include "platform/audio.h"

namespace sr {

// Linear-interpolation resampling; mono is copied to both sides, stereo folded to mono by
// averaging. Returns interleaved frames at `rate` with `channels` (1 or 2).
[[nodiscard]] std::vector<float> ConvertPcm(const AudioClip& clip, int rate, int channels);

}  // namespace sr
