// What SetupGame installs for the whole process goes with the world that installed it: the
// remote-configuration and reminder services run threads of their own, and a thread still
// running when `main` returns races the exit handlers that tear down the libraries it uses
// (the headless tool used to die that way now and then, mid-way through libcurl's TLS set-up).
#include <gtest/gtest.h>

#include "game/game_setup.h"
#include "platform/notifications.h"
#include "platform/remote_config.h"
#include "support/scratch_dir.h"

namespace sr::test {
namespace {

TEST(GameSetup, TheServicesItInstallsLeaveWithTheWorld) {
    ScratchDir data("setup");
    std::weak_ptr<remote::RemoteConfigService> remote;
    const notify::NotificationService* reminders = nullptr;
    {
        World world;
        GameOptions options;
        options.dataDir = data.Made();
        options.interactive = true;  // the desktop game's set: reminders too
        std::string error;
        ASSERT_TRUE(SetupGame(world, options, &error)) << error;
        remote = remote::RemoteConfig::Shared();
        reminders = &notify::Notifications::Service();
        // The HTTP service answers its check; the idle one in place otherwise never does.
        auto check = remote::RemoteConfig::Service().CheckAndFixDependenciesAsync();
        for (int i = 0; i < 2000 && check->Status() == remote::TaskStatus::Running; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(check->Status(), remote::TaskStatus::Completed);
    }
    EXPECT_TRUE(remote.expired()) << "the remote-configuration service (and its thread) outlived "
                                     "the world";
    EXPECT_NE(&notify::Notifications::Service(), reminders);
}

}  // namespace
}  // namespace sr::test
