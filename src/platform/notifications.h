// Local notifications: a channel the game registers, notifications sent for a time of day,
// and cancelling every pending one.
//
// [SECTION] Records  - channel and notification as the game fills them in
// [SECTION] Service  - the operations the game calls, and the installed service
// [SECTION] Desktop  - our desktop service: due notifications go to the desktop's notification
//                      service over D-Bus while the game runs in the background
//
// Until the game installs a service, the idle one is in place and nothing is ever shown.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace sr::notify {

// ---------------------------------------------------------------------------------------------
// [SECTION] Records
// ---------------------------------------------------------------------------------------------

struct Channel {
    static constexpr int kImportanceDefault = 3;
    static constexpr int kVisibilityPrivate = 0;

    std::string id;
    std::string name;
    std::string description;
    int importance = kImportanceDefault;
    bool canBypassDnd = false;
    bool canShowBadge = false;
    bool enableLights = false;
    bool enableVibration = false;
    std::vector<std::int64_t> vibrationPattern;
    int lockScreenVisibility = kVisibilityPrivate;
};

// Every field the game does not set stays at its zero value.
struct Notification {
    std::string title;
    std::string text;
    std::string smallIcon;
    DateTime fireTime;  // local time
    std::string largeIcon;
    std::int64_t repeatIntervalTicks = 0;
    std::string group;
    int number = 0;
    bool shouldAutoCancel = false;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Service
// ---------------------------------------------------------------------------------------------

class NotificationService {
  public:
    virtual ~NotificationService() = default;
    // False when there was no such channel (or it could not be deleted).
    virtual bool DeleteChannel(const std::string& channelId) = 0;
    virtual void RegisterChannel(const Channel& channel) = 0;
    virtual void CancelAll() = 0;
    virtual void Send(const Notification& notification, const std::string& channelId) = 0;
};

// The installed service (an engine singleton); main thread.
class Notifications {
  public:
    [[nodiscard]] static NotificationService& Service();
    static void Install(std::shared_ptr<NotificationService> service);  // null: the idle one
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Desktop
// ---------------------------------------------------------------------------------------------

// How a due notification reaches the desktop; runs on the service's own thread.
using Poster = std::function<bool(const Notification& notification, const Channel& channel)>;

// Posts to org.freedesktop.Notifications on the session bus; false (logged once) without one.
[[nodiscard]] bool PostToDesktop(const Notification& notification, const Channel& channel);

// The schedule lives in `dataDir`/notifications.json while notifications are pending; the
// file of an earlier run is cleared when the service starts. Each pending notification waits
// on the service's thread until its time, then goes to `poster`.
[[nodiscard]] std::shared_ptr<NotificationService> MakeDesktopNotifications(
    const std::filesystem::path& dataDir, Poster poster = PostToDesktop);

}  // namespace sr::notify
