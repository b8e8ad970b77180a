// Every verb starts the same way: parse its options, answer --help, or refuse a bad argument.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/command_line.h"

namespace sr {

// Nothing when the verb should go on; otherwise the exit code to leave with: 2 after one line on
// `err` naming the bad argument, 0 after printing `usage` for --help.
[[nodiscard]] inline std::optional<int> ParseVerbArguments(CommandLine& cl,
                                                           const std::vector<std::string>& args,
                                                           const bool& help, const char* name,
                                                           const char* usage, std::ostream& out,
                                                           std::ostream& err) {
    if (std::string error; !cl.Parse(args, error)) {
        err << name << error << "\n";
        return 2;
    }
    if (help) {
        out << usage;
        return 0;
    }
    return std::nullopt;
}

}  // namespace sr
