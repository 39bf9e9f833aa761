// JSON forms of the saved records, built from each record's Visit() list.
//
// Writing: integers as JSON integers, floats as numbers that read back to the same float,
// booleans, texts as strings (an absent optional text as null), enumerations as integers, lists
// as arrays, maps as objects. A float that is not finite is written as 0 after an error line, so
// that a write never gives a text its own reader refuses; a text that is not valid UTF-8 has its
// bad bytes replaced. Reading never throws and keeps what it can: a text that is not a JSON object
// gives no record, but a member of the wrong type (or a number out of its range) keeps its default,
// a map entry or list item of the wrong type is dropped, and each such member is named in the
// Problems of the read. A missing member keeps its default. Stored text is untrusted, so objects
// and arrays nested deeper than kMaxJsonDepth are refused while parsing.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace recordjson {

constexpr int kMaxJsonDepth = 64;

// Parses untrusted text; none on bad syntax, trailing bytes or nesting past kMaxJsonDepth.
std::optional<nlohmann::json> ParseUntrusted(std::string_view text);
// The same for untrusted CBOR bytes.
std::optional<nlohmann::json> ParseUntrustedCbor(const std::vector<uint8_t>& bytes);

// The members a read could not take (kept at their defaults or dropped), for one log line.
struct Problems {
    static constexpr size_t kMaxNamed = 8;
    std::vector<std::string> members; // the first kMaxNamed, as "pros.a" or "Gametimes"
    size_t count = 0;
    void Add(std::string_view parent, std::string_view name);
    bool empty() const { return count == 0; }
    // "pros.a, Gametimes" (and "and N more").
    std::string Describe() const;
};

// A float that cannot be written as a JSON number: logged, written as 0.
double FiniteForWriting(double v, std::string_view member);
// The text of a value, with invalid UTF-8 replaced (after an error line) instead of a throw.
std::string Dump(const nlohmann::json& value);

template <class T>
nlohmann::json ToValue(const T& v, std::string_view name = {});
template <class T>
bool FromValue(const nlohmann::json& j, T& out, Problems* problems = nullptr, std::string_view path = {});

struct Writer {
    nlohmann::json* obj;
    template <class T>
    void operator()(const char* name, const T& v) {
        (*obj)[name] = ToValue(v, name);
    }
};

struct Reader {
    const nlohmann::json* obj;
    Problems* problems;
    std::string_view path;
    template <class T>
    void operator()(const char* name, T& v) {
        auto it = obj->find(name);
        if (it == obj->end()) return;
        // A member of the wrong type keeps its default; the others are still read.
        if (!FromValue(*it, v, problems, problems ? Join(name) : std::string())) {
            if (problems) problems->Add(path, name);
        }
    }
    std::string Join(std::string_view name) const {
        return path.empty() ? std::string(name) : std::string(path) + "." + std::string(name);
    }
};

template <class T>
nlohmann::json ToValue(const T& v, std::string_view name) {
    (void)name; // names a float that cannot be written
    if constexpr (std::is_same_v<T, bool>) {
        return v;
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<int64_t>(v);
    } else if constexpr (std::is_integral_v<T>) {
        return static_cast<int64_t>(v);
    } else if constexpr (std::is_same_v<T, float>) {
        if (!std::isfinite(v)) return FiniteForWriting(v, name);
        // The shortest decimal that reads back to this float, not the float widened to double.
        char buf[32];
        for (int p = 6; p <= 9; ++p) {
            std::snprintf(buf, sizeof buf, "%.*g", p, static_cast<double>(v));
            if (std::strtof(buf, nullptr) == v) break;
        }
        return std::strtod(buf, nullptr);
    } else if constexpr (std::is_same_v<T, double>) {
        return std::isfinite(v) ? v : FiniteForWriting(v, name);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return v;
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
    } else if constexpr (requires { typename T::value_type::first_type; }) { // map
        nlohmann::json o = nlohmann::json::object();
        for (const auto& [k, val] : v)
            o[k] = ToValue(val, k);
        return o;
    } else if constexpr (requires {
                             v.begin();
                             v.size();
                         }) { // list
        nlohmann::json a = nlohmann::json::array();
        for (const auto& e : v)
            a.push_back(ToValue(e, name));
        return a;
    } else {
        nlohmann::json o = nlohmann::json::object();
        Writer w{&o};
        const_cast<T&>(v).Visit(w);
        return o;
    }
}

template <class Int>
bool IntFrom(const nlohmann::json& j, Int& out) {
    int64_t wide;
    if (j.is_number_integer()) {
        wide = j.is_number_unsigned()
                   ? (j.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX) ? -1 : j.get<int64_t>())
                   : j.get<int64_t>();
        if (j.is_number_unsigned() && wide < 0) return false;
    } else if (j.is_number_float()) {
        double d = j.get<double>();
        if (!std::isfinite(d) || d != std::trunc(d)) return false;
        if (d < -9.2e18 || d > 9.2e18) return false;
        wide = static_cast<int64_t>(d);
    } else {
        return false;
    }
    if (wide < static_cast<int64_t>(std::numeric_limits<Int>::min()) ||
        wide > static_cast<int64_t>(std::numeric_limits<Int>::max()))
        return false;
    out = static_cast<Int>(wide);
    return true;
}

// Whether a number reads as a finite T: past the range it would be infinity, which no save can
// write back. A float takes everything below the halfway point past its largest value, since the
// largest float is itself written as a slightly larger decimal.
template <class T>
bool FitsFloating(double d) {
    if (!std::isfinite(d)) return false;
    if constexpr (std::is_same_v<T, float>) return std::fabs(d) < 0x1.ffffffp127;
    return true;
}

// False when `j` is not a T; `out` is then left as it was. Inside maps, lists and records the
// parts that are not of their type are left out (and named in `problems`), so that one bad entry
// never costs the rest.
template <class T>
bool FromValue(const nlohmann::json& j, T& out, Problems* problems, std::string_view path) {
    (void)problems, (void)path; // used by containers and records only
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return false;
        out = j.get<bool>();
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        int32_t i;
        if (!IntFrom(j, i)) return false;
        out = static_cast<T>(i);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        return IntFrom(j, out);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) return false;
        const double d = j.get<double>();
        if (!FitsFloating<T>(d)) return false;
        out = static_cast<T>(d);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (j.is_null()) {
            out.clear();
            return true;
        }
        if (!j.is_string()) return false;
        out = j.get<std::string>();
        return true;
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        if (!j.is_string()) return false;
        out = j.get<std::string>();
        return true;
    } else if constexpr (requires { typename T::value_type::first_type; }) { // map
        if (!j.is_object()) return false;
        T m;
        if constexpr (requires { m.reserve(j.size()); }) m.reserve(j.size());
        for (auto it = j.begin(); it != j.end(); ++it) {
            typename T::mapped_type val{};
            if (FromValue(it.value(), val, problems, path))
                m[it.key()] = std::move(val);
            else if (problems)
                problems->Add(path, it.key());
        }
        out = std::move(m);
        return true;
    } else if constexpr (requires { out.push_back(std::declval<typename T::value_type>()); }) { // list
        if (!j.is_array()) return false;
        T list;
        size_t index = 0;
        for (const auto& e : j) {
            typename T::value_type val{};
            if (FromValue(e, val, problems, path))
                list.push_back(std::move(val));
            else if (problems)
                problems->Add(path, std::to_string(index));
            ++index;
        }
        out = std::move(list);
        return true;
    } else {
        if (!j.is_object()) return false;
        Reader r{&j, problems, path};
        out.Visit(r);
        return true;
    }
}

// A record to its JSON text, and back over the record's current values (defaults for missing
// members and for those of the wrong type, which are named in `problems`). Read returns false and
// leaves `out` untouched when the text is not a JSON object.
// The text writer: the same bytes as Dump(ToValue(rec)), written straight out without building a
// tree (a model's progress holds an entry for each of up to 65,536 cells). Members come in name
// order, map entries in key order, as the tree writes them.
class TextWriter {
public:
    template <class T>
    void Value(const T& v, std::string_view name = {}) {
        if constexpr (std::is_same_v<T, bool>) {
            out += v ? "true" : "false";
        } else if constexpr (std::is_enum_v<T>) {
            Integer(static_cast<int64_t>(v));
        } else if constexpr (std::is_integral_v<T>) {
            Integer(static_cast<int64_t>(v));
        } else if constexpr (std::is_floating_point_v<T>) {
            out += ToValue(v, name).dump(); // the tree's number form and its non-finite fallback
        } else if constexpr (std::is_same_v<T, std::string>) {
            String(v);
        } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
            if (v)
                String(*v);
            else
                out += "null";
        } else if constexpr (requires { typename T::value_type::first_type; }) { // map
            out += '{';
            bool first = true;
            for (const auto& [k, val] : v) {
                if (!first) out += ',';
                first = false;
                String(k);
                out += ':';
                Value(val, k);
            }
            out += '}';
        } else if constexpr (requires {
                                 v.begin();
                                 v.size();
                             }) { // list
            out += '[';
            bool first = true;
            for (const auto& e : v) {
                if (!first) out += ',';
                first = false;
                Value(e, name);
            }
            out += ']';
        } else {
            Members members;
            const_cast<T&>(v).Visit(members);
            std::stable_sort(members.list.begin(), members.list.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            out += '{';
            for (size_t i = 0; i < members.list.size(); ++i) {
                if (i) out += ',';
                String(std::string(members.list[i].first));
                out += ':';
                members.list[i].second(*this);
            }
            out += '}';
        }
    }

    std::string out;
    bool replacedBadUtf8 = false;

private:
    struct Members {
        std::vector<std::pair<std::string_view, std::function<void(TextWriter&)>>> list;
        template <class T>
        void operator()(const char* name, const T& v) {
            list.emplace_back(name, [&v, name](TextWriter& w) { w.Value(v, name); });
        }
    };
    void Integer(int64_t v) {
        char buf[24];
        out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    }
    void String(const std::string& s) {
        // Plain ASCII needs no escape and is copied as it is; anything else is written as the tree
        // writes it.
        const size_t start = out.size();
        out.resize(start + s.size() + 2);
        char* to = out.data() + start;
        *to++ = '"';
        bool plain = true;
        for (char c : s) {
            const auto u = static_cast<unsigned char>(c);
            plain = plain && u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
            *to++ = c;
        }
        *to = '"';
        if (plain) return;
        out.resize(start);
        try {
            out += nlohmann::json(s).dump();
        } catch (const nlohmann::json::type_error&) {
            replacedBadUtf8 = true;
            out += nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
    }
};

// Logs that a written text had bytes that are not UTF-8 replaced.
void ReportReplacedUtf8();

template <class T>
std::string Write(const T& rec) {
    TextWriter writer;
    writer.Value(rec);
    if (writer.replacedBadUtf8) ReportReplacedUtf8();
    return std::move(writer.out);
}

template <class T>
bool Read(std::string_view text, T& out, Problems* problems = nullptr) {
    auto j = ParseUntrusted(text);
    if (!j || !j->is_object()) return false;
    T rec = out;
    if (!FromValue(*j, rec, problems)) return false;
    out = std::move(rec);
    return true;
}

} // namespace recordjson
