// A remote-configurable integer: an authored data asset with the service's key for it and a
// default. Its value is the one last delivered by the remote service, cached in the preference
// store under "remote_" + remoteKey, or the default until one has been delivered.
//     { "type": "RemoteInteger", "remoteKey": "character_index", "defaultValue": 0 }
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/content.h"

namespace sr {

class RemoteInteger : public Asset {
  public:
    static constexpr std::string_view KeyPrefix = "remote_";  // + remoteKey: the cached value

    std::string remoteKey;
    std::int32_t defaultValue = 0;

    [[nodiscard]] std::string PrefsKey() const;
    [[nodiscard]] std::int32_t Value() const;
    void SetValue(std::int32_t value);
};

}  // namespace sr
