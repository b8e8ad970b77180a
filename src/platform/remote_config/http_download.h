// The HTTP transfer under the remote-configuration service, apart from the service so a build
// without libcurl (the web build: -DSTACKRUN_CURL=OFF) links http_download_none.cpp instead of
// http_download_curl.cpp. Internal to platform/remote_config.
#pragma once

#include <string>

#include "platform/remote_config.h"

namespace sr::remote {

// Starts the HTTP library once per process, on the main thread; empty on success, else why it
// cannot.
[[nodiscard]] std::string StartHttp();

// Fetches `settings.url` into `out`, blocking the calling (worker) thread: connect and total
// timeouts, the size limit enforced while the body arrives, TLS peers and host names verified,
// only http and https. Empty on success, else why not.
[[nodiscard]] std::string Download(const RemoteConfigSettings& settings, std::string& out);

}  // namespace sr::remote
