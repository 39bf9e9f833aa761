/*
 * Turns the text of a script, one command to a line, into a list of checked ScriptCommands;
 * nothing is run here. Script::Load opens the file, refuses what is not a regular file of bounded
 * size, and passes each line from LineReader to AddLine, which drops the comment, splits the rest
 * into words and has ParseLine check them against the table in Shapes(). The parsing helpers
 * return a message, with "" for success, and AddLine puts the file and line number before it. The
 * first bad line ends the load, so a caller gets a whole script or none.
 */
#include "app/Script.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace {

using Kind = ScriptCommand::Kind;

// What a number of a command stands for, and the values it may take.
struct Sort {
    // Both ends are allowed values.
    double low, high;
    // Judged by value, not spelling: "2.0" passes, "2.5" does not.
    bool whole;
    // Completes the range message in Checked, "tap takes a window coordinate, a number from ...",
    // so it carries its own article where it needs one.
    const char* what;
};

constexpr Sort kCoordinate{-100000, 100000, false, "a window coordinate"};
constexpr Sort kDistance{0, 100000, false, "a distance in pixels"};
// Zero passes here, for waits and gesture times; ParseLine refuses it separately as a timeout of
// "until".
constexpr Sort kSeconds{0, 86400, false, "seconds"};
constexpr Sort kFrames{0, 1000000, true, "a frame count"};
constexpr Sort kColour{0, 9999, true, "a colour number"};
constexpr Sort kCells{0, 1000000, true, "a cell count"};
constexpr Sort kSteps{-1000, 1000, true, "wheel steps"};

// How ParseLine reads one command. A command that takes numbers needs required + optional entries
// in sorts, because they are indexed by argument position without a further check. Text commands
// return before that and leave sorts empty. "until" has a branch of its own and uses fallback as
// its timeout.
struct Shape {
    Kind kind;
    int required;              // numbers that must be there (after the text argument, if any)
    int optional;              // numbers that may follow
    bool text;                 // a first word that is not a number (name, file, key)
    float fallback;            // value of the first optional number when it is left out
    std::vector<Sort> sorts{}; // one for each number, required then optional
};

// The fallbacks are not checked against their sorts: "paint" without a count gets 1e9, above the
// 1000000 that kCells lets a script write.
const std::map<std::string, Shape, std::less<>>& Shapes() {
    static const std::map<std::string, Shape, std::less<>> shapes = {
        {"wait", {Kind::Wait, 1, 0, false, 0, {kSeconds}}},
        {"frames", {Kind::Frames, 1, 0, false, 0, {kFrames}}},
        {"until", {Kind::Until, 0, 0, true, 30}},
        {"play", {Kind::Play, 0, 0, true, 0}},
        {"tap", {Kind::Tap, 2, 0, false, 0, {kCoordinate, kCoordinate}}},
        {"drag",
         {Kind::Drag, 4, 1, false, 0.25f, {kCoordinate, kCoordinate, kCoordinate, kCoordinate, kSeconds}}},
        {"pinch",
         {Kind::Pinch, 4, 1, false, 0.5f, {kCoordinate, kCoordinate, kDistance, kDistance, kSeconds}}},
        {"wheel", {Kind::Wheel, 3, 0, false, 0, {kCoordinate, kCoordinate, kSteps}}},
        {"key", {Kind::Key, 0, 0, true, 0}},
        {"click", {Kind::Click, 0, 0, true, 0}},
        {"place", {Kind::Place, 0, 0, true, 0}},
        {"select", {Kind::Select, 1, 0, false, 0, {kColour}}},
        {"paint", {Kind::Paint, 1, 1, false, 1e9f, {kColour, kCells}}},
        {"paint-all", {Kind::PaintAll, 0, 0, false, 0}},
        {"tool", {Kind::Tool, 0, 0, true, 0}},
        {"clock", {Kind::Clock, 0, 0, true, 0}},
        {"screenshot", {Kind::Screenshot, 0, 0, true, 0}},
        {"export", {Kind::Export, 0, 0, true, 0}},
        {"import", {Kind::Import, 0, 0, true, 0}},
        {"state", {Kind::State, 0, 0, false, 0}},
        {"quit", {Kind::Quit, 0, 0, false, 0}},
    };
    return shapes;
}

// The conditions of "until", and whether each takes an argument.
const std::map<std::string, bool, std::less<>>& Conditions() {
    // The flag decides which word is the timeout: in "until layout 5" the 5 is the timeout, in
    // "until painted 5" it is the argument and the timeout stays at its default.
    static const std::map<std::string, bool, std::less<>> conditions = {
        {"window", true}, {"hidden", true},  {"scene", true},
        {"state", true},  {"layout", false}, {"painted", true},
    };
    return conditions;
}

// The word must be used up to its last character, so "12px" is refused, and so is "+5", since
// from_chars takes no plus sign. It does read "inf" and "nan", hence the isfinite test.
std::optional<double> Number(std::string_view word) {
    double value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string Quoted(std::string_view word) {
    return "\"" + ScriptExcerpt(word) + "\"";
}

// A number of a command within its sort's range; "" or the message.
std::string Checked(std::string_view word, const Sort& sort, const std::string& command, float* out) {
    std::optional<double> value = Number(word);
    if (!value) return fmt::format("{} is not a number", Quoted(word));
    // Compared as double, before the narrowing to float could round a value just outside the range
    // onto its limit. On failure *out keeps what it held.
    if (*value < sort.low || *value > sort.high || (sort.whole && std::floor(*value) != *value))
        return fmt::format("{} is out of range: {} takes {}, a {}number from {} to {}", Quoted(word), command,
                           sort.what, sort.whole ? "whole " : "", sort.low, sort.high);
    *out = float(*value);
    return "";
}

} // namespace

std::string ScriptExcerpt(std::string_view text) {
    constexpr size_t kLongest = 40;
    // At most 40 bytes are kept. Bytes of the form 10xxxxxx continue a UTF-8 character, so the
    // loop below steps back to the character's first byte: a two-byte character at bytes 39 and 40
    // moves the cut from 40 to 39 and is left out whole.
    size_t cut = std::min(text.size(), kLongest);
    // Cut between characters, not inside one.
    while (cut < text.size() && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    std::string excerpt(text.substr(0, cut));
    // Line ends, escapes and other control characters would upset a one-line message. The cast
    // matters where char is signed: UTF-8 bytes would be negative there and would turn into '?' as
    // well.
    for (char& c : excerpt)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    if (cut < text.size()) excerpt += "...";
    return excerpt;
}

std::optional<double> ClockSeconds(std::string_view text) {
    // from_chars knows a minus but no plus, so the plus of "+3600" goes first. A lone "+" leaves
    // an empty text, which is refused below.
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

namespace {

// Splits at any white space, a carriage return included, so lines ending in CR LF read the same as
// those ending in LF.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Reads one non-empty line; returns an error message or "".
std::string ParseLine(const std::vector<std::string>& words, ScriptCommand& out) {
    // words must not be empty; AddLine skips blank lines before it calls. After an error out may
    // be partly filled, and the caller drops it.
    auto shape = Shapes().find(words[0]);
    if (shape == Shapes().end()) return fmt::format("unknown command {}", Quoted(words[0]));
    const Shape& s = shape->second;
    out.kind = s.kind;
    // The argument is a single word here, unlike the names below, so that a timeout can follow it:
    // "until painted 120 10" gives text "painted", condition "120" and numbers {10}.
    if (s.kind == Kind::Until) {
        if (words.size() < 2) return "until needs a condition";
        auto condition = Conditions().find(words[1]);
        if (condition == Conditions().end()) return fmt::format("unknown condition {}", Quoted(words[1]));
        out.text = words[1];
        size_t next = 2;
        if (condition->second) {
            if (words.size() < 3) return fmt::format("until {} needs an argument", words[1]);
            out.condition = words[2];
            // Parsed for the check alone; the condition itself stays text.
            float count = 0;
            if (out.text == "painted")
                if (std::string message = Checked(words[2], kCells, "until painted", &count);
                    !message.empty())
                    return message;
            next = 3;
        }
        float timeout = s.fallback;
        if (words.size() > next) {
            if (std::string message = Checked(words[next], kSeconds, "until", &timeout); !message.empty())
                return message;
            if (timeout <= 0) return fmt::format("{} is not a timeout in seconds", Quoted(words[next]));
        }
        if (words.size() > next + 1) return "too many arguments";
        out.numbers = {timeout};
        return "";
    }
    if (s.text) {
        if (words.size() < 2) return fmt::format("{} needs an argument", words[0]);
        // Names may hold spaces ("btn_GOTO SCENES"): the rest of the line is the name.
        std::string joined = words[1];
        // Words were split at white space, so a run of spaces within a name comes back as one.
        for (size_t i = 2; i < words.size(); ++i)
            joined += " " + words[i];
        out.text = joined;
        if (s.kind == Kind::Tool && joined != "bucket" && joined != "magnifier" && joined != "bomb")
            return fmt::format("unknown tool {} (bucket, magnifier or bomb)", Quoted(joined));
        if (s.kind == Kind::Clock) {
            // Seconds are kept as text: a float would round a year's worth of them.
            std::optional<double> seconds = ClockSeconds(joined);
            if (!seconds)
                return fmt::format("{} is not a number of seconds (clock +SECONDS or clock -SECONDS)",
                                   Quoted(joined));
            if (std::abs(*seconds) > kClockReach)
                return fmt::format("{} is out of range: clock moves by at most {} seconds either way",
                                   Quoted(joined), kClockReach);
        }
        return "";
    }
    // The two count checks keep i - 1 below required + optional in the loop, and so within sorts.
    const size_t given = words.size() - 1;
    if (given < size_t(s.required)) return fmt::format("{} needs {} numbers", words[0], s.required);
    if (given > size_t(s.required + s.optional)) return "too many arguments";
    for (size_t i = 1; i < words.size(); ++i) {
        float value = 0;
        if (std::string message = Checked(words[i], s.sorts[i - 1], words[0], &value); !message.empty())
            return message;
        out.numbers.push_back(value);
    }
    // Whoever reads the command finds the optional number in place either way: "drag 10 20 30 40"
    // yields 10, 20, 30, 40, 0.25. A single value is added, which suffices while no command has
    // more than one optional number.
    if (s.optional > 0 && given == size_t(s.required)) out.numbers.push_back(s.fallback);
    return "";
}

// A regular file's lines, each at most Script::kMaxLine bytes, the whole at most Script::kMaxSize:
// memory stays bounded whatever the file holds.
class LineReader {
public:
    enum class Stop { None, End, LongLine, TooBig, Error };

    // The descriptor is borrowed: Load closes it, after the reader's last use.
    explicit LineReader(int fd) : fd_(fd) {}
    // The next line without its end; nullopt once stop() says why there is none.
    std::optional<std::string> Next() {
        for (;;) {
            // Lines already in pending_ are handed out before more is read. The search starts at
            // scanned_, so a long line arriving in several chunks is not searched again from its
            // start.
            if (size_t end = pending_.find('\n', scanned_); end != std::string::npos) {
                std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                scanned_ = 0;
                if (line.size() > Script::kMaxLine) return Stopped(Stop::LongLine);
                return line;
            }
            scanned_ = pending_.size();
            // An unfinished line that is already too long stops here, without waiting for its end.
            if (pending_.size() > Script::kMaxLine) return Stopped(Stop::LongLine);
            if (ended_) {
                if (pending_.empty()) return Stopped(Stop::End);
                // The last line may lack a line end. Emptying pending_ makes the next call report
                // End, so "a\nb" gives two lines, and "a\n" one with no empty line after it.
                return std::exchange(pending_, {});
            }
            char chunk[16384];
            const ssize_t got = ::read(fd_, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                // Kept at once, because later calls may overwrite errno before Load builds its
                // message.
                errno_ = errno;
                return Stopped(Stop::Error);
            }
            ended_ = got == 0;
            total_ += size_t(got);
            // Counted before the append, and needed besides the size check in Load, since the file
            // can grow while it is read.
            if (total_ > Script::kMaxSize) return Stopped(Stop::TooBig);
            pending_.append(chunk, size_t(got));
        }
    }
    Stop stop() const { return stop_; }
    int error() const { return errno_; }

private:
    std::optional<std::string> Stopped(Stop why) {
        stop_ = why;
        return std::nullopt;
    }

    int fd_;
    std::string pending_;
    size_t scanned_ = 0; // bytes of pending_ known to hold no line end
    size_t total_ = 0;
    bool ended_ = false;
    Stop stop_ = Stop::None;
    int errno_ = 0;
};

std::string TooBig() {
    return fmt::format("longer than {} bytes, more than a script holds", Script::kMaxSize);
}

std::string LongLine() {
    return fmt::format("a line is longer than {} bytes", Script::kMaxLine);
}

// Why a file that is there is not read as a script ("" for a regular file).
std::string NotAScript(const struct stat& status) {
    // The status comes from the open descriptor, so a symbolic link is judged by the file it leads
    // to.
    if (S_ISREG(status.st_mode)) return "";
    if (S_ISDIR(status.st_mode)) return "a folder, not a script file";
    if (S_ISFIFO(status.st_mode)) return "a pipe (FIFO), not a script file";
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return "a device, not a script file";
    return "not a regular file, so not read as a script";
}

} // namespace

bool Script::AddLine(std::string_view line, int number, std::string* error) {
    // The limit covers the whole line, comment included.
    if (line.size() > kMaxLine) {
        if (error) *error = fmt::format("{}:{}: {}", file, number, LongLine());
        return false;
    }
    // A '#' starts a comment wherever it stands, even inside a name, so no argument can contain
    // one.
    if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string> words = Words(line);
    if (words.empty()) return true;
    ScriptCommand command;
    command.line = number;
    if (std::string message = ParseLine(words, command); !message.empty()) {
        if (error) *error = fmt::format("{}:{}: {}", file, number, message);
        return false;
    }
    commands.push_back(std::move(command));
    return true;
}

std::optional<Script> Script::Load(const std::string& file, std::string* error) {
    auto fail = [&](const std::string& message) -> std::optional<Script> {
        if (error) *error = fmt::format("{}: {}", file, message);
        return std::nullopt;
    };
    // Opened without blocking, so that a pipe with no writer cannot hold the start; what it is
    // comes from the open file itself.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(fmt::format("cannot open the script ({})", std::strerror(errno)));
    // Closes the descriptor on every return below, failures included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return fail(fmt::format("cannot read the script ({})", std::strerror(errno)));
    if (std::string why = NotAScript(status); !why.empty()) return fail(why);
    if (status.st_size > off_t(kMaxSize)) return fail(TooBig());
    // A regular file reads as it would blocking.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    Script script;
    // Set before the first AddLine, whose messages name the file.
    script.file = file;
    LineReader reader(fd);
    int number = 0;
    // Blank and comment lines count too, so numbers match those of a text editor. AddLine has
    // already written the file and line into *error, so fail is not used here.
    while (std::optional<std::string> line = reader.Next())
        if (!script.AddLine(*line, ++number, error)) return std::nullopt;
    switch (reader.stop()) {
    case LineReader::Stop::LongLine:
        // The long line was never handed out, so number still stands at the line before it: after
        // three good lines it is 3 and the message says 4.
        if (error) *error = fmt::format("{}:{}: {}", file, number + 1, LongLine());
        return std::nullopt;
    case LineReader::Stop::TooBig:
        return fail(TooBig());
    case LineReader::Stop::Error:
        return fail(fmt::format("cannot read the script ({})", std::strerror(reader.error())));
    // End is what remains here; an empty file gives a script without commands, not an error.
    default:
        return script;
    }
}
