// The installed notification service and the idle one in place until the game installs its own.
#include "platform/notifications.h"

namespace sr::notify {

namespace {

class IdleService : public NotificationService {
  public:
    bool DeleteChannel(const std::string&) override { return false; }
    void RegisterChannel(const Channel&) override {}
    void CancelAll() override {}
    void Send(const Notification&, const std::string&) override {}
};

std::shared_ptr<NotificationService>& Installed() {
    static std::shared_ptr<NotificationService> service = std::make_shared<IdleService>();
    return service;
}

}  // namespace

NotificationService& Notifications::Service() {
    return *Installed();
}

void Notifications::Install(std::shared_ptr<NotificationService> service) {
    Installed() = service ? std::move(service) : std::make_shared<IdleService>();
}

}  // namespace sr::notify
