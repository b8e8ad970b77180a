// Device services: reachability read from routing tables, and which addresses may be opened.
#include "platform/device.h"

#include <gtest/gtest.h>

namespace sr {
namespace {

// Column headings in the form of Linux's IPv4 route table. This line has to be passed over without
// being taken for a route.
constexpr const char* kIpv4Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(DeviceTest, ReachabilityIsADefaultRouteOnAnInterfaceThatIsUp) {
    // In the IPv6 table a default route is an all-zero destination with prefix length 00. There is
    // no heading line, the flags are the second field from the end and the interface name comes
    // last.
    const std::string v6Default =
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "fe800000000000000000000000000001 00000400 00000001 00000000 00000003 wlan0\n";
    struct Case {
        std::string v4, v6;
        NetworkReachability expected;
    };
    // The flags column decides between up and down: its lowest bit means up, so 0003 and 0001
    // count as up while 0002 doesn't. A default route needs both destination and mask at zero,
    // which the row with mask 00FFFFFF lacks. Unreadable text in either table yields NotReachable
    // rather than an error.
    const Case cases[] = {
        {std::string(kIpv4Header) +
             "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
         "", NetworkReachability::ReachableViaLocalAreaNetwork},
        // Only the local network, no default route.
        {std::string(kIpv4Header) +
             "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n",
         "", NetworkReachability::NotReachable},
        // A default route on an interface that is down, or through loopback.
        {std::string(kIpv4Header) +
             "eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n" +
             "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n",
         "", NetworkReachability::NotReachable},
        {kIpv4Header, v6Default, NetworkReachability::ReachableViaLocalAreaNetwork},
        {"", "", NetworkReachability::NotReachable},
        {"garbage\nmore garbage\n", "also garbage", NetworkReachability::NotReachable},
    };
    for (const Case& c : cases) EXPECT_EQ(ReachabilityFromRoutes(c.v4, c.v6), c.expected) << c.v4;
}

TEST(DeviceTest, OnlyWebAddressesAreOpenedAndTheyReachTheOpener) {
    for (const char* good : {"https://play.example.org/store/apps/details?id=com.example.game",
                             "http://localhost:8080/x"})
        EXPECT_TRUE(IsOpenableUrl(good)) << good;
    // The scheme must stand at the very start and be http or https, a host must follow it, and no
    // space or line break may occur later in the address.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://", "https:///x",
                            "https://host/a b", "https://host/\n--help", "-https://x", ""})
        EXPECT_FALSE(IsOpenableUrl(bad)) << bad;

    std::vector<std::string> opened;
    // The opener captures a local vector by reference while Device keeps it in static state, so it
    // has to be replaced before this test returns.
    Device::SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // The record of opened addresses outlives a single test, so it is emptied before being
    // compared.
    Device::ClearOpenedUrls();
    EXPECT_TRUE(Device::OpenURL("https://example.org/a?id=1"));
    EXPECT_FALSE(Device::OpenURL("--version"));
    // The refused address reached neither the opener nor, as the next line checks, Device's own
    // record.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/a?id=1"}));
    EXPECT_EQ(Device::OpenedUrls(), opened);
    Device::SetUrlOpener({});

    Device::SetReachabilityOverride(NetworkReachability::NotReachable);
    EXPECT_EQ(Device::InternetReachability(), NetworkReachability::NotReachable);
    // Passing nullopt lifts the override, so later tests aren't left with a forced answer.
    Device::SetReachabilityOverride(std::nullopt);
}

}  // namespace
}  // namespace sr
