// The remote-configuration download with libcurl: the timeouts bound how long a fetch can take,
// and the body is cut off as soon as it passes the size limit.
#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "platform/remote_config/http_download.h"

namespace sr::remote {
namespace {

struct Body {
    std::string text;
    std::size_t limit = 0;
    bool tooBig = false;
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& body = *static_cast<Body*>(user);
    std::size_t n = size * count;
    // Content-Length can be absent or lie: the limit is checked on what actually arrives.
    if (body.text.size() + n > body.limit) {
        body.tooBig = true;
        return 0;  // aborts the transfer
    }
    body.text.append(data, n);
    return n;
}

}  // namespace

std::string StartHttp() {
    static std::once_flag once;
    static CURLcode init = CURLE_OK;
    std::call_once(once, [] { init = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return init == CURLE_OK ? std::string() : std::string(curl_easy_strerror(init));
}

std::string Download(const RemoteConfigSettings& s, std::string& out) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return "libcurl could not start a transfer";
    Body body;
    body.limit = static_cast<std::size_t>(s.maxBytes);
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, s.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.connectTimeoutMs));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(s.timeoutMs));
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.maxBytes));
    curl_easy_setopt(h, CURLOPT_USERAGENT, "stackrun-remote-config/1");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    CURLcode rc = curl_easy_perform(h);
    if (body.tooBig || rc == CURLE_FILESIZE_EXCEEDED)
        return "the document is larger than " + std::to_string(s.maxBytes) + " bytes";
    if (rc != CURLE_OK) return curl_easy_strerror(rc);
    out = std::move(body.text);
    return {};
}

}  // namespace sr::remote
