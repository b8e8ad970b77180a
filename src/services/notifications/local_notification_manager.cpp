/*
 * Replaces the pending notifications when the game is paused or quits, and clears them when it
 * starts or resumes. Scheduling draws one anchor time, adds each template's delay and sends the
 * results to the channel that Start registered, so Start has to come first. The templates are read
 * from JSON with their delays checked.
 */
#include "services/notifications/local_notification_manager.h"

#include <algorithm>

#include "platform/notifications.h"
#include "platform/random.h"

namespace sr {

void LocalNotificationManager::Awake() {
    if (!instance) instance = SelfRefAs<LocalNotificationManager>();
    GetWorld().DontDestroyOnLoad(Object());
}

void LocalNotificationManager::Start() {
    notify::NotificationService& service = notify::Notifications::Service();
    service.DeleteChannel(ChannelId());  // a missing channel is fine
    notify::Channel channel;
    channel.id = ChannelId();
    channel.name = channelName + " Channel";
    channel.description = "Local notifications";
    service.RegisterChannel(channel);
    service.CancelAll();
}

void LocalNotificationManager::OnApplicationPause(bool paused) {
    // Cancelling comes first in both directions: on resume it clears what is pending, and on pause
    // it keeps a repeated pause from adding a second set.
    notify::Notifications::Service().CancelAll();
    if (paused) SetNotification_ScheduleRetuntion();
}

void LocalNotificationManager::OnApplicationQuit() {
    notify::Notifications::Service().CancelAll();
    SetNotification_ScheduleRetuntion();
}

// Only whole hours are compared. With startClock 19, a limit of 2 and minute 12, 15:40 leaves 4
// hours: 19:40, then minus 28 minutes, gives 19:12 today. At 17:05 only 2 are left, so 26 are
// added and it falls on tomorrow; at 21:00 the -2 becomes 22, also tomorrow.
DateTime LocalNotificationManager::AnchorTime(DateTime now, std::int32_t anchorMinute) const {
    int hoursLeft = startClock - now.Hour();
    int hoursToAdd = hoursLeft > startDiff_tillClock ? hoursLeft : hoursLeft + 24;
    // Falls on startClock:anchorMinute, keeping the seconds of now.
    return now.AddHours(hoursToAdd).AddMinutes(anchorMinute - now.Minute());
}

void LocalNotificationManager::SetNotification_ScheduleRetuntion() {
    DateTime now = Clock::Now();
    // Drawn once for the whole set, so the templates keep their exact spacing; the + 1 lets
    // minuteRange itself be drawn.
    int anchorMinute = Random::Range(0, minuteRange + 1);
    DateTime anchor = AnchorTime(now, anchorMinute);
    for (const LocalNotificationData& data : localNotifications)
        ScheduleLocalNotification_Date(data.title, data.content, anchor.AddHours(data.delayInHour));
}

void LocalNotificationManager::ScheduleLocalNotification_Date(std::string titleString,
                                                              std::string bodyString,
                                                              DateTime targetDate) {
    if (isNative) {
        titleString = ReverseCharacters(titleString);
        bodyString = ReverseCharacters(bodyString);
    }
    notify::Notification notification;
    notification.title = std::move(titleString);
    notification.text = std::move(bodyString);
    notification.smallIcon = "icon_0";
    notification.fireTime = targetDate;
    notification.largeIcon = "icon_1";
    notify::Notifications::Service().Send(notification, ChannelId());
}

void ReadValue(const Json& j, LocalNotificationData& out, ReadContext& ctx) {
    ReadRecord(j, ctx, "a notification",
               {{"title", Into(out.title, ctx)},
                {"content", Into(out.content, ctx)},
                {"delayInHour", Into(out.delayInHour, ctx)}});
    if (out.delayInHour < 0 || out.delayInHour > 24 * 365)
        ctx.Fail("delayInHour must lie in 0..8760");
}

std::string ReverseCharacters(const std::string& utf8) {
    // Split into characters by their lead bytes, then put them back in reverse order.
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < utf8.size();) {
        // Unsigned, since a negative char would pass the < 0x80 test.
        auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = lead < 0x80    ? 1
                             : lead >= 0xF0 ? 4
                             : lead >= 0xE0 ? 3
                             : lead >= 0xC0 ? 2
                                            : 1;
        // A sequence cut off at the end of the text is kept as a shorter piece, and a stray
        // continuation byte counts as one character, so no byte is lost. For example, 61 C3 A9
        // becomes C3 A9 61.
        length = std::min(length, utf8.size() - i);
        characters.push_back(utf8.substr(i, length));
        i += length;
    }
    std::string out;
    out.reserve(utf8.size());
    for (auto it = characters.rbegin(); it != characters.rend(); ++it) out += *it;
    return out;
}

}  // namespace sr
