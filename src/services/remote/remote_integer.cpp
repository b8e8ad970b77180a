/*
 * Serves a remote integer from the preference store: UpdateRemoteData writes the service's number
 * there through SetValue, and Value reads it back under the same PrefsKey.
 */
#include "services/remote/remote_integer.h"

#include "platform/log.h"
#include "platform/prefs.h"

namespace sr {

std::string RemoteDataAsset::PrefsKey() const {
    return std::string(KeyPrefix) + remoteKey;
}

std::int32_t RemoteInteger::Value() const {
    const std::string key = PrefsKey();
    return Prefs::HasKey(key) ? Prefs::GetInt(key, defaultValue) : defaultValue;
}

void RemoteInteger::SetValue(std::int32_t value) {
    Prefs::SetInt(PrefsKey(), value);
}

bool RemoteInteger::UpdateRemoteData() {
    Log::Info(">>> RemoteInteger " + remoteKey + ": reading the remote value");
    std::optional<remote::Value> value = remote::RemoteConfig::Service().GetValue(remoteKey);
    std::optional<std::int64_t> number = value ? remote::AsLong(*value) : std::nullopt;
    if (!number) {
        Log::Error(">>> RemoteInteger " + remoteKey + ": the remote value is not an integer");
        return false;
    }
    // The detour through uint32_t keeps the low 32 bits: 4294967301 (2^32 + 5) is stored as 5, and
    // 4294967295 as -1.
    SetValue(static_cast<std::int32_t>(static_cast<std::uint32_t>(*number)));
    return true;
}

}  // namespace sr
