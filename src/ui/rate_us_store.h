// The game's page in the app store, where a high rating sends the player: a secure address on
// the store's host with the path "/store/apps/details" and the query key "id" carrying the
// application's package identifier. Host and identifier are settings,
// content/settings/store.json:
//     { "type": "StoreSettings", "host": "store.example", "packageId": "com.example.game" }
#pragma once

#include <optional>
#include <string>

#include "platform/content.h"

namespace sr {

class StoreSettings : public Asset {
  public:
    std::string host;
    std::string packageId;
};
void RegisterStoreSettings();

// The listing's address, or nothing when the host or the identifier is not well formed (a host
// of dot-separated letters, digits and hyphens; an identifier of letters, digits, '_' and '.').
[[nodiscard]] std::optional<std::string> StoreListingUrl(const std::string& host,
                                                         const std::string& packageId);

}  // namespace sr
