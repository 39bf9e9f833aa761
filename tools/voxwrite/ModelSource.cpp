/*
 * Turns the text of a model source into a filled VoxelModel, or logs the reason and gives nothing.
 * A Reader cuts the text into lines, takes the header values straight into its ModelSource and
 * stores the operations as a tree of Op, with repeat bodies nested. Operations run only once the
 * text has been parsed and the header checked, so header lines may also stand between or after
 * them. They run in file order on one shared model, so later ones draw over, recolour, clear or
 * mirror what earlier ones left. Failures travel up as false after being logged, and the first one
 * ends the reading.
 */
#include "tools/voxwrite/ModelSource.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/core/Log.h"
#include "tools/voxwrite/ModelTable.h"

namespace {

// Shapes count a cell as inside when its centre lies within the radius plus this margin; without
// it, round shapes of small radius come out as crosses.
constexpr float kRoundMargin = 0.3f;
// A side of 256 gives coordinates 0 to 255, which is all a byte can hold.
constexpr int kMaxSide = 256; // the .vox format stores coordinates in one byte

// One parsed operation. words[0] is the verb, since a leading "paint" is taken off and kept as the
// flag. The other words stay text until the operation runs, so a bad number is reported then, with
// the line stored here.
struct Op {
    int line = 0;
    bool paint = false; // recolour occupied cells only
    std::vector<std::string> words;
    std::vector<std::string> rows; // for "front" and "slab"
    std::vector<Op> body;          // for "repeat"
};

// The sum of the steps of the enclosing repeats, in whole cells; it is zero at the top level.
struct Offset {
    int x = 0, y = 0, z = 0;
};

// Runs of blanks count as one gap, and the length check before storing keeps trailing blanks from
// adding an empty word.
std::vector<std::string> SplitWords(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start) words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

// Dropping '\r' at the end makes files with Windows line ends read like the others.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The rest of a line after its first word, for header values that hold spaces ("Dream Town").
std::string RestOfLine(std::string_view line) {
    // Trimmed first so that the blank found next is the one after the first word, not the
    // indentation before it.
    line = Trim(line);
    std::size_t space = line.find_first_of(" \t");
    return space == std::string_view::npos ? std::string() : std::string(Trim(line.substr(space)));
}

// Good for one Run, which moves the result out. The Reader keeps views into the caller's text, so
// that text must outlive it.
class Reader {
public:
    Reader(std::string_view text, std::string_view fileName) : text_(text), file_(fileName) {}

    std::optional<ModelSource> Run() {
        SplitLines();
        std::size_t next = 0;
        std::vector<Op> ops;
        // The whole text is parsed before anything is drawn: the size and every colour key are
        // then known, wherever their lines stand.
        if (!ReadBlock(next, ops, false)) return std::nullopt;
        if (!CheckHeader()) return std::nullopt;
        for (const Op& op : ops)
            if (!Execute(op, {})) return std::nullopt;
        // A member is not moved implicitly on return; without the move the whole model would be
        // copied.
        return std::move(source_);
    }

private:
    // Returns false so that a caller can log and give up in a single return statement.
    bool Fail(int line, std::string_view message) {
        engine::Log::Error(fmt::format("{}:{}: {}", file_, line, message));
        return false;
    }

    void SplitLines() {
        std::size_t start = 0;
        // The test is <= so that the last line counts even without a newline. For "a\nb" (size 3)
        // the starts are 0 and 2, then 4 ends the loop; an empty text gives one empty line.
        while (start <= text_.size()) {
            std::size_t end = text_.find('\n', start);
            if (end == std::string_view::npos) end = text_.size();
            lines_.push_back(text_.substr(start, end - start));
            start = end + 1;
        }
    }

    // Reads header lines and operations up to "end" (inside a block) or the end of the text.
    bool ReadBlock(std::size_t& next, std::vector<Op>& ops, bool nested) {
        // next is shared with the nested calls: an inner block consumes its lines up to and
        // including its "end", and the outer loop carries on after it.
        while (next < lines_.size()) {
            int lineNo = static_cast<int>(next) + 1;
            std::string_view raw = lines_[next++];
            std::string_view line = Trim(raw);
            if (line.empty() || line.front() == '#') continue;
            std::vector<std::string> words = SplitWords(line);
            // Only the first word is compared, so words after "end" are ignored here, while
            // ReadRows wants "end" alone on its line.
            if (words[0] == "end") {
                if (!nested) return Fail(lineNo, "\"end\" without an open block");
                return true;
            }
            // Header words count only at the top level. Inside a repeat they are stored as
            // operations, which Execute then refuses as unknown.
            if (!nested && IsHeader(words[0])) {
                if (!ReadHeader(lineNo, raw, words)) return false;
                continue;
            }
            Op op;
            op.line = lineNo;
            // Removing the word gives painted and plain operations the same word positions, so the
            // code that runs them needs no second layout.
            if (words[0] == "paint") {
                op.paint = true;
                words.erase(words.begin());
                if (words.empty()) return Fail(lineNo, "\"paint\" needs a shape");
            }
            op.words = std::move(words);
            // Read from op.words because the local list has just been moved away.
            const std::string& verb = op.words[0];
            if (verb == "front" || verb == "slab") {
                if (!ReadRows(next, op.rows)) return Fail(lineNo, "\"" + verb + "\" block without \"end\"");
            } else if (verb == "repeat") {
                // The nested call has already logged its own error, so this adds none. ReadRows
                // logs nothing, which is why its failure is reported above, at the line that
                // opened the block.
                if (!ReadBlock(next, op.body, true)) return false;
            }
            ops.push_back(std::move(op));
        }
        if (nested) return Fail(static_cast<int>(lines_.size()), "block without \"end\"");
        return true;
    }

    // Skipped blank and '#' lines do not count as rows, so an untouched row of a picture has to be
    // written with '.'. Rows are trimmed, so the first visible character is column 0.
    bool ReadRows(std::size_t& next, std::vector<std::string>& rows) {
        while (next < lines_.size()) {
            std::string_view line = Trim(lines_[next++]);
            if (line == "end") return true;
            if (line.empty() || line.front() == '#') continue;
            rows.emplace_back(line);
        }
        return false;
    }

    static bool IsHeader(const std::string& word) {
        return word == "name" || word == "key" || word == "scenery" || word == "category" || word == "size" ||
               word == "colour";
    }

    // raw is passed next to words because splitting loses the spacing inside a name or note. A
    // repeated name, key, scenery or category replaces the earlier value, while a second size or a
    // colour key used twice fails.
    bool ReadHeader(int lineNo, std::string_view raw, const std::vector<std::string>& words) {
        const std::string& what = words[0];
        if (what == "name" || what == "key" || what == "scenery" || what == "category") {
            std::string value = RestOfLine(raw);
            if (value.empty()) return Fail(lineNo, "\"" + what + "\" needs a value");
            if (what == "name") {
                if (auto bad = BadModelName(value)) return Fail(lineNo, *bad);
                source_.name = value;
            }
            if (what == "key") source_.key = value;
            if (what == "scenery") {
                if (value != "Dream Town" && value != "Dream Island" && value != "Dream Home")
                    return Fail(lineNo, "unknown scenery \"" + value + "\"");
                source_.scenery = value;
            }
            if (what == "category") source_.category = value;
            return true;
        }
        if (what == "size") {
            int s[3];
            if (words.size() != 4) return Fail(lineNo, "\"size\" needs x y z");
            for (int i = 0; i < 3; ++i) {
                if (!ToInt(words[i + 1], s[i]) || s[i] < 1 || s[i] > kMaxSide)
                    return Fail(lineNo, fmt::format("size must be 1 to {} on each axis", kMaxSide));
            }
            // A SizeX of 0 stands for "no size read yet", here and in CheckHeader.
            if (source_.model.SizeX() != 0) return Fail(lineNo, "\"size\" given twice");
            // Colour lines may come before the size line and write into the model's palette, so it
            // is carried over to the new model.
            auto palette = source_.model.palette;
            source_.model = VoxelModel(s[0], s[1], s[2]);
            source_.model.palette = palette;
            return true;
        }
        // colour KEY #rrggbb [note]
        if (words.size() < 3 || words[1].size() != 1 || words[2].size() != 7 || words[2][0] != '#')
            return Fail(lineNo, "\"colour\" needs a one-character key and #rrggbb");
        char key = words[1][0];
        // '.' and '-' mean "leave" and "clear" in rows, and '-' also clears as a brush. A row
        // starting with '#' would be skipped as a comment.
        if (key == '.' || key == '-' || key == '#')
            return Fail(lineNo, "'.', '-' and '#' are not colour keys");
        if (ColourByte(key) != 0) return Fail(lineNo, std::string("colour key '") + key + "' given twice");
        // Cell value 0 means empty, which leaves the bytes 1 to 255 for colours.
        if (source_.colours.size() >= 255) return Fail(lineNo, "more than 255 colours");
        unsigned value = 0;
        auto [ptr, ec] = std::from_chars(words[2].data() + 1, words[2].data() + 7, value, 16);
        // The end pointer is checked too, because parsing stops quietly at the first character
        // that is not a hex digit: "#12zz56" would otherwise pass as 0x12.
        if (ec != std::errc() || ptr != words[2].data() + 7) return Fail(lineNo, "bad colour " + words[2]);
        ModelColour colour;
        colour.key = key;
        // The casts keep the low eight bits: #1a2b3c gives 0x1a, then 0x1a2b cut to 0x2b, then
        // 0x3c. Alpha is always opaque.
        colour.colour = {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                         static_cast<std::uint8_t>(value), 255};
        std::string rest = RestOfLine(raw);
        // The note is whatever follows the colour word. The key before it is one character and not
        // '#', so the first match is the colour itself.
        std::size_t hex = rest.find(words[2]);
        colour.note = std::string(Trim(std::string_view(rest).substr(hex + words[2].size())));
        // The palette counts from 0 while cell bytes count from 1: the first colour sits in
        // palette[0] and is drawn as byte 1. This must come before the push_back, which changes
        // the size used as the index.
        source_.model.palette[source_.colours.size()] = colour.colour;
        source_.colours.push_back(colour);
        return true;
    }

    bool CheckHeader() {
        if (source_.name.empty()) return Fail(1, "missing \"name\"");
        if (source_.key.empty()) return Fail(1, "missing \"key\"");
        // The cast matters: bytes of non-ASCII text can be negative as char, and isalnum is
        // undefined for such values.
        for (char c : source_.key)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
                return Fail(1, "\"key\" must be ASCII letters, digits and '_'");
        if (source_.model.SizeX() == 0) return Fail(1, "missing \"size\"");
        return true;
    }

    // 0 when the key is not in the legend.
    std::uint8_t ColourByte(char key) const {
        // The byte is the legend position plus 1, so the order of the colour lines decides the
        // values stored in the model. The limit of 255 colours keeps the cast from wrapping.
        for (std::size_t i = 0; i < source_.colours.size(); ++i)
            if (source_.colours[i].key == key) return static_cast<std::uint8_t>(i + 1);
        return 0;
    }

    // The whole word must be used up: "3.5" and "12a" stop early and fail. from_chars also refuses
    // a leading '+' and ignores the locale.
    static bool ToInt(const std::string& word, int& out) {
        auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
        return ec == std::errc() && ptr == word.data() + word.size();
    }
    static bool ToFloat(const std::string& word, float& out) {
        auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
        return ec == std::errc() && ptr == word.data() + word.size();
    }

    // What an operation does to one cell: set it, clear it, or recolour it when occupied.
    struct Brush {
        std::uint8_t colour = 0; // 0 = clear
        bool paint = false;
    };

    // Clipping happens here, so shapes may hang over the edges of the model and their callers need
    // not check. Painting an empty cell leaves it empty.
    void Apply(const Brush& brush, int x, int y, int z) {
        VoxelModel& m = source_.model;
        if (!m.Contains(x, y, z)) return;
        if (brush.paint && m.At(x, y, z) == 0) return;
        m.Set(x, y, z, brush.colour);
    }

    bool ReadBrush(const Op& op, Brush& brush) {
        if (op.words.size() < 2 || op.words[1].size() != 1)
            return Fail(op.line, "\"" + op.words[0] + "\" needs a colour key first");
        char key = op.words[1][0];
        brush.paint = op.paint;
        // Handled before the lookup because '-' is never in the legend and would be reported as an
        // unknown key.
        if (key == '-') {
            if (op.paint) return Fail(op.line, "\"paint\" needs a colour, not '-'");
            brush.colour = 0;
            return true;
        }
        brush.colour = ColourByte(key);
        if (brush.colour == 0) return Fail(op.line, std::string("unknown colour key '") + key + "'");
        return true;
    }

    // Reads the numbers after the verb and the colour key (from word `first` on).
    bool Numbers(const Op& op, std::size_t first, std::size_t minCount, std::size_t maxCount,
                 std::vector<float>& out) {
        // The min keeps the unsigned subtraction from wrapping to a huge count when there are
        // fewer words than first.
        std::size_t count = op.words.size() - std::min(first, op.words.size());
        if (count < minCount || count > maxCount) {
            return Fail(op.line,
                        minCount == maxCount
                            ? fmt::format("\"{}\" needs {} numbers", op.words[0], minCount)
                            : fmt::format("\"{}\" needs {} to {} numbers", op.words[0], minCount, maxCount));
        }
        out.clear();
        for (std::size_t i = first; i < op.words.size(); ++i) {
            float v = 0;
            if (!ToFloat(op.words[i], v)) return Fail(op.line, "not a number: " + op.words[i]);
            out.push_back(v);
        }
        return true;
    }

    // Calls fn for every cell whose centre lies in the box [lo, hi] (inclusive, any order).
    template <typename Fn>
    void ForBox(float x0, float y0, float z0, float x1, float y1, float z1, Fn fn) {
        // Rounds outwards to whole cells: x from 1.2 to 2.5 visits cells 1 to 3, so round shapes
        // and lines test the distance of each cell themselves. The range is also cut to the model,
        // and a box wholly outside leaves a start above its end, so fn is not called.
        const VoxelModel& m = source_.model;
        int ax = std::max(0, static_cast<int>(std::floor(std::min(x0, x1))));
        int ay = std::max(0, static_cast<int>(std::floor(std::min(y0, y1))));
        int az = std::max(0, static_cast<int>(std::floor(std::min(z0, z1))));
        int bx = std::min(m.SizeX() - 1, static_cast<int>(std::ceil(std::max(x0, x1))));
        int by = std::min(m.SizeY() - 1, static_cast<int>(std::ceil(std::max(y0, y1))));
        int bz = std::min(m.SizeZ() - 1, static_cast<int>(std::ceil(std::max(z0, z1))));
        for (int z = az; z <= bz; ++z)
            for (int y = ay; y <= by; ++y)
                for (int x = ax; x <= bx; ++x)
                    fn(x, y, z);
    }

    // Runs one operation shifted by at. Verbs with a word layout of their own are sent off first;
    // the rest share a colour key as their second word.
    bool Execute(const Op& op, Offset at) {
        const std::string& verb = op.words[0];
        if (verb == "repeat") return Repeat(op, at);
        // Gets no offset because it works on the whole model, even inside a repeat.
        if (verb == "mirror") return Mirror(op);
        if (verb == "front") return Front(op, at);
        if (verb == "slab") return Slab(op, at);
        Brush brush;
        // A new shape must be added to this list and get a branch below, since whatever passes
        // here unhandled ends up in Hills.
        if (verb == "box" || verb == "sphere" || verb == "ellipsoid" || verb == "tube" || verb == "line" ||
            verb == "gable" || verb == "pyramid" || verb == "hills") {
            if (!ReadBrush(op, brush)) return false;
        } else {
            return Fail(op.line, "unknown operation \"" + verb + "\"");
        }
        std::vector<float> n;
        const float ox = static_cast<float>(at.x), oy = static_cast<float>(at.y),
                    oz = static_cast<float>(at.z);
        if (verb == "box") {
            if (!Numbers(op, 2, 6, 6, n)) return false;
            ForBox(n[0] + ox, n[1] + oy, n[2] + oz, n[3] + ox, n[4] + oy, n[5] + oz,
                   [&](int x, int y, int z) { Apply(brush, x, y, z); });
            return true;
        }
        if (verb == "sphere" || verb == "ellipsoid") {
            bool sphere = verb == "sphere";
            if (!Numbers(op, 2, sphere ? 4 : 6, sphere ? 4 : 6, n)) return false;
            float cx = n[0] + ox, cy = n[1] + oy, cz = n[2] + oz;
            // With radius 2 the limit is 2.3, so a cell 2 across and 1 up (distance about 2.24) is
            // filled, which a limit of 2 would leave out. The margin also keeps the divisors below
            // above zero for radius 0.
            float rx = n[3] + kRoundMargin, ry = (sphere ? n[3] : n[4]) + kRoundMargin,
                  rz = (sphere ? n[3] : n[5]) + kRoundMargin;
            ForBox(cx - rx, cy - ry, cz - rz, cx + rx, cy + ry, cz + rz, [&](int x, int y, int z) {
                // Each distance is scaled by its own radius, so one test against 1 serves spheres
                // and ellipsoids alike.
                float dx = (x - cx) / rx, dy = (y - cy) / ry, dz = (z - cz) / rz;
                if (dx * dx + dy * dy + dz * dz <= 1.0f) Apply(brush, x, y, z);
            });
            return true;
        }
        if (verb == "tube") return Tube(op, brush, at);
        if (verb == "line") {
            // The optional seventh number is the radius; without it the line is thin.
            if (!Numbers(op, 2, 6, 7, n)) return false;
            DrawLine(brush, n[0] + ox, n[1] + oy, n[2] + oz, n[3] + ox, n[4] + oy, n[5] + oz,
                     n.size() > 6 ? n[6] : 0.0f);
            return true;
        }
        if (verb == "gable") return Gable(op, brush, at);
        if (verb == "pyramid") {
            if (!Numbers(op, 2, 6, 6, n)) return false;
            return Tapered(brush, n, at, true, true);
        }
        return Hills(op, brush, at);
    }

    void DrawLine(const Brush& brush, float x0, float y0, float z0, float x1, float y1, float z1,
                  float radius) {
        // Half a cell is added so that a line of radius 0 still reaches the cells it runs through.
        float r = radius + 0.5f;
        float dx = x1 - x0, dy = y1 - y0, dz = z1 - z0;
        float len2 = dx * dx + dy * dy + dz * dz;
        ForBox(std::min(x0, x1) - r, std::min(y0, y1) - r, std::min(z0, z1) - r, std::max(x0, x1) + r,
               std::max(y0, y1) + r, std::max(z0, z1) + r, [&](int x, int y, int z) {
                   // The position along the line of the point nearest the cell, 0 at the start and
                   // 1 at the end. Equal end points have no direction, so t is 0 there and the
                   // shape is a ball around that point.
                   float t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy + (z - z0) * dz) / len2 : 0.0f;
                   // Holds the nearest point between the two ends, which rounds them off. On a
                   // line from x 0 to x 4 the cell at x 5 gives t 1.25, held to 1, and is measured
                   // from x 4.
                   t = std::clamp(t, 0.0f, 1.0f);
                   float px = x0 + t * dx - x, py = y0 + t * dy - y, pz = z0 + t * dz - z;
                   if (px * px + py * py + pz * pz <= r * r) Apply(brush, x, y, z);
               });
    }

    // tube K axis x y z length r0 [r1]: a disc of radius r0 at (x, y, z) swept `length` cells along
    // the axis (backwards when negative), its radius going linearly to r1 (a cone when r1 is 0).
    bool Tube(const Op& op, const Brush& brush, Offset at) {
        if (op.words.size() < 3 || (op.words[2] != "x" && op.words[2] != "y" && op.words[2] != "z"))
            return Fail(op.line, "\"tube\" needs an axis x, y or z after the colour");
        // Relies on 'x', 'y' and 'z' being consecutive characters, giving 0, 1 and 2 as indices
        // into c and p.
        int axis = op.words[2][0] - 'x';
        std::vector<float> n;
        if (!Numbers(op, 3, 5, 6, n)) return false;
        float c[3] = {n[0] + at.x, n[1] + at.y, n[2] + at.z};
        // The fraction is dropped, so a length of 0.5 becomes 0 and is refused.
        int length = static_cast<int>(n[3]);
        if (length == 0) return Fail(op.line, "\"tube\" length must not be 0");
        float r0 = n[4], r1 = n.size() > 5 ? n[5] : n[4];
        int steps = std::abs(length);
        int dir = length > 0 ? 1 : -1;
        // The two axes of the disc: for a tube along y (1) they are z (2) and x (0).
        int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (int s = 0; s < steps; ++s) {
            // Divides by steps - 1 so that the last disc gets exactly r1. With length 5, r0 2 and
            // r1 0 the middle disc (s = 2) has t 0.5 and radius 1 plus the margin. A single disc
            // keeps r0 and avoids dividing by zero.
            float t = steps > 1 ? static_cast<float>(s) / (steps - 1) : 0.0f;
            float r = r0 + (r1 - r0) * t + kRoundMargin;
            // The start is rounded to a whole cell and is itself the first disc: length -3 from y
            // 5 fills y 5, 4 and 3.
            int a = static_cast<int>(std::lround(c[axis])) + dir * s;
            for (int i = static_cast<int>(std::floor(c[u] - r)); i <= static_cast<int>(std::ceil(c[u] + r));
                 ++i)
                for (int j = static_cast<int>(std::floor(c[v] - r));
                     j <= static_cast<int>(std::ceil(c[v] + r)); ++j) {
                    float du = i - c[u], dv = j - c[v];
                    if (du * du + dv * dv > r * r) continue;
                    int p[3];
                    p[axis] = a;
                    p[u] = i;
                    p[v] = j;
                    Apply(brush, p[0], p[1], p[2]);
                }
        }
        return true;
    }

    // gable K x0 y0 z0 x1 y1 z1 ridge: a roof filling the box and narrowing upwards to a ridge that
    // runs along x or z.
    bool Gable(const Op& op, const Brush& brush, Offset at) {
        if (op.words.size() != 9 || (op.words[8] != "x" && op.words[8] != "z"))
            return Fail(op.line, "\"gable\" needs x0 y0 z0 x1 y1 z1 and a ridge axis x or z");
        // Works on a copy without the ridge word, so that Numbers counts and parses just the six
        // coordinates.
        Op numbers = op;
        numbers.words.pop_back();
        std::vector<float> n;
        if (!Numbers(numbers, 2, 6, 6, n)) return false;
        // The roof narrows across its ridge: a ridge along z takes cells off along x, and the
        // other way round.
        bool ridgeAlongZ = op.words[8] == "z";
        return Tapered(brush, n, at, ridgeAlongZ, !ridgeAlongZ);
    }

    // Fills the box [n0..n5] row by row from its lowest y, narrowing each row along x and/or z so
    // that the top row is the middle of the box.
    bool Tapered(const Brush& brush, const std::vector<float>& n, Offset at, bool narrowX, bool narrowZ) {
        // Fractions are dropped before the offset is added, and the corners may come in either
        // order.
        int x0 = static_cast<int>(std::min(n[0], n[3])) + at.x,
            x1 = static_cast<int>(std::max(n[0], n[3])) + at.x;
        int y0 = static_cast<int>(std::min(n[1], n[4])) + at.y,
            y1 = static_cast<int>(std::max(n[1], n[4])) + at.y;
        int z0 = static_cast<int>(std::min(n[2], n[5])) + at.z,
            z1 = static_cast<int>(std::max(n[2], n[5])) + at.z;
        int height = y1 - y0 + 1;
        for (int y = y0; y <= y1; ++y) {
            // height counts both end rows, so t stays below 1 and the inset below half the width,
            // which leaves every row at least one cell. For x 0 to 6 and four rows the insets are
            // 0, 0, 1 and 2, so the top row is x 2 to 4.
            float t = static_cast<float>(y - y0) / height;
            int ix = narrowX ? static_cast<int>(std::floor(t * (x1 - x0 + 1) / 2.0f)) : 0;
            int iz = narrowZ ? static_cast<int>(std::floor(t * (z1 - z0 + 1) / 2.0f)) : 0;
            for (int z = z0 + iz; z <= z1 - iz; ++z)
                for (int x = x0 + ix; x <= x1 - ix; ++x)
                    Apply(brush, x, y, z);
        }
        return true;
    }

    // hills K x0 z0 x1 z1 y0 height period seed: columns over the ground rectangle filled from y0
    // up to y0 + (smooth noise in 0..1) × height; the same seed always gives the same hills.
    bool Hills(const Op& op, const Brush& brush, Offset at) {
        std::vector<float> n;
        if (!Numbers(op, 2, 8, 8, n)) return false;
        // The period divides the coordinates below, so zero cannot be let through.
        if (n[6] <= 0) return Fail(op.line, "\"hills\" period must be above 0");
        auto seed = static_cast<std::uint32_t>(n[7]);
        int x0 = static_cast<int>(std::min(n[0], n[2])) + at.x,
            x1 = static_cast<int>(std::max(n[0], n[2])) + at.x;
        int z0 = static_cast<int>(std::min(n[1], n[3])) + at.z,
            z1 = static_cast<int>(std::max(n[1], n[3])) + at.z;
        int base = static_cast<int>(n[4]) + at.y;
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                // x and z already hold the repeat offset, so a shifted copy shows another part of
                // the same noise and not the same hills again.
                float h = Fractal(x / n[6], z / n[6], seed);
                // The base layer is counted in: height 6 and noise 0.5 give top = base + 3, four
                // cells. A height of 0 still fills one layer.
                int top = base + static_cast<int>(std::lround(h * n[5]));
                for (int y = base; y <= top; ++y)
                    Apply(brush, x, y, z);
            }
        return true;
    }

    // Hashes a grid point and a seed to a value from 0 to 1. Unsigned arithmetic wraps in a
    // defined way, so negative coordinates work and results repeat. The 24 bits kept fit a float
    // exactly.
    static float Lattice(int x, int z, std::uint32_t seed) {
        std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                          static_cast<std::uint32_t>(z) * 668265263u + seed * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        h ^= h >> 16;
        return (h & 0xffffff) / static_cast<float>(0xffffff);
    }

    // Blends the values of the four surrounding grid points. floor, unlike a plain cast, also
    // rounds negative coordinates down: -0.5 lies in square -1 with fraction 0.5.
    static float Smooth(float x, float z, std::uint32_t seed) {
        int ix = static_cast<int>(std::floor(x)), iz = static_cast<int>(std::floor(z));
        float fx = x - ix, fz = z - iz;
        // Eases the fraction so that the slope is zero at the grid points and neighbouring squares
        // join without a crease; 0.25 becomes about 0.156.
        fx = fx * fx * (3 - 2 * fx);
        fz = fz * fz * (3 - 2 * fz);
        float a = Lattice(ix, iz, seed), b = Lattice(ix + 1, iz, seed);
        float c = Lattice(ix, iz + 1, seed), d = Lattice(ix + 1, iz + 1, seed);
        return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fz;
    }

    // Adds three layers, each twice as fine and half as strong as the one before. The weights 4, 2
    // and 1 sum to 7, so dividing by 7 keeps the result within 0 to 1. Each layer has its own
    // seed.
    static float Fractal(float x, float z, std::uint32_t seed) {
        return (Smooth(x, z, seed) * 4 + Smooth(x * 2, z * 2, seed + 1) * 2 +
                Smooth(x * 4, z * 4, seed + 2)) /
               7;
    }

    bool Repeat(const Op& op, Offset at) {
        int count = 0, d[3];
        if (op.words.size() != 5 || !ToInt(op.words[1], count) || !ToInt(op.words[2], d[0]) ||
            !ToInt(op.words[3], d[1]) || !ToInt(op.words[4], d[2]) || count < 1)
            return Fail(op.line, "\"repeat\" needs a count of at least 1 and whole steps dx dy dz");
        // The first copy is unshifted: count 3 with step 4 0 0 draws at 0, 4 and 8. Nested repeats
        // add their steps up through at. Each copy runs the whole body before the next starts, so
        // later copies win where they overlap.
        for (int i = 0; i < count; ++i) {
            Offset shifted{at.x + i * d[0], at.y + i * d[1], at.z + i * d[2]};
            for (const Op& inner : op.body)
                if (!Execute(inner, shifted)) return false;
        }
        return true;
    }

    // mirror x|z: the far half becomes the mirror image of the near half (x: the right half copies
    // the left; z: the back half copies the front), so symmetric things are drawn once.
    bool Mirror(const Op& op) {
        if (op.words.size() != 2 || (op.words[1] != "x" && op.words[1] != "z"))
            return Fail(op.line, "\"mirror\" needs the axis x or z");
        VoxelModel& m = source_.model;
        bool alongX = op.words[1] == "x";
        int size = alongX ? m.SizeX() : m.SizeZ();
        for (int z = 0; z < m.SizeZ(); ++z)
            for (int y = 0; y < m.SizeY(); ++y)
                for (int x = 0; x < m.SizeX(); ++x) {
                    int a = alongX ? x : z;
                    // The middle layer of an odd size is left alone: with size 7 the layers 0 to 2
                    // are copied to 6 to 4, and 3 stays. Empty cells are copied as well, so what
                    // was drawn in the far half before is lost.
                    if (a >= size / 2) continue;
                    int mirrored = size - 1 - a;
                    if (alongX)
                        m.Set(mirrored, y, z, m.At(x, y, z));
                    else
                        m.Set(x, y, mirrored, m.At(x, y, z));
                }
        return true;
    }

    // Logs nothing, so that each caller can report its own full usage. The two numbers must be the
    // last words of the line.
    bool RowsAnchor(const Op& op, std::size_t first, int& x0, int& yTop) {
        if (op.words.size() != first + 2 || !ToInt(op.words[first], x0) || !ToInt(op.words[first + 1], yTop))
            return false;
        return true;
    }

    // A row character: 0 = leave the cell, -1 = clear it, else the colour byte.
    bool RowCell(const Op& op, char c, int& out) {
        // out is an int because it must hold -1 besides the bytes 0 to 255.
        if (c == '.') {
            out = 0;
            return true;
        }
        if (c == '-') {
            out = -1;
            return true;
        }
        out = ColourByte(c);
        if (out == 0) return Fail(op.line, std::string("unknown colour key '") + c + "' in a row");
        return true;
    }

    // front x0 yTop, then rows (top row first): recolours the frontmost block of each column.
    bool Front(const Op& op, Offset at) {
        int x0 = 0, yTop = 0;
        if (!RowsAnchor(op, 1, x0, yTop)) return Fail(op.line, "\"front\" needs x0 and the top row's y");
        VoxelModel& m = source_.model;
        for (std::size_t row = 0; row < op.rows.size(); ++row)
            for (std::size_t col = 0; col < op.rows[row].size(); ++col) {
                int cell = 0;
                // Looked up before the bounds check, so an unknown key fails even where the
                // picture hangs over the edge.
                if (!RowCell(op, op.rows[row][col], cell)) return false;
                if (cell == 0) continue;
                if (cell < 0) return Fail(op.line, "'-' cannot be painted onto the front");
                // Rows run downwards from yTop: with yTop 10 the third row is y 8.
                int x = x0 + at.x + static_cast<int>(col), y = yTop + at.y - static_cast<int>(row);
                // Needed here because this code reads and writes cells without going through
                // Apply, which does the clipping elsewhere.
                if (x < 0 || y < 0 || x >= m.SizeX() || y >= m.SizeY()) continue;
                // The front is the lowest z. The search covers the full depth, so a repeat's z
                // step has no effect here, and a column without blocks stays empty.
                for (int z = 0; z < m.SizeZ(); ++z)
                    if (m.At(x, y, z) != 0) {
                        m.Set(x, y, z, static_cast<std::uint8_t>(cell));
                        break;
                    }
            }
        return true;
    }

    // slab z0 z1 x0 yTop, then rows (top row first): the picture set into every layer z0..z1.
    bool Slab(const Op& op, Offset at) {
        int z0 = 0, z1 = 0, x0 = 0, yTop = 0;
        if (op.words.size() != 5 || !ToInt(op.words[1], z0) || !ToInt(op.words[2], z1) ||
            !RowsAnchor(op, 3, x0, yTop))
            return Fail(op.line, "\"slab\" needs z0 z1 x0 and the top row's y");
        // Layers may be given in either order; without the swap a reversed pair would draw
        // nothing.
        if (z0 > z1) std::swap(z0, z1);
        for (int z = z0; z <= z1; ++z)
            for (std::size_t row = 0; row < op.rows.size(); ++row)
                for (std::size_t col = 0; col < op.rows[row].size(); ++col) {
                    int cell = 0;
                    if (!RowCell(op, op.rows[row][col], cell)) return false;
                    if (cell == 0) continue;
                    // Turns the row code into a brush: -1 becomes colour 0, which clears. Zero has
                    // been skipped above, so a '.' never erases.
                    Brush brush{static_cast<std::uint8_t>(cell < 0 ? 0 : cell), op.paint};
                    Apply(brush, x0 + at.x + static_cast<int>(col), yTop + at.y - static_cast<int>(row),
                          z + at.z);
                }
        return true;
    }

    std::string_view text_;
    // An owned copy, unlike text_.
    std::string file_;
    // Views into text_, so they hold only as long as the caller's text. Index + 1 is the line
    // number used in messages.
    std::vector<std::string_view> lines_;
    ModelSource source_;
};

} // namespace

// The text is needed only during the call, since the result keeps its own strings.
std::optional<ModelSource> ParseModelSource(std::string_view text, std::string_view fileName) {
    return Reader(text, fileName).Run();
}

std::optional<ModelSource> LoadModelSource(const std::string& path) {
    // Binary mode passes the bytes through unchanged; Trim deals with a '\r' left at a line's end.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Log::Error("cannot read model source " + path);
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The temporary string lives until the end of this statement, so the Reader's views stay valid
    // while it runs. An empty file gets this far too and fails for its missing name.
    return ParseModelSource(text.str(), path);
}
