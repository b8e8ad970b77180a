// `qa`: the generated level played for a range of seeds, summarised in one JSON line.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace sr {

int RunQaCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace sr
