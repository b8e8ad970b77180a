/*
 * Keeps one process-wide atomic flag, so repeated or concurrent initialisation logs the start only
 * once until a reset.
 */
#include "platform/analytics.h"

#include <atomic>

#include "platform/log.h"

namespace sr {

namespace {
std::atomic<bool> started{false};
}

void GameAnalytics::Initialize() {
    if (!started.exchange(true)) Log::Info(">>> Analytics started");
}

bool GameAnalytics::Initialized() {
    return started.load();
}

void GameAnalytics::ResetForTesting() {
    started.store(false);
}

}  // namespace sr
