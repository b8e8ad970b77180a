// Device services: the internet reachability the operating system reports and opening a web
// address in the user's browser or store application.
//
// Reachability is read from the system's routing tables (a default route on an interface that
// is up), never by sending traffic anywhere. Opening an address accepts only http and https and
// starts the desktop's opener directly, without a shell, so the address cannot become a command.
// Tests replace both with doubles.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sr {

enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork,
};

class Device {
  public:
    [[nodiscard]] static NetworkReachability InternetReachability();
    // Opens the address; false (with a logged error) for anything but an http(s) address or
    // when no opener could be started.
    static bool OpenURL(const std::string& url);

    // --- test doubles
    static void SetReachabilityOverride(std::optional<NetworkReachability> reachability);
    // Replaces the opener (empty restores the desktop's); every accepted address is recorded.
    static void SetUrlOpener(std::function<bool(const std::string& url)> opener);
    [[nodiscard]] static const std::vector<std::string>& OpenedUrls();
    static void ClearOpenedUrls();
};

// What the routing tables say, given their text (/proc/net/route and /proc/net/ipv6_route);
// exposed for tests.
[[nodiscard]] NetworkReachability ReachabilityFromRoutes(const std::string& ipv4Routes,
                                                         const std::string& ipv6Routes);
// Whether the address is one OpenURL accepts: http:// or https:// with a host and no control
// characters or spaces.
[[nodiscard]] bool IsOpenableUrl(const std::string& url);

}  // namespace sr
