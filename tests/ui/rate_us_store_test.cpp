/*
 * Checks that a store page address is built from a host and an application id, and that a
 * malformed value in either gives no address at all instead of a repaired one.
 */
#include "ui/rate_us_store.h"

#include <gtest/gtest.h>

namespace sr {
namespace {

TEST(StoreListingUrl, IsBuiltFromWellFormedSettingsOnly) {
    EXPECT_EQ(StoreListingUrl("store.example", "com.stackrun.game"),
              "https://store.example/store/apps/details?id=com.stackrun.game");
    // Each row spoils one argument only, so the printed host and id point to the rule that broke.
    struct Bad {
        const char* host;
        const char* id;
    } cases[] = {
        {"", "com.a"},
        {"store.example/evil", "com.a"},  // a path smuggled into the host
        {"user@store.example", "com.a"},  // credentials
        {"store..example", "com.a"},
        {"-store.example", "com.a"},
        {"store.example", ""},
        {"store.example", "com.a&id=other"},  // a second query key
        {"store.example", "com.a#frag"},
        {"store.example", "com a"},
    };
    for (const Bad& c : cases)
        EXPECT_EQ(StoreListingUrl(c.host, c.id), std::nullopt) << c.host << " " << c.id;
}

}  // namespace
}  // namespace sr
