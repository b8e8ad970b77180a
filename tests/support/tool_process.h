// Runs the built headless tool as a child process, the way a tester or a script would, and
// captures its exit status and both output streams.
#pragma once

#include <string>
#include <vector>

namespace sr::test {

struct ToolResult {
    int status = -1;  // the exit code; -1 when the tool could not be run or was killed
    std::string out;
    std::string err;
};

// `stackrun-sim ARGS...`.
ToolResult RunTool(const std::vector<std::string>& args);

}  // namespace sr::test
