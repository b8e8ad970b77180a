// Device services on Linux: reachability from the kernel's routing tables, URLs opened with
// xdg-open started through posix_spawnp (argument vector, no shell). In a browser page the
// page itself opens the address in a new tab.
#include "platform/device.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/log.h"

#ifndef __EMSCRIPTEN__
// POSIX leaves this declaration to the program. It is handed to the spawned opener, which thus
// inherits the game's environment.
extern char** environ;
#endif

namespace sr {
namespace {

std::optional<NetworkReachability>& ReachabilityOverride() {
    static std::optional<NetworkReachability> value;
    return value;
}

std::function<bool(const std::string&)>& UrlOpener() {
    static std::function<bool(const std::string&)> opener;
    return opener;
}

std::vector<std::string>& Opened() {
    static std::vector<std::string> urls;
    return urls;
}

// A file that cannot be opened gives an empty string, which the parsers below take as a table
// without routes.
std::string ReadFile(const char* path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

constexpr unsigned kRouteUp = 0x1;       // RTF_UP
constexpr unsigned kRouteGateway = 0x2;  // RTF_GATEWAY

// A route's flags column (hexadecimal); 0, which is never "up", when it cannot be read.
unsigned RouteFlags(const std::string& text) {
    unsigned bits = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), bits, 16);
    // The whole column must be a number: "0003" gives 3, while "00g3" stops early and gives 0.
    return ec == std::errc() && end == text.data() + text.size() ? bits : 0;
}

bool HasIpv4DefaultRoute(const std::string& table) {
    std::istringstream lines(table);
    std::string line;
    std::getline(lines, line);  // header
    while (std::getline(lines, line)) {
        std::istringstream f(line);
        std::string iface, destination, gateway, flags, mask;
        std::string refcnt, use, metric;
        if (!(f >> iface >> destination >> gateway >> flags >> refcnt >> use >> metric >> mask))
            continue;
        const unsigned bits = RouteFlags(flags);
        if (iface == "lo" || !(bits & kRouteUp)) continue;
        if (destination == "00000000" && mask == "00000000") return true;
    }
    return false;
}

// Unlike the IPv4 table, this one is read from its first line, with no header to skip, and its
// columns come in another order.
bool HasIpv6DefaultRoute(const std::string& table) {
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream f(line);
        std::string dest, destLen, src, srcLen, nextHop, metric, refcnt, use, flags, iface;
        if (!(f >> dest >> destLen >> src >> srcLen >> nextHop >> metric >> refcnt >> use >>
              flags >> iface))
            continue;
        const unsigned bits = RouteFlags(flags);
        // Stricter than IPv4, where being up is enough: flags 00000003 (up and gateway) pass,
        // 00000001 does not.
        if (iface == "lo" || !(bits & kRouteUp) || !(bits & kRouteGateway)) continue;
        // The address is 32 hex digits without colons, and the prefix length is hex text too, so
        // both are compared as strings.
        if (destLen == "00" && dest == std::string(32, '0')) return true;
    }
    return false;
}

#ifdef __EMSCRIPTEN__
bool SpawnOpener(const std::string& url) {
    // The address was checked by OpenURL; the new tab gets no handle back to the game's page.
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
    // The result of window.open is not read back, so this reports only that the request was made.
    return true;
}
#else
bool SpawnOpener(const std::string& url) {
    pid_t pid = 0;
    std::string program = "xdg-open";
    // The argument vector needs writable char pointers and a closing null, hence the std::string
    // for the program name.
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        Log::Error("cannot start xdg-open to open " + url);
        return false;
    }
    // xdg-open hands the address to the browser and returns; reap it so no zombie is left.
    int status = 0;
    // Blocks the caller until xdg-open exits. A non-zero exit code or death by a signal then
    // counts as failure.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif

}  // namespace

NetworkReachability ReachabilityFromRoutes(const std::string& ipv4Routes,
                                           const std::string& ipv6Routes) {
    // One default route in either family is enough. The tables are not searched for the kind of
    // link, so a carrier network is reported as local area too.
    if (HasIpv4DefaultRoute(ipv4Routes) || HasIpv6DefaultRoute(ipv6Routes))
        return NetworkReachability::ReachableViaLocalAreaNetwork;
    return NetworkReachability::NotReachable;
}

bool IsOpenableUrl(const std::string& url) {
    std::string rest;
    // rfind with position 0 matches only at the start, so a scheme further inside the text does
    // not count. The match is case-sensitive.
    if (url.rfind("https://", 0) == 0)
        rest = url.substr(8);
    else if (url.rfind("http://", 0) == 0)
        rest = url.substr(7);
    else
        return false;
    if (rest.empty() || rest[0] == '/') return false;
    // Read as unsigned char so that UTF-8 bytes from 0x80 up stay above 0x20; as signed char they
    // would be negative and refused.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

NetworkReachability Device::InternetReachability() {
    // With an override set, the routing tables are not read at all.
    if (ReachabilityOverride()) return *ReachabilityOverride();
    return ReachabilityFromRoutes(ReadFile("/proc/net/route"), ReadFile("/proc/net/ipv6_route"));
}

bool Device::OpenURL(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        Log::Error("OpenURL: refusing '" + url + "': only http and https addresses are opened");
        return false;
    }
    // Recorded before the opener runs, so an address whose opener fails is in the list as well.
    Opened().push_back(url);
    if (UrlOpener()) return UrlOpener()(url);
    return SpawnOpener(url);
}

void Device::SetReachabilityOverride(std::optional<NetworkReachability> reachability) {
    // An empty optional brings back the answer from the routing tables.
    ReachabilityOverride() = reachability;
}

void Device::SetUrlOpener(std::function<bool(const std::string&)> opener) {
    UrlOpener() = std::move(opener);
}

// The reference is to the live list: later OpenURL calls add to it and ClearOpenedUrls empties it.
const std::vector<std::string>& Device::OpenedUrls() {
    return Opened();
}

void Device::ClearOpenedUrls() {
    Opened().clear();
}

}  // namespace sr
