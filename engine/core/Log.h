// The log: normal, warning and error lines, one process-wide sink.
//
// Lines below the filter level are dropped (the game logs errors only outside the desktop debug
// build). A LogCapture collects every line while it lives, whatever the filter, so that tests can
// assert on exact messages. Safe to call from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Lines below this level are not printed.
    static void SetFilter(LogLevel minimum);
    static LogLevel Filter();
};

// Collects every log line written while it is alive (nested captures each see every line).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    std::vector<std::string> Texts(LogLevel level) const;
    bool Contains(LogLevel level, std::string_view text) const;
    bool HasErrors() const { return !Texts(LogLevel::Error).empty(); }
    void Clear();

private:
    friend class Log;
    void Add(LogLevel level, std::string_view text);
    std::vector<LogLine> lines_;
};

} // namespace engine
