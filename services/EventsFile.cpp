#include "services/EventsFile.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"

namespace {

// UTC with milliseconds and "Z", so lines from runs in different time zones sort and compare.
std::string UtcIsoTime(engine::WallTime t) {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
    auto secs = static_cast<std::time_t>(ms / 1000);
    int millis = static_cast<int>(ms % 1000);
    if (millis < 0) {
        millis += 1000;
        secs -= 1;
    }
    std::tm tm{};
    gmtime_r(&secs, &tm);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", tm.tm_year + 1900, tm.tm_mon + 1,
                       tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
}

// The events file for appending, or nullptr with *why set. Opened without blocking, since a FIFO
// put in its place would wait for a reader for ever, and kept only when it is a regular file.
std::FILE* OpenForAppend(const std::filesystem::path& file, std::string* why) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    struct stat st {};
    if (fd < 0 && errno != ENXIO) {
        *why = std::strerror(errno);
        return nullptr;
    }
    // ENXIO: a FIFO with no reader, or a socket.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0) ::close(fd);
        *why = "it is not a regular file";
        return nullptr;
    }
    std::FILE* out = ::fdopen(fd, "ab");
    if (!out) {
        *why = std::strerror(errno);
        ::close(fd);
    }
    return out;
}

nlohmann::json ToJson(const AnalyticsValue& value) {
    return std::visit([](const auto& v) { return nlohmann::json(v); }, value);
}

} // namespace

std::string EventsFile::Line(const engine::Clock& clock, std::string_view event,
                             const AnalyticsParams& params, std::string_view channel) {
    nlohmann::ordered_json line;
    line["time"] = UtcIsoTime(clock.Now());
    line["event"] = std::string(event);
    if (!channel.empty()) line["channel"] = std::string(channel);
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [key, value] : params)
        object[key] = ToJson(value);
    line["params"] = std::move(object);
    // Bad UTF-8 in a name or value is replaced rather than throwing out of an event call.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void EventsFile::Append(const engine::Clock& clock, std::string_view event, const AnalyticsParams& params,
                        std::string_view channel) {
    if (!enabled()) return;
    Write(Line(clock, event, params, channel) + "\n");
}

bool EventsFile::Write(const std::string& line) {
    const std::filesystem::path file = path();
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (!ec && size > 0 && size + line.size() > kMaxBytes) {
        std::filesystem::rename(file, dir_ / kOldFileName, ec);
        if (ec) {
            Fail("cannot move " + file.string() + " aside: " + ec.message());
            return false;
        }
    }
    std::string why;
    std::FILE* out = OpenForAppend(file, &why);
    if (!out) {
        Fail("cannot open " + file.string() + ": " + why);
        return false;
    }
    const bool written = std::fwrite(line.data(), 1, line.size(), out) == line.size();
    const int writeErrno = errno;
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) {
        // A half line would spoil the one after it; cut the file back to where it was.
        std::error_code ignored;
        if (std::filesystem::exists(file, ignored))
            std::filesystem::resize_file(file, ec ? 0 : size, ignored);
        Fail("cannot write " + file.string() + ": " + std::strerror(written ? errno : writeErrno));
        return false;
    }
    return true;
}

void EventsFile::Fail(const std::string& why) {
    if (failureLogged_) return;
    failureLogged_ = true;
    engine::Log::Error("analytics: " + why + "; events are dropped until the file can be written");
}
