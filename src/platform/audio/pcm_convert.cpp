// ConvertPcm: linear resampler and channel mapper. Our clips are short and already band-limited
// (the synthesiser writes at 22050 Hz or more), so linear interpolation is plenty.
#include "platform/audio/pcm_convert.h"

#include <cmath>

namespace sr {
namespace {

// Sample of source frame `frame` for output channel `c`.
float SourceSample(const std::vector<float>& s, int srcChannels, std::size_t frame, int c,
                   int outChannels) {
    if (srcChannels == outChannels) return s[frame * srcChannels + c];
    if (srcChannels == 1) return s[frame];
    return 0.5f * (s[frame * 2] + s[frame * 2 + 1]);
}

}  // namespace

std::vector<float> ConvertPcm(const AudioClip& clip, int rate, int channels) {
    const std::vector<float>& src = clip.Samples();
    const int srcChannels = clip.Channels();
    const std::size_t srcFrames = clip.FrameCount();
    if (srcFrames == 0 || rate <= 0 || channels < 1 || channels > 2 || srcChannels < 1 ||
        srcChannels > 2 || clip.SampleRate() <= 0)
        return {};

    const double step = double(clip.SampleRate()) / rate;
    const auto outFrames = std::size_t(std::ceil(double(srcFrames) / step));
    std::vector<float> out;
    out.reserve(outFrames * channels);
    for (std::size_t i = 0; i < outFrames; ++i) {
        double pos = double(i) * step;
        auto f0 = std::size_t(pos);
        if (f0 >= srcFrames) f0 = srcFrames - 1;
        std::size_t f1 = f0 + 1 < srcFrames ? f0 + 1 : f0;
        auto t = float(pos - double(f0));
        for (int c = 0; c < channels; ++c) {
            float a = SourceSample(src, srcChannels, f0, c, channels);
            float b = SourceSample(src, srcChannels, f1, c, channels);
            out.push_back(a + (b - a) * t);
        }
    }
    return out;
}

}  // namespace sr
