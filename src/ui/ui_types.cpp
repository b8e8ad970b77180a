// Registers the interface's components.
#include "ui/ui_types.h"

#include "ui/rate_us_store.h"
#include "ui/ui_manager.h"

namespace sr {

void RegisterUITypes() {
    auto& r = TypeRegistry::Get();
    r.Register<UIManager>("UIManager", [](TypeBuilder<UIManager>& t) {
        t.Field("StartMenu", &UIManager::StartMenu)
            .Field("GameMenu", &UIManager::GameMenu)
            .Field("LosePanel", &UIManager::LosePanel)
            .Field("LevelBar", &UIManager::LevelBar)
            .Field("CharacterMeshes", &UIManager::CharacterMeshes)
            .Call("OnScreenTouch", &UIManager::OnScreenTouch)
            .Call("FinishProgressBar", &UIManager::FinishProgressBar)
            .Call("_OpenWinPanel", &UIManager::_OpenWinPanel)
            .Call("OpenLosePanel", &UIManager::OpenLosePanel)
            .Call("RestartScene", &UIManager::RestartScene)
            .Call("LoadNextLevel", &UIManager::LoadNextLevel);
    });
    RegisterStoreSettings();
}

}  // namespace sr
