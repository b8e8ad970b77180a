// The desktop's local notifications: pending ones wait on a thread of their own and go to the
// desktop's notification service when due; the schedule is mirrored to a file in the data
// directory, so a look at it shows what is pending.
#include <fstream>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/notifications.h"
#include "platform/worker_thread.h"

namespace sr::notify {

namespace {

constexpr const char* kScheduleFile = "notifications.json";

class DesktopNotifications : public NotificationService {
  public:
    DesktopNotifications(std::filesystem::path dataDir, Poster poster)
        : state_(std::make_shared<State>()) {
        state_->file = std::move(dataDir) / kScheduleFile;
        state_->poster = std::move(poster);
        std::error_code ignored;
        std::filesystem::remove(state_->file, ignored);  // an earlier run's schedule is stale
    }

    bool DeleteChannel(const std::string& channelId) override {
        std::lock_guard lock(state_->mutex);
        return state_->channels.erase(channelId) > 0;
    }

    void RegisterChannel(const Channel& channel) override {
        std::lock_guard lock(state_->mutex);
        state_->channels[channel.id] = channel;
    }

    void CancelAll() override {
        std::lock_guard lock(state_->mutex);
        ++state_->generation;
        state_->pending.clear();
        state_->SaveLocked();
    }

    void Send(const Notification& notification, const std::string& channelId) override {
        std::lock_guard lock(state_->mutex);
        auto channel = state_->channels.find(channelId);
        if (channel == state_->channels.end()) {
            Log::Error(">>> Notifications: no channel \"" + channelId + "\"; not scheduled");
            return;
        }
        std::uint64_t id = ++state_->nextId;
        state_->pending[id] = {notification, channel->second};
        state_->SaveLocked();
        double delay = (notification.fireTime - Clock::Now()).TotalSeconds();
        worker_.Post(static_cast<float>(delay),
                     [state = state_, id, gen = state_->generation] { state->Fire(id, gen); });
    }

  private:
    struct Pending {
        Notification notification;
        Channel channel;
    };
    struct State {
        std::filesystem::path file;
        Poster poster;
        std::mutex mutex;  // guards what follows
        std::map<std::string, Channel> channels;
        std::map<std::uint64_t, Pending> pending;
        std::uint64_t generation = 0;
        std::uint64_t nextId = 0;

        void Fire(std::uint64_t id, std::uint64_t gen) {
            Pending due;
            {
                std::lock_guard lock(mutex);
                auto it = pending.find(id);
                if (gen != generation || it == pending.end()) return;  // cancelled meanwhile
                due = it->second;
                pending.erase(it);
                SaveLocked();
            }
            if (poster) poster(due.notification, due.channel);
        }

        // Written beside and renamed, so the file is always whole; gone when nothing is pending.
        void SaveLocked() {
            std::error_code ec;
            if (pending.empty()) {
                std::filesystem::remove(file, ec);
                return;
            }
            // A first start may schedule before anything else has made the data folder.
            std::filesystem::create_directories(file.parent_path(), ec);
            nlohmann::json list = nlohmann::json::array();
            for (auto& [id, p] : pending)
                list.push_back({{"title", p.notification.title},
                                {"text", p.notification.text},
                                {"fireTime", p.notification.fireTime.ToString()},
                                {"channel", p.channel.id}});
            std::filesystem::path temp = file;
            temp += ".tmp";
            {
                std::ofstream out(temp, std::ios::trunc);
                out << nlohmann::json{{"pending", list}}.dump(2) << "\n";
                if (!out) {
                    Log::Error(">>> Notifications: cannot write " + temp.string());
                    return;
                }
            }
            std::filesystem::rename(temp, file, ec);
            if (ec) Log::Error(">>> Notifications: cannot replace " + file.string());
        }
    };

    std::shared_ptr<State> state_;
    WorkerThread worker_;  // last: joined first, so nothing fires once the service goes
};

}  // namespace

std::shared_ptr<NotificationService> MakeDesktopNotifications(const std::filesystem::path& dataDir,
                                                              Poster poster) {
    return std::make_shared<DesktopNotifications>(dataDir, std::move(poster));
}

}  // namespace sr::notify
