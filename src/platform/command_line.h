// One parser for the executables' command lines. Each tool declares its flags once, with the
// kind and the range of their values, so every tool reads a flag the same way and says the same
// one line when it is bad:
//     CommandLine cl;
//     cl.Help(help).Text("--scene", scene).Whole("--frames", frames, 1, kMax, "a whole number from
//     1"); if (!cl.Parse(args, error)) ...  // error: "--frames must be a whole number from 1, not
//     '0'"
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sr {

class CommandLine {
  public:
    // Reads one flag's value; returns the whole one-line error, or nothing.
    using ValueReader = std::function<std::optional<std::string>(const std::string& value)>;

    // --help and -h; the caller prints its usage and ignores what else failed to check.
    CommandLine& Help(bool& out);
    // A flag without a value.
    CommandLine& Flag(std::string name, bool& out);
    // A non-empty text value.
    CommandLine& Text(std::string name, std::string& out);
    CommandLine& Text(std::string name, std::optional<std::string>& out);
    // A whole number in [min, max]; `rule` completes "must be ..." ("a whole number from 1").
    CommandLine& Whole(std::string name, long long& out, long long min, long long max,
                       std::string rule);
    // A finite number in [min, max]; `rule` as for Whole.
    CommandLine& Number(std::string name, double& out, double min, double max, std::string rule);
    // One of a few words; `what` names them in the error ("bot" -> "unknown bot 'x' (a or b)").
    CommandLine& Choice(std::string name, std::string& out, std::vector<std::string> choices,
                        std::string what);
    // A value read by the caller.
    CommandLine& Value(std::string name, ValueReader read);
    // The words that are not flags, in order; more than `max` is an error. Unless `dashed`, a
    // word that starts with '-' and is no declared flag is an unknown option; with it, it is an
    // operand (values that may start with a dash, like "-3").
    CommandLine& Operands(std::vector<std::string>& out, std::size_t max, bool dashed = false);

    // Reads `args` (the words after the program or verb name). On a bad one returns false with a
    // one-line message (no program name, no newline) in `error`.
    [[nodiscard]] bool Parse(const std::vector<std::string>& args, std::string& error);
    // Whether a flag appeared on the command line.
    [[nodiscard]] bool Given(std::string_view name) const;

    // The error of a value outside its rule: "FLAG must be RULE, not 'VALUE'".
    [[nodiscard]] static std::string MustBe(std::string_view flag, std::string_view rule,
                                            std::string_view value);
    // A word as an error message quotes it: in single quotes, with control characters written
    // as escapes (\n, \t, \x01) so the message stays one line, and cut short after 100
    // characters.
    [[nodiscard]] static std::string Quote(std::string_view word);

  private:
    struct Option {
        std::string name;
        bool takesValue = true;
        std::function<void()> set;  // flags without a value
        ValueReader read;
    };
    const Option* FindOption(std::string_view name) const;

    std::vector<Option> options_;
    std::vector<std::string>* operands_ = nullptr;
    std::size_t maxOperands_ = 0;
    bool dashedOperands_ = false;
    std::vector<std::string> given_;
};

}  // namespace sr
