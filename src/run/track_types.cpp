// Registers the track pieces' components.
#include "game/game_types.h"
#include "platform/physics.h"
#include "run/check_point.h"
#include "run/finish_step.h"
#include "run/magnet.h"
#include "run/moving_obstacle.h"
#include "run/progress_end.h"
#include "run/turn_point.h"

namespace sr {

// Covers the track pieces alone, without the controller, box, rig or camera. The names and members
// are the same as those RegisterRunTypes gives for these types, so a field added to a track piece
// belongs in both lists.
void RegisterTrackTypes() {
    auto& registry = TypeRegistry::Get();
    registry.Register<MovingObstacle>("MovingObstacle", [](TypeBuilder<MovingObstacle>& t) {
        // The ends of the sweep and `time` are left out, being derived in Start.
        t.Field("Speed", &MovingObstacle::Speed)
            .Field("Length", &MovingObstacle::Length)
            .Field("Offset", &MovingObstacle::Offset)
            .Field("Right", &MovingObstacle::Right);
    });
    registry.Register<Magnet>("Magnet", [](TypeBuilder<Magnet>& t) {
        // Deactive can be listed as a named call because it takes no argument, unlike Activate.
        t.Field("Duration", &Magnet::Duration)
            .Field("Col", &Magnet::Col)
            .Field("MagnetObj", &Magnet::MagnetObj)
            .Field("PS", &Magnet::PS)
            .Call("Deactive", &Magnet::Deactive);
    });
    registry.Register<TurnPoint>("TurnPoint", [](TypeBuilder<TurnPoint>& t) {
        t.Field("IsToRight", &TurnPoint::IsToRight);
    });
    registry.Register<CheckPoint>("CheckPoint", [](TypeBuilder<CheckPoint>& t) {
        t.Field("Confetti", &CheckPoint::Confetti).Field("AudioEvent", &CheckPoint::AudioEvent);
    });
    // Registered by name alone: it holds no authored data.
    registry.Register<ProgressEnd>("ProgressEnd");
    registry.Register<FinishStep>("FinishStep", [](TypeBuilder<FinishStep>& t) {
        t.Field("Multiplier", &FinishStep::Multiplier);
    });
}

}  // namespace sr
