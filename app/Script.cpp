#include "app/Script.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include <fmt/format.h>

namespace {

using Kind = ScriptCommand::Kind;

struct Shape {
    Kind kind;
    int required;   // numbers that must be there (after the text argument, if any)
    int optional;   // numbers that may follow
    bool text;      // a first word that is not a number (name, file, key)
    float fallback; // value of the first optional number when it is left out
};

const std::map<std::string, Shape, std::less<>>& Shapes() {
    static const std::map<std::string, Shape, std::less<>> shapes = {
        {"wait", {Kind::Wait, 1, 0, false, 0}},
        {"frames", {Kind::Frames, 1, 0, false, 0}},
        {"until", {Kind::Until, 0, 0, true, 30}},
        {"play", {Kind::Play, 0, 0, true, 0}},
        {"tap", {Kind::Tap, 2, 0, false, 0}},
        {"drag", {Kind::Drag, 4, 1, false, 0.25f}},
        {"pinch", {Kind::Pinch, 4, 1, false, 0.5f}},
        {"wheel", {Kind::Wheel, 3, 0, false, 0}},
        {"key", {Kind::Key, 0, 0, true, 0}},
        {"click", {Kind::Click, 0, 0, true, 0}},
        {"place", {Kind::Place, 0, 0, true, 0}},
        {"select", {Kind::Select, 1, 0, false, 0}},
        {"paint", {Kind::Paint, 1, 1, false, 1e9f}},
        {"paint-all", {Kind::PaintAll, 0, 0, false, 0}},
        {"tool", {Kind::Tool, 0, 0, true, 0}},
        {"clock", {Kind::Clock, 0, 0, true, 0}},
        {"screenshot", {Kind::Screenshot, 0, 0, true, 0}},
        {"state", {Kind::State, 0, 0, false, 0}},
        {"quit", {Kind::Quit, 0, 0, false, 0}},
    };
    return shapes;
}

// The conditions of "until", and whether each takes an argument.
const std::map<std::string, bool, std::less<>>& Conditions() {
    static const std::map<std::string, bool, std::less<>> conditions = {
        {"window", true}, {"hidden", true},  {"scene", true},
        {"state", true},  {"layout", false}, {"painted", true},
    };
    return conditions;
}

std::optional<float> Number(std::string_view word) {
    float value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

} // namespace

std::optional<double> ClockSeconds(std::string_view text) {
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

namespace {

std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Reads one non-empty line; returns an error message or "".
std::string ParseLine(const std::vector<std::string>& words, ScriptCommand& out) {
    auto shape = Shapes().find(words[0]);
    if (shape == Shapes().end()) return fmt::format("unknown command \"{}\"", words[0]);
    const Shape& s = shape->second;
    out.kind = s.kind;
    size_t next = 1;
    if (s.kind == Kind::Until) {
        if (words.size() < 2) return "until needs a condition";
        auto condition = Conditions().find(words[1]);
        if (condition == Conditions().end()) return fmt::format("unknown condition \"{}\"", words[1]);
        out.text = words[1];
        next = 2;
        if (condition->second) {
            if (words.size() < 3) return fmt::format("until {} needs an argument", words[1]);
            out.condition = words[2];
            if (out.text == "painted" && !Number(out.condition))
                return fmt::format("\"{}\" is not a number", words[2]);
            next = 3;
        }
        std::optional<float> timeout =
            words.size() > next ? Number(words[next]) : std::optional<float>(s.fallback);
        if (!timeout || *timeout <= 0) return fmt::format("\"{}\" is not a timeout in seconds", words[next]);
        if (words.size() > next + 1) return "too many arguments";
        out.numbers = {*timeout};
        return "";
    }
    if (s.text) {
        if (words.size() < 2) return fmt::format("{} needs an argument", words[0]);
        // Names may hold spaces ("btn_GOTO SCENES"): the rest of the line is the name.
        std::string joined = words[1];
        for (size_t i = 2; i < words.size(); ++i)
            joined += " " + words[i];
        out.text = joined;
        if (s.kind == Kind::Tool && joined != "bucket" && joined != "magnifier" && joined != "bomb")
            return fmt::format("unknown tool \"{}\" (bucket, magnifier or bomb)", joined);
        if (s.kind == Kind::Clock) {
            // Seconds are kept as text: a float would round a year's worth of them.
            if (!ClockSeconds(joined))
                return fmt::format("\"{}\" is not a number of seconds (clock +SECONDS or clock -SECONDS)",
                                   joined);
        }
        return "";
    }
    const size_t given = words.size() - next;
    if (given < size_t(s.required)) return fmt::format("{} needs {} numbers", words[0], s.required);
    if (given > size_t(s.required + s.optional)) return "too many arguments";
    for (size_t i = next; i < words.size(); ++i) {
        std::optional<float> value = Number(words[i]);
        if (!value) return fmt::format("\"{}\" is not a number", words[i]);
        out.numbers.push_back(*value);
    }
    if (s.optional > 0 && given == size_t(s.required)) out.numbers.push_back(s.fallback);
    for (float v : out.numbers)
        if ((s.kind == Kind::Wait || s.kind == Kind::Frames || s.kind == Kind::Paint) && v < 0)
            return "a negative count or time";
    return "";
}

} // namespace

std::optional<Script> Script::Parse(std::string_view text, const std::string& file, std::string* error) {
    Script script;
    script.file = file;
    int lineNumber = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        std::vector<std::string> words = Words(line);
        if (words.empty()) {
            if (end == text.size()) break;
            continue;
        }
        ScriptCommand command;
        command.line = lineNumber;
        if (std::string message = ParseLine(words, command); !message.empty()) {
            if (error) *error = fmt::format("{}:{}: {}", file, lineNumber, message);
            return std::nullopt;
        }
        script.commands.push_back(std::move(command));
        if (end == text.size()) break;
    }
    return script;
}

std::optional<Script> Script::Load(const std::string& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = fmt::format("{}: cannot open the script", file);
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file, error);
}
