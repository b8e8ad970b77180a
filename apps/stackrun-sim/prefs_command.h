// `stackrun-sim prefs ...`: inspect and edit a saved preference store from the command line.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace sr {

// `args` are the words after `prefs`: a verb, its operands and `--data-dir DIR` anywhere
// (default: Prefs::DefaultDataDir()). Returns 0 on success, 1 for a missing key or a failed save,
// 2 for bad arguments. Changes are saved before it returns.
int RunPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace sr
