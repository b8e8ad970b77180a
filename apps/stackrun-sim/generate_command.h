// `generate`: one generated track for a seed, as a JSON line.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace sr {

int RunGenerateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace sr
