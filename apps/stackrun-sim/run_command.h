// `stackrun-sim run SCENE.json --frames N [--dt SECONDS] [--data-dir DIR] [--content DIR]`
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace sr {

int RunRunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace sr
