// EventsFile: where analytics events go on the desktop — one JSON object a line in
// "events.jsonl" of the data folder. Events never leave the machine.
//
// A line is {"time": UTC ISO 8601 text, "event": name, "params": {...}}, plus "channel" for the
// attribution and publisher events; parameter values keep the type the call site gave (integer,
// floating, text, bool). The wall clock is the run's injectable Clock. When the next line would
// take the file past kMaxBytes it is first moved to "events.1.jsonl" (replacing the older one),
// so at most two files of about a megabyte each exist. A write that fails (a read-only folder, a
// full disk, an events file that is not a regular file, such as a FIFO) loses that event and is logged once
// for the life of the file object; the game goes on. No buffering, no threads: events are few and each line
// is on disk when Append returns.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "hub/DicEnmy.h"

namespace engine {
class Clock;
}

class EventsFile {
public:
    static constexpr const char* kFileName = "events.jsonl";
    static constexpr const char* kOldFileName = "events.1.jsonl";
    static constexpr uintmax_t kMaxBytes = 1024 * 1024;

    // An empty folder writes nothing (the "no analytics" mode).
    explicit EventsFile(std::filesystem::path dir) : dir_(std::move(dir)) {}

    // channel: "" for the game's own events, "attribution" or "publisher" for the others.
    void Append(const engine::Clock& clock, std::string_view event, const AnalyticsParams& params,
                std::string_view channel = {});

    // The JSON line (without its newline) that Append writes.
    static std::string Line(const engine::Clock& clock, std::string_view event, const AnalyticsParams& params,
                            std::string_view channel);

    bool enabled() const { return !dir_.empty(); }
    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path path() const { return dir_ / kFileName; }

private:
    bool Write(const std::string& line);
    void Fail(const std::string& why);

    std::filesystem::path dir_;
    bool failureLogged_ = false;
};
