// Registers the animation types; their behaviour lives in the files beside this one.
#include "platform/animation.h"

namespace sr {

// The strings are the names content uses for types and fields, as in the header's JSON examples,
// so changing one breaks content that uses it.
void RegisterAnimationTypes() {
    auto& r = TypeRegistry::Get();
    r.Register<AnimationClip>("AnimationClip", [](TypeBuilder<AnimationClip>& t) {
        t.Field("length", &AnimationClip::length)
            .Field("loop", &AnimationClip::loop)
            .Field("curves", &AnimationClip::curves)
            .Field("events", &AnimationClip::events);
    });
    // The current clip, its time and the last played name are run-time state and aren't registered
    // as fields.
    r.Register<Animation>("Animation", [](TypeBuilder<Animation>& t) {
        t.Field("clips", &Animation::clips)
            .Field("playAutomatically", &Animation::playAutomatically);
    });
    r.Register<Animator>("Animator", [](TypeBuilder<Animator>& t) {
        t.Field("entry", &Animator::entry)
            .Field("states", &Animator::states)
            .Field("transitions", &Animator::transitions)
            .Field("speed", &Animator::speed);
    });
}

}  // namespace sr
