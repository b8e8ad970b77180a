// The input-file format: any text parses or fails with a line-numbered message, and rows that
// parse write back as lines that parse to exactly the same rows.
#include <string>

#include "fuzz_support.h"
#include "platform/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(sr::fuzz::Text(data, size));
    std::string error;
    auto script = sr::InputScript::Parse(text, "fuzz.txt", error);
    if (!script) {
        FUZZ_CHECK(error.rfind("fuzz.txt:", 0) == 0);
        FUZZ_CHECK(error.find('\n') == std::string::npos);
        return 0;
    }
    std::string written;
    for (const sr::InputRow& row : script->Rows()) written += sr::FormatInputRow(row) + "\n";
    auto again = sr::InputScript::Parse(written, "written.txt", error);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->Rows().size() == script->Rows().size());
    for (std::size_t i = 0; i < again->Rows().size(); ++i) {
        const sr::InputRow &a = script->Rows()[i], &b = again->Rows()[i];
        FUZZ_CHECK(a.time == b.time && a.position == b.position && a.phase == b.phase);
    }

    // Playing the rows back never leaves a press without the pointer held.
    sr::InputState input;
    for (double t = 0.0; t < 2.0; t += 0.25) {
        input.pointerDown = input.pointerUp = false;
        script->Apply(t, input);
        FUZZ_CHECK(!input.pointerDown || input.pointerHeld);
    }
    return 0;
}
