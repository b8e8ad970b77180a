// The remote-configuration download in a build without libcurl (the web build): there is no
// HTTP client, so the service's fetches fail at once and the game plays on its defaults.
#include "platform/remote_config/http_download.h"

namespace sr::remote {

std::string StartHttp() {
    return "this build has no HTTP client (built without libcurl)";
}

std::string Download(const RemoteConfigSettings& /*settings*/, std::string& /*out*/) {
    return StartHttp();
}

}  // namespace sr::remote
