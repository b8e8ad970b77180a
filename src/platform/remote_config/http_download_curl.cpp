// The remote-configuration download with libcurl: the timeouts bound how long a fetch can take,
// and the body is cut off as soon as it passes the size limit.
//
// libcurl is loaded when HTTP is first started, not with the program: with the TLS, Kerberos,
// LDAP and SSH libraries it brings, loading it takes longer than the rest of a headless run's
// process start, and most runs never fetch. Only curl.h is needed to build.
#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/dynamic_library.h"
#include "platform/remote_config/http_download.h"

namespace sr::remote {
namespace {

// The entry points used, from the library loaded at run time.
struct CurlApi {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
};

// The process's libcurl: loaded and started once, by StartHttp on the main thread, before any
// download is posted to a worker; `api` does not change after.
struct Curl {
    std::once_flag once;
    std::string error;
    std::atomic<bool> ready{false};
    CurlApi api;
};

Curl& TheCurl() {
    static Curl curl;
    return curl;
}

// Loads libcurl (left loaded until the process ends); empty on success, else why not.
std::string LoadCurl(CurlApi& api) {
    std::string error;
    void* library = OpenLibrary({"libcurl.so.4", "libcurl.so"}, "libcurl", error);
    if (!library) return error;
    if (!FindEntry(library, "curl_global_init", api.globalInit) ||
        !FindEntry(library, "curl_easy_init", api.easyInit) ||
        !FindEntry(library, "curl_easy_cleanup", api.easyCleanup) ||
        !FindEntry(library, "curl_easy_setopt", api.easySetopt) ||
        !FindEntry(library, "curl_easy_perform", api.easyPerform) ||
        !FindEntry(library, "curl_easy_strerror", api.easyStrerror))
        return "the loaded libcurl lacks an entry point this game uses";
    return {};
}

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
    Curl& curl = TheCurl();
    std::call_once(curl.once, [&curl] {
        curl.error = LoadCurl(curl.api);
        if (curl.error.empty())
            if (CURLcode init = curl.api.globalInit(CURL_GLOBAL_DEFAULT); init != CURLE_OK)
                curl.error = curl.api.easyStrerror(init);
        curl.ready = curl.error.empty();
    });
    return curl.error;
}

std::string Download(const RemoteConfigSettings& s, std::string& out) {
    // Never started here: libcurl's global set-up is not safe beside other threads.
    Curl& curl = TheCurl();
    if (!curl.ready) return "HTTP is not started";
    const CurlApi& api = curl.api;
    std::unique_ptr<CURL, decltype(api.easyCleanup)> transfer(api.easyInit(), api.easyCleanup);
    if (!transfer) return "libcurl could not start a transfer";
    Body body;
    body.limit = static_cast<std::size_t>(s.maxBytes);
    CURL* h = transfer.get();
    api.easySetopt(h, CURLOPT_URL, s.url.c_str());
    api.easySetopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    api.easySetopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    api.easySetopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    api.easySetopt(h, CURLOPT_MAXREDIRS, 3L);
    api.easySetopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.connectTimeoutMs));
    api.easySetopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(s.timeoutMs));
    api.easySetopt(h, CURLOPT_NOSIGNAL, 1L);
    api.easySetopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    api.easySetopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    api.easySetopt(h, CURLOPT_FAILONERROR, 1L);
    api.easySetopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.maxBytes));
    api.easySetopt(h, CURLOPT_USERAGENT, "stackrun-remote-config/1");
    api.easySetopt(h, CURLOPT_WRITEFUNCTION, WriteBody);
    api.easySetopt(h, CURLOPT_WRITEDATA, &body);
    CURLcode rc = api.easyPerform(h);
    if (body.tooBig || rc == CURLE_FILESIZE_EXCEEDED)
        return "the document is larger than " + std::to_string(s.maxBytes) + " bytes";
    if (rc != CURLE_OK) return api.easyStrerror(rc);
    out = std::move(body.text);
    return {};
}

}  // namespace sr::remote
