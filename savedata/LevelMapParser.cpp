#include "savedata/LevelMapParser.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <simdjson.h>

namespace od = simdjson::ondemand;

namespace {

// The same bound as simdjson's DOM parser, which this parser replaced: a text it refused for depth
// is refused here too.
constexpr int kMaxDepth = static_cast<int>(simdjson::DEFAULT_MAX_DEPTH);

// Returns false so that a caller can report and leave in one statement. A null error drops the
// message.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

bool Fail(std::string* error, simdjson::error_code code) {
    return Fail(error, simdjson::error_message(code));
}

// The common case, a plain integer of at most nine digits, read straight from its token. Anything
// else (a fraction, an exponent, a leading zero, more digits, a broken token) is left to simdjson.
bool ReadSmallInt(std::string_view token, int64_t& out) {
    size_t i = 0;
    const bool negative = !token.empty() && token[0] == '-';
    if (negative) i = 1;
    const size_t first = i;
    int64_t n = 0;
    // Stops after ten digits, which is already too many, so a long run cannot overflow.
    while (i < token.size() && i - first < 10 && static_cast<unsigned char>(token[i] - '0') < 10)
        n = n * 10 + (token[i++] - '0');
    const size_t digits = i - first;
    if (digits == 0 || digits > 9 || (token[first] == '0' && digits > 1)) return false;
    for (; i < token.size(); ++i)
        if (token[i] != ' ' && token[i] != '\n' && token[i] != '\r' && token[i] != '\t') return false;
    out = negative ? -n : n;
    return true;
}

// True when a float token is short and plain enough (at most 15 digits, no exponent) for
// On-Demand's get_double to be exact. Longer ones it gets wrong in simdjson 3.0 (it reads
// 0.999999999999999974748 as 6e-18), and it refuses some exponents the DOM parser takes.
bool PlainFloat(std::string_view token) {
    int digits = 0;
    for (char c : token) {
        if (c == 'e' || c == 'E') return false;
        if (c >= '0' && c <= '9') ++digits;
    }
    return digits <= 15;
}

// A float token read by the DOM parser itself, which is slower but exact; only odd files get here.
bool DomDouble(std::string_view token, double& out) {
    thread_local simdjson::dom::parser parser;
    simdjson::dom::element number;
    if (parser.parse(token.data(), token.size()).get(number)) return false;
    return number.get_double().get(out) == simdjson::SUCCESS;
}

// Whole numbers only; 3.0 is accepted as 3 since some writers emit integers as floats. get_number
// accepts exactly the numbers the DOM parser did (get_double alone differs at the edges).
bool ReadInt(od::value& v, int64_t& out) {
    const std::string_view token = v.raw_json_token();
    if (ReadSmallInt(token, out)) return true;
    od::number number;
    if (v.get_number().get(number) != simdjson::SUCCESS) return false;
    switch (number.get_number_type()) {
    case od::number_type::signed_integer:
        out = number.get_int64();
        return true;
    case od::number_type::unsigned_integer: // only those past the int64 range
        return false;
    case od::number_type::floating_point_number:
        break;
    }
    double d;
    const bool read = PlainFloat(token) ? v.get_double().get(d) == simdjson::SUCCESS : DomDouble(token, d);
    if (!read || !std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 2147483647.0) return false;
    out = static_cast<int64_t>(d);
    return true;
}

// The member a key names: an int field, a colour byte, or nothing. Decided by length and first
// letter, since this runs for every member of every cell.
struct Target {
    // At most one of the two pointers is set; both null means the key is unknown. They point into
    // the cell given to Find and are valid only as long as it is.
    int32_t* field = nullptr;
    uint8_t* byte = nullptr;
};

// Matching is exact and case-sensitive, so "index" finds nothing. A new VoxelInfo member needs a
// case here under its name's length and an entry in WriteLevelMap.
Target Find(std::string_view key, VoxelInfo& v) {
    switch (key.size()) {
    case 1:
        switch (key[0]) {
        case 'x':
            return {&v.x, nullptr};
        case 'y':
            return {&v.y, nullptr};
        case 'z':
            return {&v.z, nullptr};
        case 'r':
            return {nullptr, &v.r};
        case 'g':
            return {nullptr, &v.g};
        case 'b':
            return {nullptr, &v.b};
        }
        break;
    case 2:
        if (key == "id") return {&v.id, nullptr};
        break;
    case 5:
        if (key == "Index") return {&v.Index, nullptr};
        break;
    case 8:
        if (key == "ISdyeing") return {&v.ISdyeing, nullptr};
        break;
    }
    return {};
}

// A member name as written, without copying it: the text between the quotes when it holds no
// escape (the indexer has already found the closing quote), else the unescaped name.
simdjson::error_code KeyOf(od::field& f, std::string_view& key) {
    const char* start = f.key().raw();
    const char* end = start;
    while (*end != '"' && *end != '\\')
        ++end;
    if (*end == '"') {
        key = std::string_view(start, static_cast<size_t>(end - start));
        return simdjson::SUCCESS;
    }
    return f.unescaped_key().get(key);
}

// Reads a value nobody needs all the way through, so that a broken one fails the parse as it did
// when the whole text was validated up front. `depth` counts the open objects and arrays.
simdjson::error_code Check(od::value v, int depth) {
    od::json_type type;
    if (auto e = v.type().get(type)) return e;
    switch (type) {
    case od::json_type::array: {
        if (depth >= kMaxDepth) return simdjson::DEPTH_ERROR;
        od::array a;
        if (auto e = v.get_array().get(a)) return e;
        for (auto item : a) {
            od::value element;
            if (auto e = std::move(item).get(element)) return e;
            if (auto e = Check(element, depth + 1)) return e;
        }
        return simdjson::SUCCESS;
    }
    case od::json_type::object: {
        if (depth >= kMaxDepth) return simdjson::DEPTH_ERROR;
        od::object o;
        if (auto e = v.get_object().get(o)) return e;
        for (auto item : o) {
            od::field f;
            if (auto e = std::move(item).get(f)) return e;
            std::string_view key;
            if (auto e = f.unescaped_key().get(key)) return e;
            if (auto e = Check(f.value(), depth + 1)) return e;
        }
        return simdjson::SUCCESS;
    }
    case od::json_type::number: {
        od::number n;
        return v.get_number().get(n);
    }
    case od::json_type::string: {
        std::string_view s;
        return v.get_string().get(s);
    }
    case od::json_type::boolean: {
        bool b;
        return v.get_bool().get(b);
    }
    case od::json_type::null: {
        bool isNull = false;
        if (auto e = v.is_null().get(isNull)) return e;
        return isNull ? simdjson::SUCCESS : simdjson::N_ATOM_ERROR;
    }
    }
    return simdjson::TAPE_ERROR;
}

bool ReadCell(od::object& cell, VoxelInfo& v, std::string* error) {
    for (auto item : cell) {
        od::field field;
        if (auto e = std::move(item).get(field)) return Fail(error, e);
        std::string_view key;
        if (auto e = KeyOf(field, key)) return Fail(error, e);
        Target t = Find(key, v);
        if (!t.field && !t.byte) { // unknown members are ignored, but must still be JSON
            if (auto e = Check(field.value(), 3)) return Fail(error, e);
            continue;
        }
        int64_t n;
        if (!ReadInt(field.value(), n))
            return Fail(error, fmt::format("cell member \"{}\" is not a whole number", key));
        if (t.byte) {
            if (n < 0 || n > 255)
                return Fail(error, fmt::format("cell colour \"{}\" = {} is outside 0..255", key, n));
            *t.byte = static_cast<uint8_t>(n);
        } else {
            if (n < INT32_MIN || n > INT32_MAX)
                return Fail(error, fmt::format("cell member \"{}\" is out of range", key));
            *t.field = static_cast<int32_t>(n);
        }
    }
    return true;
}

// The layout the game's writers emit, read without simdjson: a root object of levels, each an
// array of cells whose members are the nine known names with plain integers of at most seven
// digits, whitespace between any tokens, and ASCII level names without escapes. Every text read
// this way is valid JSON with nothing left unchecked, so it reads as the general parser would
// read it; anything else (another member, a float, an escape, an error) returns false and goes
// to the general parser, which decides. It needs zero bytes after the text: no match takes a
// zero byte, so no read goes further than a few bytes past the end.
namespace plain {

bool IsBlank(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

void SkipBlanks(const char*& p) {
    while (IsBlank(*p))
        ++p;
}

// A plain integer read from the eight bytes at its start at once: a loop over the digits would
// mispredict its end once per member, which costs more than the rest of reading the member.
const char* ReadInt(const char* p, int32_t& out) {
    const bool negative = *p == '-';
    p += negative;
    uint64_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    // A byte is a digit when its high nibble is 3 both as it is and with 6 added. A carry out of
    // a byte above 0xF9 only reaches the bytes after it, which come after the first non-digit.
    constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0, kThrees = 0x3030303030303030;
    const uint64_t other = ((bytes & kHigh) ^ kThrees) | (((bytes + 0x0606060606060606) & kHigh) ^ kThrees);
    const int digits = other ? __builtin_ctzll(other) / 8 : 8;
    if (static_cast<unsigned>(digits - 1) >= 7 || (*p == '0' && digits > 1)) return nullptr;
    // The digits moved to the top bytes behind zeros, then summed in pairs, fours and eights.
    uint64_t v = (bytes - kThrees) << (8 * (8 - digits));
    v = (v * 10) + (v >> 8);
    v = (((v & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
         (((v >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
        32;
    const auto n = static_cast<int32_t>(v);
    out = negative ? -n : n;
    return p + digits;
}

// The bytes of a short text as the little-endian word that loading them gives.
constexpr uint64_t Word(std::string_view text) {
    uint64_t w = 0;
    for (size_t i = 0; i < text.size(); ++i)
        w |= static_cast<uint64_t>(static_cast<uint8_t>(text[i])) << (8 * i);
    return w;
}

constexpr uint64_t Low(size_t bytes) {
    return bytes >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * bytes)) - 1;
}

uint64_t Load(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The writers' forms of the names with their colons, as words.
constexpr uint64_t kNameX = Word("\"x\":");
constexpr uint64_t kNameY = Word("\"y\":");
constexpr uint64_t kNameZ = Word("\"z\":");
constexpr uint64_t kNameR = Word("\"r\":");
constexpr uint64_t kNameG = Word("\"g\":");
constexpr uint64_t kNameB = Word("\"b\":");
constexpr uint64_t kNameId = Word("\"id\":");
constexpr uint64_t kNameIndex = Word("\"Index\":");
constexpr uint64_t kNameISdyeingStart = Word("\"ISdyein");
constexpr uint64_t kNameISdyeingEnd = Word("g\":");

// A member's name and colon, p at its opening quote. The writers' form ("x": with no blanks) is
// matched a word at a time; names with blanks before the colon take the slower way.
bool ReadName(const char*& p, VoxelInfo& v, int32_t*& field, uint8_t*& byte) {
    static_assert(std::endian::native == std::endian::little);
    const uint64_t w = Load(p);
    const auto is = [&](uint64_t form, size_t size) {
        if ((w & Low(size)) != form) return false;
        p += size;
        return true;
    };
    switch (p[1]) {
    case 'x':
        field = &v.x;
        if (is(kNameX, 4)) return true;
        break;
    case 'y':
        field = &v.y;
        if (is(kNameY, 4)) return true;
        break;
    case 'z':
        field = &v.z;
        if (is(kNameZ, 4)) return true;
        break;
    case 'r':
        byte = &v.r;
        if (is(kNameR, 4)) return true;
        break;
    case 'g':
        byte = &v.g;
        if (is(kNameG, 4)) return true;
        break;
    case 'b':
        byte = &v.b;
        if (is(kNameB, 4)) return true;
        break;
    case 'i':
        field = &v.id;
        if (is(kNameId, 5)) return true;
        break;
    case 'I':
        if (is(kNameIndex, 8)) {
            field = &v.Index;
            return true;
        }
        if (w == kNameISdyeingStart && (Load(p + 8) & Low(3)) == kNameISdyeingEnd) {
            field = &v.ISdyeing;
            p += 11;
            return true;
        }
        break;
    default:
        return false;
    }
    // The name, maybe longer than the member's, then blanks and the colon.
    field = nullptr;
    byte = nullptr;
    ++p;
    switch (*p) {
    case 'x':
        field = &v.x;
        break;
    case 'y':
        field = &v.y;
        break;
    case 'z':
        field = &v.z;
        break;
    case 'r':
        byte = &v.r;
        break;
    case 'g':
        byte = &v.g;
        break;
    case 'b':
        byte = &v.b;
        break;
    case 'i':
        if (p[1] != 'd') return false;
        field = &v.id;
        ++p;
        break;
    case 'I':
        if (std::memcmp(p, "Index", 5) == 0) {
            field = &v.Index;
            p += 4;
        } else if (std::memcmp(p, "ISdyeing", 8) == 0) {
            field = &v.ISdyeing;
            p += 7;
        } else {
            return false;
        }
        break;
    default:
        return false;
    }
    if (p[1] != '"') return false;
    p += 2;
    SkipBlanks(p);
    if (*p != ':') return false;
    ++p;
    return true;
}

// p is at the cell's '{'.
bool ReadCell(const char*& p, VoxelInfo& v) {
    ++p;
    SkipBlanks(p);
    if (*p == '}') {
        ++p;
        return true;
    }
    for (;;) {
        if (*p != '"') return false;
        int32_t* field = nullptr;
        uint8_t* byte = nullptr;
        if (!ReadName(p, v, field, byte)) return false;
        SkipBlanks(p);
        int32_t n;
        const char* after = ReadInt(p, n);
        if (!after) return false;
        p = after;
        if (byte) {
            if (static_cast<uint32_t>(n) > 255) return false;
            *byte = static_cast<uint8_t>(n);
        } else {
            *field = n;
        }
        if (*p != ',') {
            SkipBlanks(p);
            if (*p == '}') {
                ++p;
                return true;
            }
            if (*p != ',') return false;
        }
        ++p;
        SkipBlanks(p);
    }
}

bool Parse(const char* p, const char* end, LevelMap& map) {
    SkipBlanks(p);
    if (*p != '{') return false;
    ++p;
    SkipBlanks(p);
    if (*p != '}') {
        for (;;) {
            if (*p != '"') return false;
            const char* name = ++p;
            while (*p >= 0x20 && *p < 0x7F && *p != '"' && *p != '\\')
                ++p;
            if (*p != '"') return false;
            std::string key(name, p);
            ++p;
            SkipBlanks(p);
            if (*p != ':') return false;
            ++p;
            SkipBlanks(p);
            if (*p != '[') return false;
            ++p;
            SkipBlanks(p);
            // A writer's cell takes about 80 bytes, so the rest of the text bounds this level's
            // list closely enough to fill it in place.
            std::vector<VoxelInfo> cells;
            cells.reserve(static_cast<size_t>(end - p) / 72 + 1);
            if (*p != ']') {
                for (;;) {
                    if (*p != '{' || !ReadCell(p, cells.emplace_back())) return false;
                    SkipBlanks(p);
                    if (*p == ']') break;
                    if (*p != ',') return false;
                    ++p;
                    SkipBlanks(p);
                }
            }
            ++p;
            map[std::move(key)] = std::move(cells);
            SkipBlanks(p);
            if (*p == '}') break;
            if (*p != ',') return false;
            ++p;
            SkipBlanks(p);
        }
    }
    ++p;
    SkipBlanks(p);
    return p == end;
}

} // namespace plain

static_assert(kLevelMapPadding >= simdjson::SIMDJSON_PADDING);

// `padded`: the text is followed by kLevelMapPadding zero bytes.
bool Parse(std::string_view text, bool padded, LevelMap& map, std::string* error) {
    // Both readers read past the end of the text, so a text without the zeros behind it is copied
    // into a padded buffer that each worker thread keeps between parses.
    const char* data = text.data();
    if (!padded) {
        thread_local std::vector<char> buffer;
        if (buffer.size() < text.size() + kLevelMapPadding) buffer.resize(text.size() + kLevelMapPadding);
        if (!text.empty()) std::memcpy(buffer.data(), text.data(), text.size());
        std::memset(buffer.data() + text.size(), 0, kLevelMapPadding);
        data = buffer.data();
    }
    if (plain::Parse(data, data + text.size(), map)) return true;
    map.clear();

    // On-Demand builds no tape: the structural index (picked for this CPU at run time) is walked
    // once, straight into the map.
    // The iterator's own depth runs one or two above this parser's count of open containers, so
    // it gets room past kMaxDepth: the refusal at kMaxDepth is ours, as the DOM parser's was.
    thread_local od::parser parser;
    thread_local const bool roomy =
        parser.allocate(simdjson::SIMDJSON_PADDING, kMaxDepth + 16) == simdjson::SUCCESS;
    if (!roomy) return Fail(error, "out of memory for the level-map parser");
    od::document doc;
    if (auto e = parser.iterate(data, text.size(), text.size() + kLevelMapPadding).get(doc))
        return Fail(error, e);
    od::object root;
    if (auto e = doc.get_object().get(root))
        return Fail(error, e == simdjson::INCORRECT_TYPE ? std::string("the level map is not a JSON object")
                                                         : simdjson::error_message(e));
    for (auto item : root) {
        od::field level;
        if (auto e = std::move(item).get(level)) return Fail(error, e);
        std::string_view rawKey;
        if (auto e = level.unescaped_key().get(rawKey)) return Fail(error, e);
        std::string key(rawKey);
        od::array cells;
        if (auto e = level.value().get_array().get(cells))
            return Fail(error, e == simdjson::INCORRECT_TYPE
                                   ? fmt::format("level \"{}\" is not an array", key)
                                   : std::string(simdjson::error_message(e)));
        // Cells gather in a buffer kept between parses; the level's list is then allocated once.
        thread_local std::vector<VoxelInfo> gathered;
        gathered.clear();
        for (auto element : cells) {
            od::object cell;
            if (auto e = element.get_object().get(cell))
                return Fail(error, e == simdjson::INCORRECT_TYPE
                                       ? fmt::format("a cell of level \"{}\" is not an object", key)
                                       : std::string(simdjson::error_message(e)));
            if (!ReadCell(cell, gathered.emplace_back(), error)) return false;
        }
        map[std::move(key)] = std::vector<VoxelInfo>(gathered.begin(), gathered.end());
    }
    // Past the root object the iterator must be at the end of the text.
    const char* rest = nullptr;
    if (doc.current_location().get(rest) != simdjson::OUT_OF_BOUNDS)
        return Fail(error, "the level map is followed by more text");
    return true;
}

} // namespace

std::string UnfinishableReason(const LevelMap& map) {
    if (map.empty()) return "it has no level";
    auto onGrid = [](int32_t c) { return c >= 0 && c < kGridSide; };
    for (const auto& [level, cells] : map) {
        if (cells.empty()) return "level \"" + level + "\" has no cells";
        bool open = false;
        for (const VoxelInfo& v : cells) {
            const std::string cell = "cell " + std::to_string(v.id) + " of level \"" + level + "\"";
            if (v.Index < kFirstColourNumber || v.Index > kLastColourNumber)
                return cell + " has the number " + std::to_string(v.Index) + ", outside " +
                       std::to_string(kFirstColourNumber) + ".." + std::to_string(kLastColourNumber);
            if (!onGrid(v.x) || !onGrid(v.y) || !onGrid(v.z))
                return cell + " lies at (" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " +
                       std::to_string(v.z) + "), off a grid of " + std::to_string(kGridSide);
            open = open || v.ISdyeing != 1;
        }
        if (!open) return "every cell of level \"" + level + "\" is painted already";
    }
    return {};
}

std::optional<LevelMap> ParseLevelMap(std::string_view text, std::string* error) {
    LevelMap map;
    if (!Parse(text, false, map, error)) return std::nullopt;
    return map;
}

std::optional<LevelMap> ParseLevelMapInPlace(std::string_view text, std::string* error) {
    LevelMap map;
    if (!Parse(text, true, map, error)) return std::nullopt;
    return map;
}

std::string WriteLevelMap(const LevelMap& map) {
    // Starts as an object because a default json value is null: an empty map must come out as {},
    // which Parse accepts, while it would refuse null.
    nlohmann::json root = nlohmann::json::object();
    for (const auto& [level, cells] : map) {
        nlohmann::json list = nlohmann::json::array();
        for (const VoxelInfo& v : cells)
            list.push_back({{"x", v.x},
                            {"y", v.y},
                            {"z", v.z},
                            {"Index", v.Index},
                            {"ISdyeing", v.ISdyeing},
                            {"r", v.r},
                            {"g", v.g},
                            {"b", v.b},
                            {"id", v.id}});
        root[level] = std::move(list);
    }
    return root.dump();
}
