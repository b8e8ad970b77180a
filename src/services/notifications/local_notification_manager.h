// Invites the player back while the game is in the background: while the game is in the
// foreground nothing of it is pending; each time it leaves the foreground (or quits) one
// notification per template is scheduled, all anchored on the same time of day (startClock
// plus a random minute, today or tomorrow) and each shifted by its own delay in hours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/scene.h"

namespace sr {

// One notification template; an authored plain record.
struct LocalNotificationData {
    std::string title;
    std::string content;
    std::int32_t delayInHour = 0;  // hours after the anchor; 0 fires at the anchor itself
};

class LocalNotificationManager : public Component {
  public:
    std::string channelName;  // base of the channel's id and display name
    bool isNative = false;    // send titles and texts with their characters in reverse order
    std::vector<LocalNotificationData> localNotifications;
    std::int32_t startClock = 19;          // hour of day, local time, of the anchor
    std::int32_t minuteRange = 30;         // the anchor's minute is drawn from 0..minuteRange
    std::int32_t startDiff_tillClock = 2;  // this close to startClock or past it: tomorrow
    static inline Ref<LocalNotificationManager> instance;  // the first manager created

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    void SetNotification_ScheduleRetuntion();
    void ScheduleLocalNotification_Date(std::string titleString, std::string bodyString,
                                        DateTime targetDate);

    // The anchor for `now` and a drawn minute (exposed for tests).
    [[nodiscard]] DateTime AnchorTime(DateTime now, std::int32_t anchorMinute) const;
    [[nodiscard]] std::string ChannelId() const { return channelName + "_channel"; }
};

// Reads {"title": ..., "content": ..., "delayInHour": ...}.
void ReadValue(const Json& j, LocalNotificationData& out, ReadContext& ctx);

// The text with its characters in reverse order (whole code points, so no character breaks).
[[nodiscard]] std::string ReverseCharacters(const std::string& utf8);

}  // namespace sr
