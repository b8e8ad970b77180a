// The desktop's local notifications: pending ones go out when due from the service's own
// thread, a cancel stops them, and the schedule file mirrors what is pending.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/clock.h"
#include "platform/log.h"
#include "platform/notifications.h"

namespace sr::notify {
namespace {

class DesktopNotificationsTest : public ::testing::Test {
  protected:
    // The folder name holds the process id and the test's name, so tests running in parallel don't
    // share a schedule file. Remains of an earlier run with the same id are removed first.
    void SetUp() override {
        dir = std::filesystem::path(::testing::TempDir()) /
              ("notify_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The posting function runs on the service's thread, so it takes the mutex before touching
    // posted. It also captures the fixture, which therefore has to outlive the service; each test
    // keeps the service in a local variable. Send finds the channel by its id, while the recorded
    // text uses its name.
    std::shared_ptr<NotificationService> Make() {
        auto service =
            MakeDesktopNotifications(dir, [this](const Notification& n, const Channel& c) {
                std::lock_guard lock(mutex);
                posted.push_back(n.title + " on " + c.name);
                return true;
            });
        Channel channel;
        channel.id = "game_channel";
        channel.name = "game Channel";
        service->RegisterChannel(channel);
        return service;
    }
    // The due time is taken from the real clock at the moment of the call, so the delay starts
    // when the notification is built.
    static Notification In(double seconds, const std::string& title) {
        Notification n;
        n.title = title;
        n.fireTime = Clock::Now().AddSeconds(seconds);
        return n;
    }
    // Hands out a copy under the lock, so a test can compare it while the service's thread is
    // still running.
    std::vector<std::string> Posted() {
        std::lock_guard lock(mutex);
        return posted;
    }
    std::filesystem::path File() const { return dir / "notifications.json"; }

    std::filesystem::path dir;
    std::mutex mutex;
    std::vector<std::string> posted;
};

TEST_F(DesktopNotificationsTest, ADueNotificationIsPostedAndLeavesTheScheduleFile) {
    // Puts a leftover schedule in place before the service exists; creating the service must
    // delete it, not load it.
    std::ofstream(File()) << "{\"pending\": [\"from an earlier run\"]}";
    auto service = Make();
    EXPECT_FALSE(std::filesystem::exists(File()));  // an earlier run's schedule is cleared

    service->Send(In(0.05, "soon"), "game_channel");
    service->Send(In(3600, "later"), "game_channel");
    ASSERT_TRUE(std::filesystem::exists(File()));
    // Polls every 5 ms and gives up after 10 seconds, so a normal run ends soon after the 0.05 s
    // delay while a slow machine still has time. The steady clock keeps changes of the system time
    // out of the limit.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Posted().empty() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // An exact match, which also shows that the notification due in an hour hasn't gone out.
    EXPECT_EQ(Posted(), std::vector<std::string>{"soon on game Channel"});
    std::ifstream in(File());
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.find("soon"), std::string::npos);
    EXPECT_NE(text.find("later"), std::string::npos);

    service->CancelAll();
    // With nothing pending the file is removed rather than left with an empty list.
    EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(DesktopNotificationsTest, CancelledNotificationsNeverGoOutAndUnknownChannelsAreErrors) {
    auto service = Make();
    // This one is due at 0.1 s and "kept" at 0.2 s, so if the cancel had no effect it would be
    // posted first and the final comparison would fail.
    service->Send(In(0.1, "cancelled"), "game_channel");
    service->CancelAll();
    service->Send(In(0.2, "kept"), "game_channel");  // scheduled after the cancel: goes out
    LogCapture log;
    // Due at once, so it would be the first post if the unknown channel were accepted; instead it
    // has to log exactly one error.
    service->Send(In(0.0, "nowhere"), "other_channel");
    EXPECT_EQ(log.Errors().size(), 1u);
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Posted().empty() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(Posted(), std::vector<std::string>{"kept on game Channel"});
}

TEST_F(DesktopNotificationsTest, TheScheduleIsKeptBeforeTheDataFolderExists) {
    // SetUp has already made the folder, so it is taken away again to force the service to create
    // it when it writes the schedule.
    std::filesystem::remove_all(dir);  // a first start: nothing has made the folder yet
    auto service = Make();
    LogCapture log;
    // An hour's delay keeps the entry pending for the whole test, so the file can't vanish because
    // the notification went out.
    service->Send(In(3600, "later"), "game_channel");
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_TRUE(std::filesystem::exists(File()));
}

}  // namespace
}  // namespace sr::notify
