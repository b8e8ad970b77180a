// LoadMenu: the two-second boot and the saved level's scene.
#include "level/load_menu.h"

#include "level/game_manager.h"
#include "platform/prefs.h"

namespace sr {

namespace {
constexpr float kBootSeconds = 2.0f;
}

void LoadMenu::Start() {
    Invoke("LoadCurrentLevel", kBootSeconds);
}

void LoadMenu::LoadCurrentLevel() {
    Startlevel = 1;
    if (!Prefs::HasKey(GameManager::CurrentLevelKey))
        Prefs::SetInt(GameManager::CurrentLevelKey, Startlevel);
    int level = Prefs::GetInt(GameManager::CurrentLevelKey, Startlevel);
    World& world = GetWorld();
    if (level >= world.SceneCount()) level = world.SceneCount() - 1;
    // A damaged saved level below 1 would reopen the boot scene for ever; it plays level 1.
    if (level < 1) level = 1;
    world.LoadScene(level);
}

void LoadMenu::ClearPrefs() {
    Prefs::DeleteAll();
}

}  // namespace sr
