// The engine log: info and error lines, written to stderr and to any capture a test installs.
// One of the engine's documented singletons; safe to call from any thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sr {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
    bool operator==(const LogLine&) const = default;
};

class Log {
  public:
    static void Info(std::string_view text);
    static void Error(std::string_view text);

    // Lines written so far are counted per level (reports and tests read these).
    static int ErrorCount();

    // Whether lines also go to stderr (on by default; the headless tool can quiet info lines).
    static void SetEcho(bool info, bool error);

    using Sink = std::function<void(const LogLine&)>;
    // Adds a receiver of every later line; returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

// Collects every line written while it lives; tests assert on exact lines with it.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] std::vector<LogLine> Lines() const;
    [[nodiscard]] std::vector<std::string> Errors() const;
    [[nodiscard]] bool HasError(std::string_view text) const;
    [[nodiscard]] bool HasInfo(std::string_view text) const;
    void Clear();

  private:
    struct State;
    std::shared_ptr<State> state_;
    int sinkId_ = 0;
};

}  // namespace sr
