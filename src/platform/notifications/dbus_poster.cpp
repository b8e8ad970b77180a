// Posting to the freedesktop notification service, org.freedesktop.Notifications, on the
// user's session bus through sd-bus.
#include <systemd/sd-bus.h>

#include <atomic>

#include "platform/log.h"
#include "platform/notifications.h"

namespace sr::notify {

// Opens a bus connection for each notification, makes one blocking Notify call and closes the
// connection again. The result tells whether the call succeeded.
bool PostToDesktop(const Notification& notification, const Channel& channel) {
    // Shared by both failure paths, so whichever comes first uses up the single log line.
    static std::atomic<bool> reported{false};
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) {
        if (!reported.exchange(true))
            Log::Info(">>> Notifications: no session bus; the desktop shows none");
        return false;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    // In the call below, the two zeros are the element counts of the empty actions and hints
    // arrays.
    sd_bus_message* reply = nullptr;
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
    int rc = sd_bus_call_method(bus, "org.freedesktop.Notifications",
                                "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                "Notify", &error, &reply, "susssasa{sv}i", channel.name.c_str(), 0u,
                                notification.smallIcon.c_str(), notification.title.c_str(),
                                notification.text.c_str(), 0, 0, -1);
    // Testing rc first keeps a success from setting the flag.
    if (rc < 0 && !reported.exchange(true))
        Log::Info(std::string(">>> Notifications: the desktop did not take one: ") +
                  (error.message ? error.message : "no notification service"));
    // The message is read above because this frees it; both cleanup calls accept an unset error or
    // reply.
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_flush_close_unref(bus);
    return rc >= 0;
}

}  // namespace sr::notify
