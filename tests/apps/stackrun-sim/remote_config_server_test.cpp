// The remote values end to end: scripts/config-server.py started by the test on a free port, the
// built tool pointed at it with --remote-config, and the served CharacterIndex choosing the
// character rig of the levels that start after the fetch, and of the next launch before its own.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/content.h"
#include "support/scratch_dir.h"
#include "support/tool_process.h"

extern char** environ;

namespace sr::test {
namespace {

// scripts/config-server.py on a port of its own choosing, stopped when the test is done.
class ConfigServer {
  public:
    explicit ConfigServer(const std::vector<std::string>& overrides) {
        std::vector<std::string> words{
            "/usr/bin/python3", std::string(STACKRUN_SOURCE_DIR) + "/scripts/config-server.py",
            "--port", "0"};
        words.insert(words.end(), overrides.begin(), overrides.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);

        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // Its first line says where it serves: "... on http://127.0.0.1:PORT/".
        std::string line;
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        const auto at = line.find("http://127.0.0.1:");
        if (at != std::string::npos) url_ = line.substr(at) + "stackrun.json";
    }
    ~ConfigServer() { Stop(); }

    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Empty when the server did not come up.
    [[nodiscard]] const std::string& Url() const { return url_; }

  private:
    pid_t pid_ = -1;
    std::string url_;
};

std::vector<Json> Lines(const ToolResult& r) {
    std::vector<Json> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    return lines;
}

TEST(RemoteConfigServer, AServedCharacterIndexChangesTheRigOfTheNextLevel) {
    ScratchDir data("remote-e2e"), fresh("remote-e2e-fresh");
    ConfigServer server({"CharacterIndex=1"});
    ASSERT_FALSE(server.Url().empty()) << "config-server.py did not start";
    const std::string url = server.Url();

    // Level 1 may start before the fetch has come back; level 2 starts well after it.
    ToolResult served = RunTool({"play", "--level", "1", "--levels", "2", "--data-dir",
                                 data.Made().string(), "--remote-config", url});
    ASSERT_EQ(served.status, 0) << served.err;
    std::vector<Json> lines = Lines(served);
    ASSERT_EQ(lines.size(), 2u) << served.out;
    EXPECT_EQ(lines[1]["rig"], 1) << served.out;
    ToolResult cached =
        RunTool({"prefs", "get", "remote_CharacterIndex", "--data-dir", data.Path().string()});
    EXPECT_EQ(cached.out, "1\n") << cached.err;

    // With the server gone, the next launch plays on the cached value from its first level,
    // and a player who never reached the server keeps the authored default.
    server.Stop();
    ToolResult next = RunTool(
        {"play", "--level", "1", "--data-dir", data.Path().string(), "--remote-config", url});
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(Lines(next).at(0)["rig"], 1) << next.out;
    ToolResult never = RunTool(
        {"play", "--level", "1", "--data-dir", fresh.Made().string(), "--remote-config", url});
    ASSERT_EQ(never.status, 0) << never.err;
    EXPECT_EQ(Lines(never).at(0)["rig"], 0) << never.out;
}

}  // namespace
}  // namespace sr::test
