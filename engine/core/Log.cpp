/*
 * Hands each line to the live captures first and then, if it passes the filter, to stderr. One
 * mutex guards both the list of captures and the lines they hold, so threads can write, register
 * and read at the same time. The filter is atomic and needs no lock of its own.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {

// Built on first use, so logging from another file's static initialiser works.
std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}
std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> c;
    return c;
}
std::atomic<LogLevel> gFilter{LogLevel::Info};

const char* Prefix(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "";
    case LogLevel::Warning:
        return "warning: ";
    case LogLevel::Error:
        return "error: ";
    }
    return "";
}

} // namespace

void Log::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(LogMutex());
    for (LogCapture* c : Captures())
        c->Add(level, text);
    if (level < gFilter.load()) return;
    // A string_view need not end in a zero byte, so its length is passed as the precision.
    std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
}

void Log::SetFilter(LogLevel minimum) {
    gFilter = minimum;
}
LogLevel Log::Filter() {
    return gFilter;
}

LogCapture::LogCapture() {
    std::lock_guard lock(LogMutex());
    Captures().push_back(this);
}

LogCapture::~LogCapture() {
    std::lock_guard lock(LogMutex());
    auto& c = Captures();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

// Takes no lock, because Write already holds the mutex and std::mutex cannot be locked twice by
// one thread.
void LogCapture::Add(LogLevel level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
}

// Returns a copy, which stays valid while other threads go on logging.
std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(LogMutex());
    return lines_;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
    std::lock_guard lock(LogMutex());
    std::vector<std::string> out;
    for (const auto& l : lines_)
        if (l.level == level) out.push_back(l.text);
    return out;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(LogMutex());
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.level == level && l.text == text; });
}

void LogCapture::Clear() {
    std::lock_guard lock(LogMutex());
    lines_.clear();
}

} // namespace engine
