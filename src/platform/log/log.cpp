// Log implementation: a locked list of sinks plus optional echo to stderr.
#include "platform/log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace sr {
namespace {

// Fans each log line out to stderr and to the registered sinks. Every write goes through one
// function that works on a single process-wide state, whose mutex guards the sink list and echo
// flags while the error count is atomic. A capture is one such sink, appending lines to a buffer
// with its own lock, which its queries copy before searching.
struct LogState {
    std::mutex mutex;
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextId = 1;
    bool echoInfo = true;
    bool echoError = true;
    std::atomic<int> errors{0};
};

LogState& State() {
    static LogState state;
    return state;
}

void Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    // Counted before the lock and whatever the echo setting, so quieted errors still count and
    // ErrorCount needs no lock.
    if (level == LogLevel::Error) s.errors.fetch_add(1);
    std::lock_guard lock(s.mutex);
    if ((level == LogLevel::Info && s.echoInfo) || (level == LogLevel::Error && s.echoError)) {
        // The explicit length matters because a string_view need not end in a null character.
        std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Error ? "error: " : "",
                     static_cast<int>(text.size()), text.data());
    }
    LogLine line{level, std::string(text)};
    // Sinks run with the non-recursive mutex held, so a sink must not write a log line or add or
    // remove sinks.
    for (auto& [id, sink] : s.sinks) sink(line);
}

}  // namespace

void Log::Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}
int Log::ErrorCount() {
    return State().errors.load();
}

void Log::SetEcho(bool info, bool error) {
    std::lock_guard lock(State().mutex);
    State().echoInfo = info;
    State().echoError = error;
}

int Log::AddSink(Sink sink) {
    std::lock_guard lock(State().mutex);
    int id = State().nextId++;
    State().sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    std::lock_guard lock(State().mutex);
    auto& sinks = State().sinks;
    // An id that is not registered leaves the list unchanged.
    sinks.erase(std::remove_if(sinks.begin(), sinks.end(), [id](auto& s) { return s.first == id; }),
                sinks.end());
}

struct LogCapture::State {
    std::mutex mutex;
    std::vector<LogLine> lines;
};

LogCapture::LogCapture() : state_(std::make_shared<State>()) {
    // The sink shares ownership of the buffer instead of holding a pointer to the capture.
    sinkId_ = Log::AddSink([s = state_](const LogLine& line) {
        std::lock_guard lock(s->mutex);
        s->lines.push_back(line);
    });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(sinkId_);
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

std::vector<std::string> LogCapture::Errors() const {
    std::vector<std::string> out;
    // Lines() returns a copy, so the scan runs without the lock.
    for (auto& l : Lines())
        if (l.level == LogLevel::Error) out.push_back(l.text);
    return out;
}

bool LogCapture::HasError(std::string_view text) const {
    for (auto& l : Lines())
        if (l.level == LogLevel::Error && l.text == text) return true;
    return false;
}

bool LogCapture::HasInfo(std::string_view text) const {
    for (auto& l : Lines())
        if (l.level == LogLevel::Info && l.text == text) return true;
    return false;
}

void LogCapture::Clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
}

}  // namespace sr
