// Registers the level flow's components: the game manager with its generator data, and the boot
// loader. (Its execution order, after the UI manager and the controller, is set where the
// folders are wired together, in game/game_types.cpp.)
#include "level/level_types.h"

#include "level/game_manager.h"
#include "level/load_menu.h"
#include "platform/content.h"

namespace sr {

void RegisterLevelTypes() {
    auto& r = TypeRegistry::Get();

    r.Register<GameManager>("GameManager", [](TypeBuilder<GameManager>& t) {
        using G = GameManager;
        t.Field("CubesMat", &G::CubesMat)
            .Field("GroundMat", &G::GroundMat)
            .Field("Skyboxes", &G::Skyboxes)
            .Field("CubesMatetrailPresets", &G::CubesMatetrailPresets)
            .Field("TrailColor", &G::TrailColor)
            .Field("GroundTexture", &G::GroundTexture)
            .Field("LevelGeneration", &G::LevelGeneration)
            .Field("MinMaxTileAmount", &G::MinMaxTileAmount)
            .Field("Segments", &G::Segments)
            .Field("SafeZone", &G::SafeZone)
            .Field("FinishLine", &G::FinishLine)
            .Field("CheckPoint", &G::CheckPoint)
            .Field("CurrentSnapPoint", &G::CurrentSnapPoint)
            .Call("Vibrate", &G::Vibrate)
            .Call("LoadNextLevel", &G::LoadNextLevel)
            .Call("NextGroundColor", &G::NextGroundColor)
            .Call("NextSkyColor", &G::NextSkyColor)
            .Call("ClearPrefs", &G::ClearPrefs);
    });

    r.Register<LoadMenu>("LoadMenu", [](TypeBuilder<LoadMenu>& t) {
        t.Field("Startlevel", &LoadMenu::Startlevel)
            .Call("LoadCurrentLevel", &LoadMenu::LoadCurrentLevel)
            .Call("ClearPrefs", &LoadMenu::ClearPrefs);
    });
}

}  // namespace sr
