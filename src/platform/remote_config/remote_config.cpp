// Tasks, whole-number reading of values, and the installed service with its idle stand-in.
#include <charconv>
#include <cmath>
#include <utility>

#include "platform/remote_config.h"

namespace sr::remote {

// Carries a task's result to its continuations, reads values as whole numbers, and holds the
// installed service. While a task is Running, ContinueWith stores continuations and Finish later
// runs them in order on its own thread; once it is finished, ContinueWith runs them at once on the
// caller's thread. Both release the lock first, so a continuation may use the same task. The
// service slot starts with an idle service that knows only defaults, and Install swaps it.
void Task::ContinueWith(Continuation continuation) {
    TaskResult result;
    {
        std::lock_guard lock(mutex_);
        if (result_.status == TaskStatus::Running) {
            continuations_.push_back(std::move(continuation));
            return;
        }
        result = result_;
    }
    continuation(result);
}

void Task::Finish(TaskResult result) {
    std::vector<Continuation> continuations;
    {
        std::lock_guard lock(mutex_);
        // The first result wins: a second Finish neither changes it nor runs anything.
        if (result_.status != TaskStatus::Running) return;
        result_ = result;
        continuations.swap(continuations_);
    }
    for (Continuation& c : continuations) c(result);
}

TaskStatus Task::Status() const {
    std::lock_guard lock(mutex_);
    return result_.status;
}

std::optional<std::int64_t> AsLong(const Value& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
    if (const auto* b = std::get_if<bool>(&value)) return *b ? 1 : 0;
    // 3.0 reads as 3, while 3.5, infinity and NaN give no value.
    if (const auto* d = std::get_if<double>(&value)) {
        // 2^63 is exactly representable; anything at or past it does not fit.
        if (std::isfinite(*d) && std::trunc(*d) == *d && *d >= -9223372036854775808.0 &&
            *d < 9223372036854775808.0)
            return static_cast<std::int64_t>(*d);
        return std::nullopt;
    }
    const std::string& text = std::get<std::string>(value);
    std::int64_t parsed = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, parsed);
    // from_chars accepts no leading space or plus sign. "12" gives 12, "12px" stops before the end
    // and is refused, and a number beyond 64 bits sets ec.
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return parsed;
}

namespace {

// Never completes anything, so nothing is fetched.
class IdleService : public RemoteConfigService {
  public:
    std::shared_ptr<Task> CheckAndFixDependenciesAsync() override {
        return std::make_shared<Task>();
    }
    void SetAnalyticsCollectionEnabled(bool) override {}
    void SetDefaults(const std::map<std::string, Value>& defaults) override {
        std::lock_guard lock(mutex_);
        defaults_ = defaults;
    }
    std::shared_ptr<Task> FetchAsync(double) override { return std::make_shared<Task>(); }
    bool ActivateFetched() override { return false; }
    std::optional<Value> GetValue(const std::string& key) const override {
        std::lock_guard lock(mutex_);
        auto it = defaults_.find(key);
        if (it == defaults_.end()) return std::nullopt;
        return it->second;
    }

  private:
    mutable std::mutex mutex_;
    std::map<std::string, Value> defaults_;
};

struct Installed {
    std::mutex mutex;
    std::shared_ptr<RemoteConfigService> service = std::make_shared<IdleService>();
};
Installed& State() {
    static Installed installed;
    return installed;
}

}  // namespace

std::shared_ptr<RemoteConfigService> RemoteConfig::Shared() {
    // The copy is made under the lock and shares ownership, so the caller's service lives on even
    // if Install replaces it meanwhile.
    std::lock_guard lock(State().mutex);
    return State().service;
}

RemoteConfigService& RemoteConfig::Service() {
    return *Shared();
}

void RemoteConfig::Install(std::shared_ptr<RemoteConfigService> service) {
    std::shared_ptr<RemoteConfigService> old;
    {
        std::lock_guard lock(State().mutex);
        // A null service installs a fresh idle one, so the slot still holds something to call.
        old = std::exchange(State().service,
                            service ? std::move(service) : std::make_shared<IdleService>());
    }
    // The old service goes outside the lock: it waits for its thread, whose continuations may
    // be asking for the installed service right now.
    old.reset();
}

}  // namespace sr::remote
