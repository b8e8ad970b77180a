// An HTTP server on 127.0.0.1 for tests, on a free port, serving one scripted answer at a
// time. A reply may be held back until the test releases it, to stand for a slow server.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace sr::test {

class LocalHttpServer {
  public:
    struct Reply {
        int status = 200;
        std::string body;
        bool hold = false;  // wait for Release() (or the server's end) before answering
    };

    LocalHttpServer() {
        server_.Get(".*", [this](const httplib::Request&, httplib::Response& res) {
            Reply reply;
            {
                std::unique_lock lock(mutex_);
                reply = reply_;
                ++requests_;
                if (reply.hold) released_.wait(lock, [this] { return !holding_; });
            }
            res.status = reply.status;
            res.set_content(reply.body, "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        // Bound and listening already: early connections wait in the backlog.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop before the accept loop has started would be missed, so wait for it.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalHttpServer() {
        Release();
        server_.stop();
        thread_.join();
    }

    void Serve(Reply reply) {
        std::lock_guard lock(mutex_);
        reply_ = std::move(reply);
        holding_ = reply_.hold;
    }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            holding_ = false;
        }
        released_.notify_all();
    }
    [[nodiscard]] int Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    [[nodiscard]] std::string Url(const std::string& path = "/config.json") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    httplib::Server server_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    Reply reply_;
    bool holding_ = false;
    int requests_ = 0;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace sr::test
