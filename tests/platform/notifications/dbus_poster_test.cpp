// Posting to the desktop over D-Bus, against a session bus of the test's own with a stand-in
// notification service on it.
#include <systemd/sd-bus.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/notifications.h"

namespace sr::notify {
namespace {

// A private session bus: `dbus-daemon --fork` prints its address and process id.
class SessionBus {
  public:
    // The address is read first and the process id second, in the order the daemon prints them. If
    // the program is missing there is no output, both fields keep their empty values and Up() is
    // false. With --fork the daemon stays in the background after the pipe is closed.
    SessionBus() {
        FILE* out = ::popen(
            "dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
        if (!out) return;
        char line[512];
        // fgets keeps the line break, which would otherwise become part of the address put in the
        // environment.
        if (std::fgets(line, sizeof line, out)) address_ = Trim(line);
        if (std::fgets(line, sizeof line, out)) pid_ = std::atoi(line);
        ::pclose(out);
    }
    ~SessionBus() {
        // The check matters: kill with process id 0 would signal the test's own process group.
        if (pid_ > 0) ::kill(pid_, SIGTERM);
    }
    [[nodiscard]] bool Up() const { return !address_.empty() && pid_ > 0; }
    [[nodiscard]] const std::string& Address() const { return address_; }

  private:
    static std::string Trim(std::string s) {
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        return s;
    }
    std::string address_;
    int pid_ = 0;
};

// Claims org.freedesktop.Notifications and keeps what it is sent.
class StandInService {
  public:
    // The connection goes to the bus named in DBUS_SESSION_BUS_ADDRESS, so that must be set first.
    // The object is registered before the name is claimed, so a caller that finds the name also
    // finds the method. A failed step leaves ready_ false and no thread running.
    StandInService() {
        if (sd_bus_open_user(&bus_) < 0) return;
        if (sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/Notifications",
                                     "org.freedesktop.Notifications", kVtable, this) < 0 ||
            sd_bus_request_name(bus_, "org.freedesktop.Notifications", 0) < 0)
            return;
        ready_ = true;
        thread_ = std::thread([this] {
            while (!stop_) {
                // Queued messages are handled until none is left, then the thread sleeps for at
                // most 20,000 microseconds, so a stop request is noticed within about 20 ms.
                while (sd_bus_process(bus_, nullptr) > 0) {
                }
                sd_bus_wait(bus_, 20'000);
            }
        });
    }
    ~StandInService() {
        // The thread has to be stopped and joined before the connection is released, because its
        // loop uses bus_ without a lock.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        sd_bus_flush_close_unref(bus_);
    }
    [[nodiscard]] bool Ready() const { return ready_; }
    // Returns a copy made under the lock, since the bus thread may be appending at the same time.
    [[nodiscard]] std::vector<std::string> Received() {
        std::lock_guard lock(mutex_);
        return received_;
    }

  private:
    static int OnNotify(sd_bus_message* m, void* self, sd_bus_error*) {
        const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
        std::uint32_t replaces = 0;
        // Reads the first five of Notify's eight arguments; the actions, hints and timeout stay
        // unread. The strings belong to the message, so they are copied into received_ before the
        // handler returns.
        int rc = sd_bus_message_read(m, "susss", &app, &replaces, &icon, &summary, &body);
        if (rc < 0) return rc;
        auto* service = static_cast<StandInService*>(self);
        {
            std::lock_guard lock(service->mutex_);
            service->received_.push_back(std::string(app) + "|" + icon + "|" + summary + "|" +
                                         body);
        }
        // The reply follows the storing, so a sender that waits for it can rely on the entry being
        // in Received(). The value 1 is the notification id the signature calls for.
        return sd_bus_reply_method_return(m, "u", 1u);
    }
    // The bus keeps using this table after registration, so it has static storage and outlives
    // each connection.
    static constexpr sd_bus_vtable kVtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", OnNotify, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END};

    sd_bus* bus_ = nullptr;
    bool ready_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> received_;
};

TEST(DbusPoster, ANotificationReachesTheDesktopsNotificationService) {
    // Declared before the service so that it is destroyed after it: the service closes its
    // connection while the daemon is still running.
    SessionBus bus;
    if (!bus.Up()) GTEST_SKIP() << "dbus-daemon is not installed";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
    StandInService service;
    ASSERT_TRUE(service.Ready());

    Notification n;
    n.title = "Your stack is waiting!";
    n.text = "Jump back in.";
    n.smallIcon = "icon_0";
    Channel channel;
    channel.name = "stackrun Channel";
    // Received() is read right after this without waiting, so the call may return only once the
    // service has handled the message.
    EXPECT_TRUE(PostToDesktop(n, channel));
    EXPECT_EQ(
        service.Received(),
        std::vector<std::string>{"stackrun Channel|icon_0|Your stack is waiting!|Jump back in."});
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
}  // namespace sr::notify
