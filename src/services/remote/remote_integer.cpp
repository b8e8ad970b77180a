#include "services/remote/remote_integer.h"

#include "platform/prefs.h"

namespace sr {

std::string RemoteInteger::PrefsKey() const {
    return std::string(KeyPrefix) + remoteKey;
}

std::int32_t RemoteInteger::Value() const {
    const std::string key = PrefsKey();
    return Prefs::HasKey(key) ? Prefs::GetInt(key, defaultValue) : defaultValue;
}

void RemoteInteger::SetValue(std::int32_t value) {
    Prefs::SetInt(PrefsKey(), value);
}

}  // namespace sr
