// A remote-configurable 32-bit integer.
//     { "type": "RemoteInteger", "remoteKey": "CharacterIndex", "defaultValue": 0 }
#pragma once

#include <cstdint>
#include <optional>

#include "services/remote/remote_data_asset.h"

namespace sr {

class RemoteInteger : public RemoteData<std::int32_t> {
  public:
    [[nodiscard]] std::optional<remote::Value> DefaultValue() const override {
        return remote::Value(static_cast<std::int64_t>(defaultValue));
    }
    // The cached integer, or the default while the store has none.
    [[nodiscard]] std::int32_t Value() const override;
    void SetValue(std::int32_t value) override;
    // Stores the low 32 bits of the service's value read as a 64-bit integer.
    bool UpdateRemoteData() override;
};

}  // namespace sr
