/*
 * Checks a store host and an application identifier and joins them into a listing address. The
 * same two checks run when the settings are read, where a failure is reported on the field, and
 * again when the address is built, where it yields nothing.
 */
#include "ui/rate_us_store.h"

#include <cctype>

namespace sr {

namespace {

bool IsHost(const std::string& host) {
    if (host.empty() || host.size() > 253) return false;
    std::size_t label = 0;
    // Runs one step past the end, so the last label is checked like those followed by a dot.
    for (std::size_t i = 0; i <= host.size(); ++i) {
        if (i == host.size() || host[i] == '.') {
            // label counts the characters since the last dot, so host[i - label] is the label's
            // first and host[i - 1] its last. Testing for 0 first keeps i - 1 in range when the
            // host starts with a dot.
            if (label == 0 || label > 63 || host[i - 1] == '-' || host[i - label] == '-')
                return false;
            label = 0;
            continue;
        }
        // std::isalnum is undefined for negative values, which a plain char may hold.
        auto c = static_cast<unsigned char>(host[i]);
        if (!std::isalnum(c) && c != '-') return false;
        ++label;
    }
    return true;
}

bool IsPackageId(const std::string& id) {
    if (id.empty() || id.size() > 255 || id.front() == '.' || id.back() == '.') return false;
    for (unsigned char c : id)
        if (!std::isalnum(c) && c != '_' && c != '.') return false;
    return true;
}

}  // namespace

std::optional<std::string> StoreListingUrl(const std::string& host, const std::string& packageId) {
    if (!IsHost(host) || !IsPackageId(packageId)) return std::nullopt;
    return "https://" + host + "/store/apps/details?id=" + packageId;
}

void RegisterStoreSettings() {
    TypeRegistry::Get().Register<StoreSettings>("StoreSettings", [](TypeBuilder<StoreSettings>& t) {
        t.FieldFn("host", [](StoreSettings& s, const Json& j, ReadContext& ctx) {
             ReadValue(j, s.host, ctx);
             if (!IsHost(s.host)) ctx.Fail("expected a host name such as store.example");
         }).FieldFn("packageId", [](StoreSettings& s, const Json& j, ReadContext& ctx) {
            ReadValue(j, s.packageId, ctx);
            if (!IsPackageId(s.packageId))
                ctx.Fail("expected a package identifier such as com.example.game");
        });
    });
}

}  // namespace sr
