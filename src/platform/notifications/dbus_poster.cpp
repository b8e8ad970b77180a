// Posting to the freedesktop notification service, org.freedesktop.Notifications, on the
// user's session bus through sd-bus.
//
// libsystemd is loaded with the first notification, not with the program: it brings six more
// libraries (gcrypt, lzma, zstd, lz4, cap, gpg-error) into every process, and only a game going
// to the background posts anything. Only sd-bus.h is needed to build. Without the library the
// desktop shows no notifications and the scheduler carries on, as without a session bus.
#include <systemd/sd-bus.h>

#include <atomic>
#include <mutex>
#include <string>

#include "platform/dynamic_library.h"
#include "platform/log.h"
#include "platform/notifications.h"

namespace sr::notify {
namespace {

// The entry points used, from the library loaded at run time.
struct SdBusApi {
    decltype(&sd_bus_open_user) openUser = nullptr;
    decltype(&sd_bus_call_method) callMethod = nullptr;
    decltype(&sd_bus_error_free) errorFree = nullptr;
    decltype(&sd_bus_message_unref) messageUnref = nullptr;
    decltype(&sd_bus_flush_close_unref) flushCloseUnref = nullptr;
};

// Loads libsystemd once; empty on success, else why not.
std::string LoadSdBus(SdBusApi& api) {
    std::string error;
    void* library = OpenLibrary({"libsystemd.so.0", "libsystemd.so"}, "libsystemd", error);
    if (!library) return error;
    if (!FindEntry(library, "sd_bus_open_user", api.openUser) ||
        !FindEntry(library, "sd_bus_call_method", api.callMethod) ||
        !FindEntry(library, "sd_bus_error_free", api.errorFree) ||
        !FindEntry(library, "sd_bus_message_unref", api.messageUnref) ||
        !FindEntry(library, "sd_bus_flush_close_unref", api.flushCloseUnref))
        return "the loaded libsystemd lacks an entry point this game uses";
    return {};
}

// The process's sd-bus functions, or null (after one log line) when libsystemd is missing.
const SdBusApi* TheSdBus() {
    static std::once_flag once;
    static SdBusApi api;
    static bool ready = false;
    std::call_once(once, [] {
        std::string error = LoadSdBus(api);
        ready = error.empty();
        if (!ready) Log::Info(">>> Notifications: " + error + "; the desktop shows none");
    });
    return ready ? &api : nullptr;
}

}  // namespace

bool PostToDesktop(const Notification& notification, const Channel& channel) {
    const SdBusApi* api = TheSdBus();
    if (!api) return false;
    static std::atomic<bool> reported{false};
    sd_bus* bus = nullptr;
    if (api->openUser(&bus) < 0) {
        if (!reported.exchange(true))
            Log::Info(">>> Notifications: no session bus; the desktop shows none");
        return false;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
    int rc =
        api->callMethod(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                        "org.freedesktop.Notifications", "Notify", &error, &reply, "susssasa{sv}i",
                        channel.name.c_str(), 0u, notification.smallIcon.c_str(),
                        notification.title.c_str(), notification.text.c_str(), 0, 0, -1);
    if (rc < 0 && !reported.exchange(true))
        Log::Info(std::string(">>> Notifications: the desktop did not take one: ") +
                  (error.message ? error.message : "no notification service"));
    api->errorFree(&error);
    api->messageUnref(reply);
    api->flushCloseUnref(bus);
    return rc >= 0;
}

}  // namespace sr::notify
