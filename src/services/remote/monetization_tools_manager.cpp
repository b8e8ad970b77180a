/*
 * Keeps its object across scene loads, makes the manager awakened last the Instance, and
 * initialises GameAnalytics in Start.
 */
#include "services/remote/monetization_tools_manager.h"

#include "platform/analytics.h"

namespace sr {

void MonetizationToolsManager::Awake() {
    GetWorld().DontDestroyOnLoad(Object());
    Instance = SelfRefAs<MonetizationToolsManager>();
}

void MonetizationToolsManager::Start() {
    GameAnalytics::Initialize();
}

}  // namespace sr
