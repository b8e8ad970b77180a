/*
 * Turns an argument list into values in the caller's own variables. Chained registration calls
 * fill a table of options, each holding a callback that captures the caller's variable by
 * reference, so those variables must still exist when Parse runs. Parse walks the arguments once,
 * in order, and writes through the callbacks as it goes. It stops at the first problem with a
 * message in `error`, and whatever was stored before that stays stored.
 */
#include "platform/command_line.h"

#include <algorithm>
#include <cmath>

#include "platform/text_parse.h"

namespace sr {

std::string CommandLine::MustBe(std::string_view flag, std::string_view rule,
                                std::string_view value) {
    return std::string(flag) + " must be " + std::string(rule) + ", not " + Quote(value);
}

// Control bytes are escaped so that a message stays on one line: byte 0x1b, for instance, is shown
// as \x1b.
std::string CommandLine::Quote(std::string_view word) {
    constexpr std::size_t kShown = 100;
    constexpr const char* kHex = "0123456789abcdef";
    std::string quoted = "'";
    for (std::size_t i = 0; i < word.size() && i < kShown; ++i) {
        // Unsigned, because a negative char would pass the `c < 0x20` test and index kHex out of
        // range; bytes from 0x80 up are copied unchanged.
        const auto c = static_cast<unsigned char>(word[i]);
        if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\r') {
            quoted += "\\r";
        } else if (c == '\t') {
            quoted += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            quoted += "\\x";
            quoted += kHex[c >> 4];
            quoted += kHex[c & 0xf];
        } else {
            quoted += static_cast<char>(c);
        }
    }
    // The dots go outside the closing quote: a word of exactly 100 bytes gets none, one of 101
    // does.
    quoted += word.size() > kShown ? "'..." : "'";
    return quoted;
}

CommandLine& CommandLine::Help(bool& out) {
    Flag("--help", out);
    // Both spellings set the same bool, but Given tells them apart: after "-h", Given("--help") is
    // false.
    return Flag("-h", out);
}

CommandLine& CommandLine::Flag(std::string name, bool& out) {
    // Only ever sets true, so the caller's initial value is what an absent flag leaves.
    options_.push_back({std::move(name), false, [&out] { out = true; }, {}});
    return *this;
}

CommandLine& CommandLine::Text(std::string name, std::string& out) {
    return Value(std::move(name), [&out](const std::string& v) -> std::optional<std::string> {
        out = v;
        return std::nullopt;
    });
}

CommandLine& CommandLine::Text(std::string name, std::optional<std::string>& out) {
    return Value(std::move(name), [&out](const std::string& v) -> std::optional<std::string> {
        out = v;
        return std::nullopt;
    });
}

CommandLine& CommandLine::Whole(std::string name, long long& out, long long min, long long max,
                                std::string rule) {
    // Copied before `name` is moved into Value, since the reader needs it for its error message.
    const std::string flag = name;
    return Value(std::move(name),
                 [&out, min, max, rule = std::move(rule),
                  flag](const std::string& v) -> std::optional<std::string> {
                     auto n = ParseWhole<long long>(v);
                     // Both bounds are inclusive, and `out` is untouched on failure. `rule` is
                     // only wording, so it has to agree with min and max.
                     if (!n || *n < min || *n > max) return MustBe(flag, rule, v);
                     out = *n;
                     return std::nullopt;
                 });
}

CommandLine& CommandLine::Number(std::string name, double& out, double min, double max,
                                 std::string rule) {
    const std::string flag = name;
    return Value(std::move(name),
                 [&out, min, max, rule = std::move(rule),
                  flag](const std::string& v) -> std::optional<std::string> {
                     auto d = ParseNumber(v);
                     // NaN compares false with both bounds and would slip through the range test
                     // alone.
                     if (!d || !std::isfinite(*d) || *d < min || *d > max)
                         return MustBe(flag, rule, v);
                     out = *d;
                     return std::nullopt;
                 });
}

CommandLine& CommandLine::Choice(std::string name, std::string& out,
                                 std::vector<std::string> choices, std::string what) {
    // Three choices a, b, c give "a, b or c". This must be built before `choices` is moved into
    // the reader.
    std::string listed;
    for (std::size_t i = 0; i < choices.size(); ++i)
        listed += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + choices[i];
    return Value(std::move(name),
                 [&out, choices = std::move(choices), what = std::move(what),
                  listed](const std::string& v) -> std::optional<std::string> {
                     if (std::find(choices.begin(), choices.end(), v) == choices.end())
                         return "unknown " + what + " " + Quote(v) + " (" + listed + ")";
                     out = v;
                     return std::nullopt;
                 });
}

CommandLine& CommandLine::Value(std::string name, ValueReader read) {
    options_.push_back({std::move(name), true, {}, std::move(read)});
    return *this;
}

// Parse appends to `out`, and `max` limits its total size, including anything already in it.
CommandLine& CommandLine::Operands(std::vector<std::string>& out, std::size_t max, bool dashed) {
    operands_ = &out;
    maxOperands_ = max;
    dashedOperands_ = dashed;
    return *this;
}

const CommandLine::Option* CommandLine::FindOption(std::string_view name) const {
    for (const Option& o : options_)
        if (o.name == name) return &o;
    return nullptr;
}

bool CommandLine::Parse(const std::vector<std::string>& args, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const Option* option = FindOption(a);
        if (!option) {
            // A lone "-" or an empty argument counts as an operand, while "-5" is refused unless
            // dashed operands are allowed. Registered names match first either way.
            if (!dashedOperands_ && a.size() > 1 && a[0] == '-') {
                error = "unknown option " + Quote(a);
                return false;
            }
            if (!operands_ || operands_->size() >= maxOperands_) {
                error = "unexpected argument " + Quote(a);
                return false;
            }
            operands_->push_back(a);
            continue;
        }
        // Recorded before the value is checked, so Given is also true for an option whose value
        // was refused.
        given_.push_back(a);
        if (!option->takesValue) {
            option->set();
            continue;
        }
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return false;
        }
        // The next argument is taken whatever it looks like: in "--name --help", "--help" becomes
        // the value.
        const std::string& value = args[++i];
        if (value.empty()) {
            error = a + " needs a non-empty value";
            return false;
        }
        if (auto problem = option->read(value)) {
            error = *problem;
            return false;
        }
    }
    return true;
}

bool CommandLine::Given(std::string_view name) const {
    return std::find(given_.begin(), given_.end(), name) != given_.end();
}

}  // namespace sr
