/*
 * Reads a terrain source by splitting it between two readers. ParseSceneSource hands lines with a
 * terrain keyword to Reader, which writes straight into the SceneSource, and collects the rest for
 * ParseModelSource. The checks that need both halves, such as ground against the terrain's height,
 * come last. Any failure is logged and gives nullopt, so a half-filled result never leaves the
 * parser.
 */
#include "tools/scenegen/SceneSource.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace {

// '\r' counts as a space, so files with Windows line ends split the same way.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (i > start) words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

// The whole word has to be a number: for "12x" the parse stops at the x and the result is false,
// though out already holds 12. Callers must not use out after a failure.
bool ToFloat(const std::string& word, float& out) {
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && ptr == word.data() + word.size();
}

bool ToColour(const std::string& word, Rgba8& out) {
    if (word.size() != 7 || word[0] != '#') return false;
    unsigned v = 0;
    auto [ptr, ec] = std::from_chars(word.data() + 1, word.data() + 7, v, 16);
    if (ec != std::errc() || ptr != word.data() + 7) return false;
    // The casts keep the low 8 bits: #FFE2B8 gives FF from v >> 16, E2 from v >> 8 and B8 from v
    // itself.
    out = {std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v), 255};
    return true;
}

bool IsTerrainLine(const std::vector<std::string>& w) {
    // Rows of "front" and "slab" blocks are single words, so a word with arguments is never a row.
    if (w.size() < 2) return false;
    const std::string& v = w[0];
    return v == "scale" || v == "modelscale" || v == "ground" || v == "sun" || v == "sky" || v == "fog" ||
           v == "spot";
}

class Reader {
public:
    Reader(SceneSource& out, std::string_view file) : out_(out), file_(file) {}

    // Needs at least one word in w, and a keyword that IsTerrainLine accepts, since whatever isn't
    // matched here is read as a spot.
    bool Line(int lineNo, std::string_view raw, const std::vector<std::string>& w) {
        line_ = lineNo;
        const std::string& v = w[0];
        if (v == "scale") return Number(w, 1, out_.scale, true);
        if (v == "modelscale") return Number(w, 1, out_.modelScale, true);
        if (v == "ground") {
            float g = 0;
            // The round trip through int rejects fractions: 4.5 becomes 4 and differs.
            if (!Number(w, 1, g, false) || g < 0 || g != float(int(g)))
                return Fail("\"ground\" needs a whole cell height");
            out_.ground = int(g);
            return true;
        }
        if (v == "sun") {
            // The word count is tested first, which keeps the indexes after it in range.
            if (w.size() != 5 || !ToColour(w[1], out_.sunColour) || !ToFloat(w[2], out_.sunIntensity) ||
                !ToFloat(w[3], out_.sunPitch) || !ToFloat(w[4], out_.sunYaw))
                return Fail("\"sun\" needs #rrggbb, an intensity, a pitch and a yaw");
            return true;
        }
        if (v == "sky") {
            if (w.size() != 3 || !ToColour(w[1], out_.skyTop) || !ToColour(w[2], out_.skyBottom))
                return Fail("\"sky\" needs the top and bottom colours #rrggbb");
            return true;
        }
        if (v == "fog") {
            // The distances are compared only once both have been read, so equal ones fail as
            // well.
            if (w.size() != 4 || !ToColour(w[1], out_.fogColour) || !ToFloat(w[2], out_.fogStart) ||
                !ToFloat(w[3], out_.fogEnd) || out_.fogEnd <= out_.fogStart)
                return Fail("\"fog\" needs #rrggbb, a start and a farther end distance");
            return true;
        }
        return Spot(raw, w);
    }

private:
    bool Fail(std::string_view message) {
        engine::Log::Error(fmt::format("{}:{}: {}", file_, line_, message));
        return false;
    }

    bool Number(const std::vector<std::string>& w, std::size_t i, float& out, bool positive) {
        // The count must match exactly, so extra words after the number fail too.
        if (w.size() != i + 1 || !ToFloat(w[i], out) || (positive && out <= 0))
            return Fail(fmt::format("\"{}\" needs one number{}", w[0], positive ? " above 0" : ""));
        return true;
    }

    // spot NAME x z [yaw]: the name may hold spaces, so the numbers are read from the end.
    bool Spot(std::string_view raw, const std::vector<std::string>& w) {
        SceneSpot s;
        s.line = line_;
        auto numberAt = [&](std::size_t fromEnd, float& out) { return ToFloat(w[w.size() - fromEnd], out); };
        std::size_t numbers = 2;
        // Yaw is tried into a local first. "spot Oak Tree 10 12" has five words, so 12 is read as
        // yaw and 10 as z before "Tree" fails as x; the second branch then reads z = 12 and x = 10
        // afresh, and s.yaw stays 0.
        float yaw = 0;
        // Three numbers at the end always mean x, z and yaw. A name that ends in a number
        // therefore needs its yaw written out: "spot Car 2 10 12" is "Car" at (2, 10) turned by
        // 12, while "spot Car 2 10 12 0" is "Car 2" at (10, 12).
        if (w.size() >= 5 && numberAt(1, yaw) && numberAt(2, s.z) && numberAt(3, s.x)) {
            numbers = 3;
            s.yaw = yaw;
        } else if (w.size() < 4 || !numberAt(1, s.z) || !numberAt(2, s.x)) {
            return Fail("\"spot\" needs a model name, x, z and an optional yaw");
        }
        // The name is the text between "spot" and the numbers, as written.
        std::string_view text = raw;
        std::size_t start = text.find("spot") + 4;
        std::size_t end = text.size();
        // Steps back over the numbers from the right, each search starting just before the number
        // found last. In "spot Oak Tree 10 12" end moves from 19 to 17 and then to 14, which
        // leaves " Oak Tree " to trim. Spaces inside the name stay as written.
        for (std::size_t k = 0; k < numbers; ++k)
            end = text.rfind(w[w.size() - 1 - k], end - 1);
        std::string_view name = text.substr(start, end - start);
        while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
            name.remove_prefix(1);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
            name.remove_suffix(1);
        if (name.empty()) return Fail("\"spot\" needs a model name");
        s.name = std::string(name);
        out_.spots.push_back(std::move(s));
        return true;
    }

    SceneSource& out_;
    std::string file_;
    int line_ = 0;
};

} // namespace

std::optional<SceneSource> ParseSceneSource(std::string_view text, std::string_view fileName) {
    SceneSource out;
    out.file = std::string(fileName);
    Reader reader(out, fileName);
    // The terrain lines are blanked for the model reader, so its messages keep their line numbers.
    std::string modelText;
    bool ok = true;
    int lineNo = 0;
    std::size_t start = 0;
    // The <= lets empty text count as one line, and text that ends in a newline gives one last
    // empty line.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        ++lineNo;
        const std::vector<std::string> w = Words(line);
        if (!w.empty() && w[0][0] != '#' && IsTerrainLine(w)) {
            // The call stands before ok, so && can't skip it: later bad lines are still read and
            // logged after a first failure.
            ok = reader.Line(lineNo, line, w) && ok;
        } else {
            modelText.append(line);
        }
        modelText.push_back('\n');
        start = end + 1;
    }
    // Runs even when a terrain line has failed, so one run shows the messages of both readers.
    std::optional<ModelSource> terrain = ParseModelSource(modelText, fileName);
    if (!terrain || !ok) return std::nullopt;
    if (terrain->scenery.empty()) {
        engine::Log::Error(fmt::format("{}: a terrain needs a \"scenery\" line", fileName));
        return std::nullopt;
    }
    // Heights count from 0, so a terrain 6 cells high allows ground 0..5.
    if (out.ground >= terrain->model.SizeY()) {
        engine::Log::Error(fmt::format("{}: \"ground\" {} is above the terrain's height {}", fileName,
                                       out.ground, terrain->model.SizeY()));
        return std::nullopt;
    }
    out.terrain = std::move(*terrain);
    return out;
}

std::optional<SceneSource> LoadSceneSource(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Log::Error("cannot read terrain source " + path);
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseSceneSource(text.str(), path);
}
