/*
 * Checks when the manager schedules its local notifications and what it asks of the notification
 * service, which a recorder stands in for. A test loads a one-object scene built from a JSON list
 * of templates, then calls the manager directly or sends the world a pause or quit, and compares
 * the times or recorded calls. The installed service, the test clock and the manager's static
 * instance are global, so the fixture sets or clears them around each test. Tests that compare
 * exact fire times fix the clock before the notifications are scheduled.
 */
#include "services/notifications/local_notification_manager.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/notifications.h"
#include "platform/random.h"
#include "support/game_scene_test.h"

namespace sr::test {
namespace {

// Records what the manager asks of the notification service, in order.
class RecordingNotifications : public notify::NotificationService {
  public:
    bool DeleteChannel(const std::string& id) override {
        calls.push_back("delete " + id);
        return false;  // a first start has no channel to delete
    }
    void RegisterChannel(const notify::Channel& c) override {
        channel = c;
        calls.push_back("register " + c.id);
    }
    void CancelAll() override { calls.push_back("cancel all"); }
    void Send(const notify::Notification& n, const std::string& channelId) override {
        sent.push_back(n);
        // Time and channel go into the text so that one comparison of `calls` checks order, fire
        // time and channel together.
        calls.push_back("send " + n.title + " at " + n.fireTime.ToString() + " on " + channelId);
    }
    std::vector<std::string> calls;
    std::vector<notify::Notification> sent;
    notify::Channel channel;
};

// A moment in March 2026. The result is dereferenced without a check, so the parts must form a
// real date.
DateTime At(int day, int hour, int minute, int second = 0) {
    return *DateTime::FromParts(2026, 3, day, hour, minute, second);
}

class LocalNotificationTest : public GameSceneTest {
  protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        notify::Notifications::Install(service);
        // The first manager keeps `instance`, so it is cleared for this test's own manager to
        // take.
        LocalNotificationManager::instance.Reset();
    }
    // Both settings outlive the fixture; left in place, this recorder and a fixed time would carry
    // over into later tests.
    void TearDown() override {
        notify::Notifications::Install(nullptr);
        Clock::SetNowForTesting(std::nullopt);
    }
    // Returns whatever `instance` holds, which is not always the manager just loaded: a second
    // call gives back the first one unless `instance` is reset in between. `templates` is pasted
    // into the scene as a raw JSON array. The default minuteRange of 0 pins the drawn minute to 0,
    // which makes fire times exact.
    LocalNotificationManager& Manager(const std::string& templates = R"([
        {"title": "a", "content": "first", "delayInHour": 0},
        {"title": "b", "content": "second", "delayInHour": 24}])",
                                      int minuteRange = 0) {
        std::string error;
        EXPECT_TRUE(world.LoadSceneNow(
            WriteScene("notify.json", R"({"type": "Scene", "objects": [{"name": "N", "components": [
                {"type": "LocalNotificationManager", "channelName": "stackrun", "startClock": 19,
                 "minuteRange": )" + std::to_string(minuteRange) +
                                          R"(, "startDiff_tillClock": 2, "localNotifications": )" +
                                          templates + "}]}]}"),
            &error))
            << error;
        world.Frame(kFrame);
        return *LocalNotificationManager::instance;
    }

    std::shared_ptr<RecordingNotifications> service = std::make_shared<RecordingNotifications>();
};

TEST_F(LocalNotificationTest, TheAnchorFallsOnTheClockHourTodayOrTomorrow) {
    LocalNotificationManager& m = Manager();
    // The notes count by clock hour against a startDiff_tillClock of 2: 19 - 16 = 3 at 16:59, but
    // 19 - 17 = 2 at 17:30.
    struct Case {
        DateTime now;
        DateTime anchor;  // with anchor minute 7
    } cases[] = {
        {At(10, 10, 30, 15), At(10, 19, 7, 15)},  // 9 hours left: today, seconds kept
        {At(10, 16, 59), At(10, 19, 7)},          // 3 hours left, more than 2: today
        {At(10, 17, 30), At(11, 19, 7)},          // 2 hours left, not more: tomorrow
        {At(10, 19, 0), At(11, 19, 7)},           // the hour itself: tomorrow
        {At(10, 21, 0), At(11, 19, 7)},           // past it: tomorrow
        {At(31, 23, 59), *DateTime::FromParts(2026, 4, 1, 19, 7)},  // over the month end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now.ToString());
        EXPECT_EQ(m.AnchorTime(c.now, 7), c.anchor);
    }
}

// Since the seconds of `now` are kept, the gap is a whole number of minutes. The tightest sampled
// case is diff 0 at 18:56:59 with anchor minute 0: the anchor is 19:00:59, four minutes ahead.
// With diff 23 today is never chosen, as at most 19 hours are left.
TEST_F(LocalNotificationTest, EveryAnchorLiesAtLeastAMinuteAhead) {
    LocalNotificationManager& m = Manager();
    for (int diff : {0, 2, 23}) {
        m.startDiff_tillClock = diff;
        for (int hour = 0; hour < 24; ++hour)
            for (int minute = 0; minute < 60; minute += 7)
                for (int anchorMinute : {0, 30, 59}) {
                    DateTime now = At(10, hour, minute, 59);
                    EXPECT_GE((m.AnchorTime(now, anchorMinute) - now).TotalMinutes(), 1.0)
                        << now.ToString() << " diff " << diff << " minute " << anchorMinute;
                }
    }
}

TEST_F(LocalNotificationTest, TheSeriesIsScheduledOnLeavingTheForegroundAndCancelledOnReturn) {
    Clock::SetNowForTesting(At(10, 10, 30));
    Manager();
    // The recorder answers false to the delete, and registration must go ahead all the same.
    EXPECT_EQ(service->calls,
              (std::vector<std::string>{"delete stackrun_channel", "register stackrun_channel",
                                        "cancel all"}));
    EXPECT_EQ(service->channel.name, "stackrun Channel");
    EXPECT_EQ(service->channel.description, "Local notifications");
    EXPECT_EQ(service->channel.importance, 3);
    EXPECT_EQ(service->channel.lockScreenVisibility, 0);
    EXPECT_FALSE(service->channel.enableVibration || service->channel.canShowBadge);

    service->calls.clear();
    world.ApplicationPause(true);
    // The cancel has to come first, or it would wipe the new series; it also keeps repeated pauses
    // from stacking up copies. At 10:30 the anchor is 19:00 today, and the delays of 0 and 24
    // hours are added to it.
    EXPECT_EQ(service->calls, (std::vector<std::string>{
                                  "cancel all", "send a at 2026-03-10 19:00:00 on stackrun_channel",
                                  "send b at 2026-03-11 19:00:00 on stackrun_channel"}));
    ASSERT_EQ(service->sent.size(), 2u);
    EXPECT_EQ(service->sent[0].text, "first");
    EXPECT_EQ(service->sent[0].smallIcon, "icon_0");
    EXPECT_EQ(service->sent[0].largeIcon, "icon_1");
    EXPECT_EQ(service->sent[0].repeatIntervalTicks, 0);

    service->calls.clear();
    world.ApplicationPause(false);
    EXPECT_EQ(service->calls, std::vector<std::string>{"cancel all"});
    service->calls.clear();
    world.ApplicationQuit();
    // One cancel and two sends: quitting schedules the series just as pausing does.
    EXPECT_EQ(service->calls.size(), 3u);
    EXPECT_EQ(service->calls.front(), "cancel all");
}

TEST_F(LocalNotificationTest, AnEmptyListStillCancelsAndTheMinuteIsDrawnInRange) {
    Manager("[]");
    service->calls.clear();
    world.ApplicationPause(true);
    EXPECT_EQ(service->calls, std::vector<std::string>{"cancel all"});

    Clock::SetNowForTesting(At(10, 8, 0));
    // Without this reset the next Manager call would return the first manager, whose list is
    // empty, and nothing would be sent.
    LocalNotificationManager::instance.Reset();
    LocalNotificationManager& m =
        Manager(R"([{"title": "a", "content": "", "delayInHour": 0}])", 30);
    // A fixed seed makes the 200 draws the same on every run.
    Random::InitState(4);
    std::set<int> minutes;
    for (int i = 0; i < 200; ++i) {
        service->sent.clear();
        m.SetNotification_ScheduleRetuntion();
        ASSERT_EQ(service->sent.size(), 1u);
        EXPECT_EQ(service->sent[0].fireTime.Hour(), 19);
        minutes.insert(service->sent[0].fireTime.Minute());
    }
    // The set is ordered, so its first and last entries are the smallest and largest minute drawn.
    // Both ends of the range, 0 and 30, must turn up.
    EXPECT_EQ(*minutes.begin(), 0);
    EXPECT_EQ(*minutes.rbegin(), 30);
}

TEST_F(LocalNotificationTest, NativeTextIsSentReversed) {
    Clock::SetNowForTesting(At(10, 10, 30));
    LocalNotificationManager& m =
        Manager(R"([{"title": "abc", "content": "añb €", "delayInHour": 0}])");
    // Set after loading, so the flag has to be read when the notifications are sent.
    m.isNative = true;
    world.ApplicationPause(true);
    ASSERT_EQ(service->sent.size(), 1u);
    EXPECT_EQ(service->sent[0].title, "cba");
    // Reversal goes by character, not by byte: "ñ" and "€" take two and three bytes in UTF-8, and
    // turning those around would leave invalid text.
    EXPECT_EQ(service->sent[0].text, "€ bña");
}

TEST_F(LocalNotificationTest, OnlyTheFirstManagerIsTheInstanceAndBadTemplatesAreContentErrors) {
    LocalNotificationManager& first = Manager();
    Manager();  // a later scene's manager lives on too, but is not the instance
    EXPECT_EQ(LocalNotificationManager::instance.Get(), &first);
    EXPECT_EQ(world.FindObjectsOfType<LocalNotificationManager>().size(), 2u);

    std::string error;
    // A number stands where the title's text belongs, so the load must fail, and the error must
    // give the path to the bad value, with its index in the list.
    EXPECT_FALSE(world.LoadSceneNow(
        WriteScene("bad_notify.json", R"({"type": "Scene", "objects": [{"components": [
            {"type": "LocalNotificationManager", "localNotifications": [{"title": 3}]}]}]})"),
        &error));
    EXPECT_NE(error.find("/localNotifications/0/title"), std::string::npos) << error;
}

}  // namespace
}  // namespace sr::test
