/*
 * Starts the program at STACKRUN_SIM_PATH as a child process with its standard output and error
 * sent to two temporary files, waits for it to end, then reads the files back, deletes them and
 * returns their text with the exit code.
 */
#include "support/tool_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

extern char** environ;

namespace sr::test {
namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

ToolResult RunTool(const std::vector<std::string>& args) {
    // Output goes through files rather than pipes, so a chatty tool can never block on a full
    // pipe while the test waits for it.
    static int counter = 0;
    // The process id keeps parallel test processes apart, and the counter keeps apart the calls
    // made within one process.
    const std::string base = ::testing::TempDir() + "tool_" + std::to_string(::getpid()) + "_" +
                             std::to_string(counter++);
    const std::string outPath = base + ".out", errPath = base + ".err";

    std::vector<std::string> words{STACKRUN_SIM_PATH};
    words.insert(words.end(), args.begin(), args.end());
    // These pointers refer into `words`, which must stay unchanged until the spawn; the closing
    // null marks the end of the list.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    ToolResult result;
    pid_t pid = 0;
    // posix_spawn takes argv[0] as a path, without searching PATH, and returns 0 on success.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int wstatus = 0;
        if (::waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus))
            result.status = WEXITSTATUS(wstatus);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = Slurp(outPath);
    result.err = Slurp(errPath);
    ::unlink(outPath.c_str());
    ::unlink(errPath.c_str());
    return result;
}

}  // namespace sr::test
