// `stackrun-sim play SCENE.json [--bot NAME | --input FILE] [--max-seconds S] [--dt SECONDS]
//                   [--data-dir DIR] [--content DIR] [--record FILE]`
// Plays one run of a level scene headless and prints one JSON line: outcome ("win", "death",
// "timeout"), multiplier, run_gems, boxes_collected, boxes_lost by cause, max_stack, seconds,
// sounds by clip, vibrations, frames. Bad arguments or content exit 2 with a one-line message.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace sr {

int RunPlayCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace sr
