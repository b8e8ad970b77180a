// The remote-configuration service over HTTP(S). Fetches run on the service's own worker
// thread, so a slow or silent server never holds up a frame; the transfer itself is
// http_download.h's.
#include <limits>
#include <mutex>

#include "platform/log.h"
#include "platform/remote_config.h"
#include "platform/remote_config/http_download.h"
#include "platform/worker_thread.h"

namespace sr::remote {

// Parses a downloaded JSON object into typed values and serves them through a service whose
// transfers run on a worker thread. A fetch goes from FetchAsync through the worker to
// State::Fetch, which calls Download, then ParseDocument, and stores the result as fetched.
// GetValue does not see that set until ActivateFetched moves it into active, which is searched
// before the defaults. The service and its queued fetches share one State by pointer, with its
// changing fields under a mutex. Parsing is all or nothing: one unusable entry fails the document.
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
        // In nlohmann's library is_number_integer is true for unsigned numbers too, so they are
        // excluded here. The parser stores 5 as unsigned and -5 as signed, which leaves this
        // branch the numbers written with a minus sign.
        if (value.is_number_integer() && !value.is_number_unsigned()) {
            doc.values[key] = value.get<std::int64_t>();
        } else if (value.is_number_unsigned()) {
            auto u = value.get<std::uint64_t>();
            // Whole numbers are kept as signed 64-bit values: 9223372036854775807 passes, while
            // 9223372036854775808 has no such form and fails the document.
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
    // Entries read before the bad one are dropped, so the caller gets either the full set or an
    // error with no values.
    if (!doc.error.empty()) doc.values.clear();
    return doc;
}

namespace {

// The address without its query, which may carry tokens that have no place in a log.
std::string ForLog(const std::string& url) {
    return url.substr(0, url.find_first_of("?#"));
}

class HttpRemoteConfig : public RemoteConfigService {
  public:
    explicit HttpRemoteConfig(const RemoteConfigSettings& settings)
        : state_(std::make_shared<State>()) {
        state_->settings = settings;
    }

    std::shared_ptr<Task> CheckAndFixDependenciesAsync() override {
        auto task = std::make_shared<Task>();
        // The capture is evaluated on the calling thread, so StartHttp has run before Post and the
        // worker gets a copy of its text. Continuations added before the job runs are called on
        // the worker.
        worker_.Post(0.0f, [task, error = StartError()] {
            if (error.empty())
                task->Finish({TaskStatus::Completed, std::nullopt});
            else
                task->Finish({TaskStatus::Faulted, error});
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
        (void)StartError();
        auto task = std::make_shared<Task>();
        worker_.Post(0.0f, [state = state_, task, cacheExpirationSeconds] {
            state->Fetch(*task, cacheExpirationSeconds);
        });
        return task;
    }

    // Publishes the fetched set as a whole, without merging: a key the new document lacks falls
    // back to its default even if the previous set had it. Returns false when nothing was fetched
    // since the last activation.
    bool ActivateFetched() override {
        std::lock_guard lock(state_->mutex);
        if (!state_->fetched) return false;
        state_->active = std::move(*state_->fetched);
        // Moving the map out leaves the optional engaged, so without the reset a second call would
        // replace the active values with a moved-from map.
        state_->fetched.reset();
        return true;
    }

    // Returns a copy made under the lock, so a later activation does not change what the caller
    // holds. An empty result means that neither the active set nor the defaults have the key.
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

        // Every path finishes the task, since its continuations would otherwise wait forever. A
        // failure leaves fetched and lastFetch alone, so an earlier result can still be activated
        // and the next request tries the server again.
        void Fetch(Task& task, double cacheExpirationSeconds) {
            // Taken before the transfer, so the age of the cache counts from the start of the
            // request.
            auto now = std::chrono::steady_clock::now();
            {
                std::lock_guard lock(mutex);
                // Zero or a negative expiration forces a download, as does having no successful
                // fetch yet. With 3600 and a success 600 seconds ago, 600 < 3600 completes the
                // task without a transfer.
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
                // The set and its time change together. This block ends before the Finish below
                // because continuations run inside Finish, and one may call ActivateFetched, which
                // takes the same mutex.
                std::lock_guard lock(mutex);
                fetched = std::move(doc.values);
                lastFetch = now;
            }
            task.Finish({TaskStatus::Completed, std::nullopt});
        }
    };

    // The HTTP library and its TLS library start with the first request, on the thread that
    // makes requests (the main thread), never on the worker: started there, they could still
    // be starting when the program's exit handlers tear them down. A run that never asks
    // never loads them.
    const std::string& StartError() {
        // The first outcome is kept, a failure included, so this service does not try StartHttp
        // again. The flag has no lock, so the callers must stay on one thread.
        if (!started_) {
            startError_ = StartHttp();
            started_ = true;
        }
        return startError_;
    }

    bool started_ = false;
    std::string startError_;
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
                          // rfind from position 0 matches only at the start, and by exact case. An
                          // empty address is accepted here, and a fetch that needs a transfer then
                          // ends as Faulted.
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
