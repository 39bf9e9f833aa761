/*
 * Checks model names, builds the table text and clears out generated files that belong to no
 * model. The functions share no state: a name list goes into both ModelTableJson and
 * RemoveStaleModelFiles, and kGenerated tells the latter which folders and extensions to scan.
 * Names are handled as UTF-8 bytes throughout, so a file's stem must be turned into UTF-8 before
 * it is compared.
 */
#include "tools/voxwrite/ModelTable.h"

#include <algorithm>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Utf8.h"

namespace {

// `extension` includes the dot, because it is compared with path::extension(), which returns one.
struct GeneratedKind {
    const char* folder;
    const char* extension;
};
constexpr GeneratedKind kGenerated[] = {{"Voxels", ".vox"}, {"2d_X", ".json"}, {"Thumbnails", ".png"}};

} // namespace

std::optional<std::string> BadModelName(std::string_view name) {
    if (name.empty()) return "the name is empty";
    if (name == "." || name == "..") return "the name \"" + std::string(name) + "\" is not a file name";
    for (char c : name) {
        // ";" separates lists in the build scripts; "/" and "\" would make folders of the name.
        if (c == '/' || c == '\\' || c == ';') return std::string("the name may not hold '") + c + "'";
        // Without the cast, a signed char would make the bytes of non-ASCII letters negative, so
        // 0xE8 would count as a control character.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "the name holds a control character";
    }
    if (engine::EncodeUtf8(engine::DecodeUtf8(name)) != name) return "the name is not valid UTF-8";
    return std::nullopt;
}

std::string ModelTableJson(const std::vector<std::string>& names, std::string_view defaultModel) {
    std::vector<std::string> ordered = names;
    auto lead = std::find(ordered.begin(), ordered.end(), defaultModel);
    // Moves only the default to the front: {a, b, d, c} with default d becomes {d, a, b, c}. An
    // unlisted default leaves the order alone.
    if (lead != ordered.end()) std::rotate(ordered.begin(), lead, lead + 1);
    // One entry per line keeps the file readable and its diffs small; each entry is the library's.
    std::string out = "{\n  \"voxelFiles\": [";
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        // ordered_json keeps "name" before "file"; the plain json type would sort the keys. dump()
        // throws on invalid UTF-8, which BadModelName refuses.
        nlohmann::ordered_json entry = {{"name", ordered[i]}, {"file", "Voxels/" + ordered[i]}};
        out += (i == 0 ? "\n    " : ",\n    ") + entry.dump();
    }
    out += ordered.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

std::vector<std::filesystem::path> RemoveStaleModelFiles(const std::filesystem::path& root,
                                                         const std::vector<std::string>& names) {
    std::set<std::string> keep(names.begin(), names.end());
    std::vector<std::filesystem::path> removed;
    for (const GeneratedKind& kind : kGenerated) {
        std::error_code ec;
        // A folder that is missing or can't be opened sets `ec`, and the loop is skipped without
        // an error.
        std::filesystem::directory_iterator it(root / kind.folder, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            const std::filesystem::path& path = it->path();
            if (path.extension() != kind.extension || !it->is_regular_file(ec)) continue;
            // u8string() gives UTF-8 on every platform, unlike string(). Only the last extension
            // goes: "v1.2.vox" has the stem "v1.2".
            std::u8string stem = path.stem().u8string();
            if (keep.count(std::string(stem.begin(), stem.end())) != 0) continue;
            std::error_code removeError;
            // A file that is already gone gives false with no error, so it is neither listed nor
            // logged.
            if (std::filesystem::remove(path, removeError))
                removed.push_back(path);
            else if (removeError)
                engine::Log::Error("cannot remove " + path.string() + ": " + removeError.message());
        }
    }
    return removed;
}
