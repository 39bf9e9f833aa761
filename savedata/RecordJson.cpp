/*
 * Parses stored JSON text and CBOR bytes into a tree through a builder bounded in depth and item
 * count, and holds the helpers the templates of RecordJson.h call. Both parsers turn a failure
 * into an empty optional, so no JSON exception leaves them. Problems gathers the names a read
 * refused until its caller asks for one line. The remaining functions log what JSON cannot hold
 * and supply a substitute.
 */
#include "savedata/RecordJson.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/res/ResourceJson.h"

namespace recordjson {

namespace {

// A declared size beyond this is a lie: the bytes could not hold it (only CBOR declares sizes).
constexpr std::size_t kMaxItems = 1u << 24;

} // namespace

// Accepts a JSON value of whatever kind, even a bare number, so Read() tests for an object itself.
std::optional<nlohmann::json> ParseUntrusted(std::string_view text) {
    nlohmann::json out;
    engine::BoundedJsonBuilder sax(out, kMaxJsonDepth, kMaxItems);
    try {
        bool ok =
            nlohmann::json::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json,
                                      /*strict=*/true);
        if (!ok || !sax.error().empty()) return std::nullopt;
        return out;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt; // some limits throw even when parse errors do not
    }
}

std::optional<nlohmann::json> ParseUntrustedCbor(const std::vector<uint8_t>& bytes) {
    nlohmann::json out;
    engine::BoundedJsonBuilder sax(out, kMaxJsonDepth, kMaxItems);
    try {
        bool ok =
            nlohmann::json::sax_parse(bytes, &sax, nlohmann::json::input_format_t::cbor, /*strict=*/true);
        if (!ok || !sax.error().empty()) return std::nullopt;
        return out;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

void Problems::Add(std::string_view parent, std::string_view name) {
    // The count rises even past the cap, which lets Describe() tell how many were left out: 10
    // problems give 8 names and "and 2 more".
    if (count++ >= kMaxNamed) return;
    std::string member(parent);
    if (!member.empty()) member += '.';
    // A name from stored text: shown short, and never as bytes that would break the log line.
    member += name.substr(0, 40);
    // The cut at 40 bytes can split a UTF-8 character, so the replacing handler is needed to keep
    // dump() from throwing.
    members.push_back(nlohmann::json(member).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::string Problems::Describe() const {
    std::string out;
    for (const std::string& m : members) {
        if (!out.empty()) out += ", ";
        out += m;
    }
    if (count > members.size()) out += fmt::format(" and {} more", count - members.size());
    return out;
}

// The caller has already found v not finite; whatever is not NaN is logged as infinite.
double FiniteForWriting(double v, std::string_view member) {
    engine::Log::Error(
        fmt::format("saved record member \"{}\" is {}, which JSON cannot hold; it is saved as 0",
                    member.substr(0, 40), std::isnan(v) ? "not a number" : "infinite"));
    return 0.0;
}

void ReportReplacedUtf8() {
    engine::Log::Error(
        "a saved record holds text that is not valid UTF-8; the bad bytes are saved as U+FFFD");
}

std::string Dump(const nlohmann::json& value) {
    try {
        // The default dump() throws on invalid UTF-8, so the replacing pass runs only for such
        // text.
        return value.dump();
    } catch (const nlohmann::json::type_error&) {
        ReportReplacedUtf8();
        return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

} // namespace recordjson
