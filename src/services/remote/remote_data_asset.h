// Remote values: authored data assets, one per remote number, each with the service's key for
// it and a default. A value answers from the preference store, where the last value the service
// delivered is cached under "remote_" + remoteKey.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/content.h"
#include "platform/remote_config.h"

namespace sr {

class RemoteDataAsset : public Asset {
  public:
    static constexpr std::string_view KeyPrefix = "remote_";  // + remoteKey: the cached value

    std::string remoteKey;

    [[nodiscard]] std::string PrefsKey() const;
    // The default as an untyped value, or nothing.
    [[nodiscard]] virtual std::optional<remote::Value> DefaultValue() const = 0;
    // Copies the service's current value into the cache; false (logged) when the service's
    // value cannot be read as this asset's kind, leaving the cache as it was.
    virtual bool UpdateRemoteData() = 0;
};

template <class T>
class RemoteData : public RemoteDataAsset {
  public:
    T defaultValue{};

    [[nodiscard]] std::optional<remote::Value> DefaultValue() const override {
        return remote::Value(defaultValue);
    }
    [[nodiscard]] virtual T Value() const = 0;
    virtual void SetValue(T value) = 0;
};

}  // namespace sr
