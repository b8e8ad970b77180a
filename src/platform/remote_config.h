// The remote-configuration service: defaults registered by the game, a fetch of the remote
// document, activation of what was fetched, and values read by key.
//
// [SECTION] Tasks    - asynchronous results whose continuations run on the service's thread
// [SECTION] Service  - the operations the game calls
// [SECTION] Http     - our service over HTTP(S): a JSON document at a URL from content settings
//
// Until the game installs a service, the idle one is in place: its tasks never complete.
//
// The document the HTTP service fetches is one JSON object of key to value:
//     { "CharacterIndex": 1 }
// Values are numbers, strings or booleans. Nothing in it is trusted: a document that is not
// JSON, not an object, bigger than the size limit, or holds a value of another kind fails the
// fetch as a whole, so nothing of it is activated.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/content.h"

namespace sr::remote {

// ---------------------------------------------------------------------------------------------
// [SECTION] Tasks
// ---------------------------------------------------------------------------------------------

enum class TaskStatus { Running, Completed, Faulted, Canceled };

// A finished task as its continuation sees it.
struct TaskResult {
    TaskStatus status = TaskStatus::Running;
    std::optional<std::string> exception;  // set when the task failed
    [[nodiscard]] bool IsCompleted() const { return status == TaskStatus::Completed; }
};

// The shared end of an asynchronous operation. Thread-safe.
class Task {
  public:
    using Continuation = std::function<void(const TaskResult&)>;

    // The continuation runs once, on the thread that completes the task, or at once on the
    // calling thread if the task has already finished.
    void ContinueWith(Continuation continuation);
    // Called by the service when the work ends.
    void Finish(TaskResult result);
    [[nodiscard]] TaskStatus Status() const;

  private:
    mutable std::mutex mutex_;
    TaskResult result_;
    std::vector<Continuation> continuations_;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Service
// ---------------------------------------------------------------------------------------------

// One configuration value, untyped.
using Value = std::variant<std::int64_t, double, bool, std::string>;

// A value as a whole number: integers as they are, whole doubles, booleans as 1 or 0, and text
// that holds exactly an integer; nothing otherwise.
[[nodiscard]] std::optional<std::int64_t> AsLong(const Value& value);

class RemoteConfigService {
  public:
    virtual ~RemoteConfigService() = default;
    // Checks (and would fix) what the service needs; completes on the service's thread.
    virtual std::shared_ptr<Task> CheckAndFixDependenciesAsync() = 0;
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual void SetDefaults(const std::map<std::string, Value>& defaults) = 0;
    // Fetches the remote values unless the last fetch is younger than `cacheExpirationSeconds`.
    virtual std::shared_ptr<Task> FetchAsync(double cacheExpirationSeconds) = 0;
    // Makes the last fetched values the current ones; false when there was nothing new.
    virtual bool ActivateFetched() = 0;
    // The current value under `key`: the activated remote one, else the registered default.
    [[nodiscard]] virtual std::optional<Value> GetValue(const std::string& key) const = 0;
};

// The process's installed service (an engine singleton). Thread-safe to read; install on the
// main thread before the services start.
class RemoteConfig {
  public:
    [[nodiscard]] static RemoteConfigService& Service();
    [[nodiscard]] static std::shared_ptr<RemoteConfigService> Shared();
    // Null puts back the idle service.
    static void Install(std::shared_ptr<RemoteConfigService> service);
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Http
// ---------------------------------------------------------------------------------------------

// content/settings/remote_config.json:
//     { "type": "RemoteConfigSettings", "url": "https://config.example/stackrun.json",
//       "connectTimeoutMs": 3000, "timeoutMs": 8000, "maxBytes": 65536 }
class RemoteConfigSettings : public Asset {
  public:
    std::string url;  // http:// or https://; empty: no remote values, defaults only
    int connectTimeoutMs = 3000;
    int timeoutMs = 8000;
    int maxBytes = 64 * 1024;
};
void RegisterRemoteConfigTypes();

// The document's values, or an error naming what is wrong with it (exposed for tests).
struct ParsedDocument {
    std::map<std::string, Value> values;
    std::string error;  // empty when the document is good
};
[[nodiscard]] ParsedDocument ParseDocument(const std::string& text, std::size_t maxBytes);

// Fetches with libcurl on a worker thread of its own: connect and total timeouts, the size
// limit enforced while the body arrives, TLS peers and host names verified, only http and https.
[[nodiscard]] std::shared_ptr<RemoteConfigService> MakeHttpRemoteConfig(
    const RemoteConfigSettings& settings);

}  // namespace sr::remote
