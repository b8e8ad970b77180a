// The remote-configuration service over HTTP(S) with libcurl. Fetches run on the service's own
// worker thread, so a slow or silent server never holds up a frame; the timeouts bound how long
// a fetch can take, and the body is cut off as soon as it passes the size limit.
#include <curl/curl.h>

#include <limits>
#include <mutex>

#include "platform/log.h"
#include "platform/remote_config.h"
#include "platform/worker_thread.h"

namespace sr::remote {

ParsedDocument ParseDocument(const std::string& text, std::size_t maxBytes) {
    ParsedDocument doc;
    if (text.size() > maxBytes) {
        doc.error = "the document is larger than " + std::to_string(maxBytes) + " bytes";
        return doc;
    }
    Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) {
        doc.error = "the document is not JSON";
        return doc;
    }
    if (!json.is_object()) {
        doc.error = "the document is not a JSON object of key to value";
        return doc;
    }
    for (auto& [key, value] : json.items()) {
        if (value.is_number_integer() && !value.is_number_unsigned()) {
            doc.values[key] = value.get<std::int64_t>();
        } else if (value.is_number_unsigned()) {
            auto u = value.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                doc.error = "the value of \"" + key + "\" is too large";
                break;
            }
            doc.values[key] = static_cast<std::int64_t>(u);
        } else if (value.is_number_float()) {
            doc.values[key] = value.get<double>();
        } else if (value.is_boolean()) {
            doc.values[key] = value.get<bool>();
        } else if (value.is_string()) {
            doc.values[key] = value.get<std::string>();
        } else {
            doc.error = "the value of \"" + key + "\" is not a number, text or boolean";
            break;
        }
    }
    if (!doc.error.empty()) doc.values.clear();
    return doc;
}

namespace {

// The address without its query, which may carry tokens that have no place in a log.
std::string ForLog(const std::string& url) {
    return url.substr(0, url.find_first_of("?#"));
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

// Fetches the document; the error is empty on success.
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

class HttpRemoteConfig : public RemoteConfigService {
  public:
    explicit HttpRemoteConfig(const RemoteConfigSettings& settings)
        : state_(std::make_shared<State>()) {
        state_->settings = settings;
    }

    std::shared_ptr<Task> CheckAndFixDependenciesAsync() override {
        auto task = std::make_shared<Task>();
        worker_.Post(0.0f, [task] {
            static std::once_flag once;
            static CURLcode init = CURLE_OK;
            std::call_once(once, [] { init = curl_global_init(CURL_GLOBAL_DEFAULT); });
            if (init == CURLE_OK)
                task->Finish({TaskStatus::Completed, std::nullopt});
            else
                task->Finish({TaskStatus::Faulted, std::string(curl_easy_strerror(init))});
        });
        return task;
    }

    void SetAnalyticsCollectionEnabled(bool enabled) override {
        std::lock_guard lock(state_->mutex);
        state_->analytics = enabled;
    }

    void SetDefaults(const std::map<std::string, Value>& defaults) override {
        std::lock_guard lock(state_->mutex);
        state_->defaults = defaults;
    }

    std::shared_ptr<Task> FetchAsync(double cacheExpirationSeconds) override {
        auto task = std::make_shared<Task>();
        worker_.Post(0.0f, [state = state_, task, cacheExpirationSeconds] {
            state->Fetch(*task, cacheExpirationSeconds);
        });
        return task;
    }

    bool ActivateFetched() override {
        std::lock_guard lock(state_->mutex);
        if (!state_->fetched) return false;
        state_->active = std::move(*state_->fetched);
        state_->fetched.reset();
        return true;
    }

    std::optional<Value> GetValue(const std::string& key) const override {
        std::lock_guard lock(state_->mutex);
        if (auto it = state_->active.find(key); it != state_->active.end()) return it->second;
        if (auto it = state_->defaults.find(key); it != state_->defaults.end()) return it->second;
        return std::nullopt;
    }

  private:
    // What the worker shares with the service; the worker never holds the service itself.
    struct State {
        RemoteConfigSettings settings;  // not changed after construction
        std::mutex mutex;               // guards what follows
        bool analytics = false;
        std::map<std::string, Value> defaults;
        std::optional<std::map<std::string, Value>> fetched;
        std::map<std::string, Value> active;
        std::optional<std::chrono::steady_clock::time_point> lastFetch;

        void Fetch(Task& task, double cacheExpirationSeconds) {
            auto now = std::chrono::steady_clock::now();
            {
                std::lock_guard lock(mutex);
                if (lastFetch && cacheExpirationSeconds > 0 &&
                    std::chrono::duration<double>(now - *lastFetch).count() <
                        cacheExpirationSeconds) {
                    task.Finish({TaskStatus::Completed, std::nullopt});
                    return;
                }
            }
            if (settings.url.empty()) {
                task.Finish({TaskStatus::Faulted, "no remote-configuration address is set"});
                return;
            }
            std::string text;
            if (std::string error = Download(settings, text); !error.empty()) {
                // A server that is down or slow is part of life on a phone: the game plays on.
                Log::Info(">>> Remote config: could not fetch " + ForLog(settings.url) + ": " +
                          error);
                task.Finish({TaskStatus::Faulted, error});
                return;
            }
            ParsedDocument doc = ParseDocument(text, static_cast<std::size_t>(settings.maxBytes));
            if (!doc.error.empty()) {
                Log::Error(">>> Remote config: " + ForLog(settings.url) + ": " + doc.error +
                           "; the values stay as they were");
                task.Finish({TaskStatus::Faulted, doc.error});
                return;
            }
            {
                std::lock_guard lock(mutex);
                fetched = std::move(doc.values);
                lastFetch = now;
            }
            task.Finish({TaskStatus::Completed, std::nullopt});
        }
    };

    std::shared_ptr<State> state_;
    WorkerThread worker_;  // last: joined before the state goes
};

}  // namespace

std::shared_ptr<RemoteConfigService> MakeHttpRemoteConfig(const RemoteConfigSettings& settings) {
    return std::make_shared<HttpRemoteConfig>(settings);
}

void RegisterRemoteConfigTypes() {
    TypeRegistry::Get().Register<RemoteConfigSettings>(
        "RemoteConfigSettings", [](TypeBuilder<RemoteConfigSettings>& t) {
            t.FieldFn("url",
                      [](RemoteConfigSettings& s, const Json& j, ReadContext& ctx) {
                          ReadValue(j, s.url, ctx);
                          if (!s.url.empty() && s.url.rfind("https://", 0) != 0 &&
                              s.url.rfind("http://", 0) != 0)
                              ctx.Fail("expected an http:// or https:// address");
                      })
                .FieldFn("connectTimeoutMs",
                         [](RemoteConfigSettings& s, const Json& j, ReadContext& ctx) {
                             ReadValue(j, s.connectTimeoutMs, ctx);
                             if (s.connectTimeoutMs < 1 || s.connectTimeoutMs > 60000)
                                 ctx.Fail("expected 1 to 60000 milliseconds");
                         })
                .FieldFn("timeoutMs",
                         [](RemoteConfigSettings& s, const Json& j, ReadContext& ctx) {
                             ReadValue(j, s.timeoutMs, ctx);
                             if (s.timeoutMs < 1 || s.timeoutMs > 120000)
                                 ctx.Fail("expected 1 to 120000 milliseconds");
                         })
                .FieldFn("maxBytes", [](RemoteConfigSettings& s, const Json& j, ReadContext& ctx) {
                    ReadValue(j, s.maxBytes, ctx);
                    if (s.maxBytes < 2 || s.maxBytes > 4 * 1024 * 1024)
                        ctx.Fail("expected 2 to 4194304 bytes");
                });
        });
}

}  // namespace sr::remote
