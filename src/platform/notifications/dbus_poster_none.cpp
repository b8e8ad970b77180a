// Posting notifications in a build without D-Bus (the web build: -DSTACKRUN_DBUS=OFF): there is
// no desktop to show them, so nothing is posted and the scheduler carries on as with a desktop
// that has no notification service.
#include <atomic>

#include "platform/log.h"
#include "platform/notifications.h"

namespace sr::notify {

bool PostToDesktop(const Notification& /*notification*/, const Channel& /*channel*/) {
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true))
        Log::Info(">>> Notifications: this build has no notification service; none are shown");
    return false;
}

}  // namespace sr::notify
