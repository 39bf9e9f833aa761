/*
 * Keeps imported models as folders on disk and as a list in memory. Load fills the list through
 * ReadModel, which accepts a folder only when its record and files pass the checks; Import writes
 * the same set of files, so the two must agree on names and fields. Import and Remove change the
 * disk first and models_ only once that has worked. Both use folder names with a leading dot for
 * work in progress, which Load passes over.
 */
#include "modelmaker/ModelLibrary.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <functional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Png.h"
#include "modelmaker/VoxFile.h"
#include "savedata/LevelMapParser.h"

namespace fs = std::filesystem;

namespace {

// Import writes and ReadModel reads these names; after a change here, folders already on disk
// would no longer load.
constexpr const char* kRecord = "record.json";
constexpr const char* kLevel = "level.json";
constexpr const char* kThumbnail = "thumbnail.png";
constexpr const char* kModel = "model.vox";

// Leaves out what can be restored without it: MapInfoFrom sets IsLock and Version, and ReadModel
// fills ID and ModleNamne from the record's key and name.
nlohmann::json MapInfoJson(const table::mapinfoDefine& m) {
    return {{"Posx", m.Posx},           {"Posy", m.Posy},
            {"Posz", m.Posz},           {"Size", m.Size},
            {"Revert_X", m.Revert_X},   {"Revert_Y", m.Revert_Y},
            {"Revert_Z", m.Revert_Z},   {"Revert_Size", m.Revert_Size},
            {"MaxSize", m.MaxSize},     {"ResetX", m.ResetX},
            {"ResetY", m.ResetY},       {"ResetZ", m.ResetZ},
            {"ResetSize", m.ResetSize}, {"MinSize", m.MinSize},
            {"ShowSize", m.ShowSize},   {"ShowX", m.ShowX},
            {"ShowY", m.ShowY},         {"ShowZ", m.ShowZ},
            {"ColorR", m.ColorR},       {"ColorG", m.ColorG},
            {"ColorB", m.ColorB},       {"BoxTotal", m.BoxTotal},
            {"Rate", m.Rate},           {"RfSpeed", m.RfSpeed}};
}

// The counterpart of MapInfoJson. A missing or wrongly typed field throws, which ReadModel reports
// as a damaged record, so a field added here makes records without it unreadable.
table::mapinfoDefine MapInfoFrom(const nlohmann::json& j) {
    table::mapinfoDefine m;
    m.IsLock = "0";
    m.Version = 1;
    m.Posx = j.at("Posx"), m.Posy = j.at("Posy"), m.Posz = j.at("Posz"), m.Size = j.at("Size");
    m.Revert_X = j.at("Revert_X"), m.Revert_Y = j.at("Revert_Y"), m.Revert_Z = j.at("Revert_Z");
    m.Revert_Size = j.at("Revert_Size"), m.MaxSize = j.at("MaxSize");
    m.ResetX = j.at("ResetX"), m.ResetY = j.at("ResetY"), m.ResetZ = j.at("ResetZ");
    m.ResetSize = j.at("ResetSize"), m.MinSize = j.at("MinSize"), m.ShowSize = j.at("ShowSize");
    m.ShowX = j.at("ShowX"), m.ShowY = j.at("ShowY"), m.ShowZ = j.at("ShowZ");
    m.ColorR = j.at("ColorR"), m.ColorG = j.at("ColorG"), m.ColorB = j.at("ColorB");
    m.BoxTotal = j.at("BoxTotal").get<std::string>(), m.Rate = j.at("Rate"), m.RfSpeed = j.at("RfSpeed");
    return m;
}

// An ASCII key from a file's name: letters and digits lower-cased, runs of anything else one '-'.
std::string KeyFrom(std::string_view text) {
    // "My  Cat!.v2" becomes "my-cat-v2". A separator is added only after other text, so a key
    // never starts with '-'.
    std::string key;
    for (unsigned char c : text) {
        // Bytes from 128 up, as in UTF-8 letters, count as separators; a name made only of them
        // ends as "model".
        if (std::isalnum(c) && c < 128)
            key += char(std::tolower(c));
        else if (!key.empty() && key.back() != '-')
            key += '-';
    }
    while (!key.empty() && key.back() == '-')
        key.pop_back();
    if (key.size() > 40) key.resize(40);
    return key.empty() ? "model" : key;
}

// A name is shown on cards and keys saved progress: no control characters, no path separators.
bool UsableName(std::string_view name) {
    // The limit counts bytes, not characters.
    if (name.empty() || name.size() > 200) return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Without the cast, UTF-8 bytes would be negative where char is signed and be refused as
        // control characters.
        return (unsigned char)c < 32 || c == '/' || c == '\\' || c == ';' || c == ',';
    });
}

// Tries the plain base first, then the numbers from 2 to kMaxSuffix: with "Cat" taken and " " as
// joint, the next candidate is "Cat 2". None when all of them are taken.
std::optional<std::string> Unique(const std::string& base, const std::string& joint,
                                  const std::function<bool(const std::string&)>& taken) {
    if (!taken(base)) return base;
    for (int n = 2; n <= ModelLibrary::kMaxSuffix; ++n)
        if (std::string s = base + joint + std::to_string(n); !taken(s)) return s;
    return std::nullopt;
}

// Every path that returns none sets `error` first, since Load logs it as the reason for skipping
// the folder.
std::optional<LibraryModel> ReadModel(const fs::path& folder, std::string& error) {
    std::optional<std::string> text = engine::ReadFile(folder / kRecord);
    if (!text) {
        error = "no record";
        return std::nullopt;
    }
    LibraryModel model;
    try {
        nlohmann::json j = nlohmann::json::parse(*text);
        model.key = j.at("key").get<std::string>();
        model.name = j.at("name").get<std::string>();
        model.original = j.at("original").get<std::string>();
        model.cells = j.at("cells").get<int>();
        model.numbers = j.at("numbers").get<int>();
        // The one field a record may lack; the others throw when missing.
        model.summary = j.value("summary", "");
        model.mapinfo = MapInfoFrom(j.at("mapinfo"));
    } catch (const nlohmann::json::exception& e) {
        error = fmt::format("the record is damaged ({})", e.what());
        return std::nullopt;
    }
    // These two are not part of the stored mapinfo values.
    model.mapinfo.ID = model.key;
    model.mapinfo.ModleNamne = model.name;
    model.folder = folder;
    std::optional<std::string> level = engine::ReadFile(folder / kLevel);
    std::optional<LevelMap> map = level ? ParseLevelMap(*level) : std::nullopt;
    // The cells of all numbers together must match the record's count, so a level file that parses
    // but has lost cells is refused too.
    std::size_t cells = 0;
    if (map)
        for (const auto& [number, list] : *map)
            cells += list.size();
    if (!map || cells != std::size_t(model.cells)) {
        error = "its level data is missing or damaged";
        return std::nullopt;
    }
    if (!engine::ReadPng(folder / kThumbnail)) {
        error = "its thumbnail is missing or damaged";
        return std::nullopt;
    }
    std::error_code ec;
    // These two files are only checked for existence; their content is not read here.
    if (!fs::is_regular_file(folder / model.original, ec) || !fs::is_regular_file(folder / kModel, ec)) {
        error = "its original file or its 3D model is missing";
        return std::nullopt;
    }
    return model;
}

} // namespace

std::filesystem::path LibraryModel::LevelFile() const {
    return folder / kLevel;
}
std::filesystem::path LibraryModel::ThumbnailFile() const {
    return folder / kThumbnail;
}
std::filesystem::path LibraryModel::ModelFile() const {
    return folder / kModel;
}

ModelLibrary ModelLibrary::Load(const fs::path& root) {
    ModelLibrary library;
    library.root_ = root;
    std::error_code ec;
    // The root is remembered even when the folder does not exist, so that a later Import can
    // create it.
    if (!fs::is_directory(root, ec)) return library;
    std::vector<fs::path> folders;
    // Skipping dotted names also passes over the staging and removal folders that an interrupted
    // Import or Remove left behind.
    for (const auto& entry : fs::directory_iterator(root, ec))
        if (entry.is_directory() && !entry.path().filename().string().starts_with("."))
            folders.push_back(entry.path());
    // Directory order is unspecified; sorting gives the same list on each load, and with it the
    // same first match in Find.
    std::sort(folders.begin(), folders.end());
    for (const fs::path& folder : folders) {
        std::string error;
        if (std::optional<LibraryModel> model = ReadModel(folder, error))
            library.models_.push_back(std::move(*model));
        else
            engine::Log::Error(fmt::format("my models: {} is skipped: {}", folder.string(), error));
    }
    return library;
}

// The pointer refers into models_, so a later Import or Remove can invalidate it.
const LibraryModel* ModelLibrary::Find(std::string_view nameOrKey) const {
    for (const LibraryModel& m : models_)
        if (m.name == nameOrKey || m.key == nameOrKey) return &m;
    return nullptr;
}

std::optional<LibraryModel> ModelLibrary::Import(const fs::path& file, std::string_view name,
                                                 const TakenNames& shipped, const MakerOptions& options,
                                                 std::string& error) {
    // Made before anything is written, so an unsuitable file leaves the library folder untouched.
    std::optional<MadeModel> made = MakeModelFromFile(file, options, error);
    if (!made) return std::nullopt;
    std::string base = name.empty() ? file.stem().string() : std::string(name);
    if (!UsableName(base)) {
        error =
            fmt::format("\"{}\" cannot be a model's name (empty, too long, or holding / \\ ; , or control "
                        "characters)",
                        base);
        return std::nullopt;
    }
    // Find matches names and keys alike, so a new name also avoids the keys in the library, and a
    // new key its names.
    auto nameTaken = [&](const std::string& n) { return shipped.names.contains(n) || Find(n) != nullptr; };
    auto keyTaken = [&](const std::string& k) {
        std::error_code ec;
        // Looking at the disk as well catches folders Load skipped as damaged, which are not in
        // models_ but still occupy their key.
        return shipped.keys.contains(k) || Find(k) != nullptr || fs::exists(root_ / k, ec);
    };
    // Name and key get their suffixes independently: beside a model "Cat" with key "cat", a new
    // "Cat!" keeps its name but gets the key "cat-2".
    std::optional<std::string> unique = Unique(base, " ", nameTaken);
    std::optional<std::string> key =
        Unique(KeyFrom(name.empty() ? file.stem().string() : base), "-", keyTaken);
    if (!unique || !key) {
        error =
            fmt::format("the name \"{}\" cannot be made unique: {} models already take it and its suffixes",
                        base, kMaxSuffix);
        return std::nullopt;
    }

    LibraryModel model;
    model.key = *key;
    model.name = *unique;
    // The extension brings its own dot: "cat.PNG" is stored as "original.PNG".
    model.original = "original" + file.extension().string();
    model.cells = int(made->level.cells.size());
    model.numbers = int(made->level.numberColours.size());
    model.summary = made->summary;
    model.mapinfo = made->mapinfo;
    model.mapinfo.ID = model.key;
    model.mapinfo.ModleNamne = model.name;
    model.folder = root_ / model.key;

    // The folder is not recorded, because ReadModel takes it from where the record was found.
    nlohmann::json record = {{"key", model.key},
                             {"name", model.name},
                             {"original", model.original},
                             {"cells", model.cells},
                             {"numbers", model.numbers},
                             {"summary", model.summary},
                             {"mapinfo", MapInfoJson(model.mapinfo)}};
    // Staging lies inside the root, so the final rename stays within one directory. The process id
    // keeps two running programs from sharing a staging folder.
    fs::path staging = root_ / fmt::format(".import-{}-{}", model.key, ::getpid());
    std::error_code ec;
    // Clears a leftover of the same name; create_directories returns false for a folder that
    // already exists, which would fail the import.
    fs::remove_all(staging, ec);
    bool ok = fs::create_directories(staging, ec) && !ec;
    // Each step runs only if all before it succeeded. The comma expressions run the call and then
    // test ec, which therefore still holds the first file system error when the message is built.
    ok = ok && (fs::copy_file(file, staging / model.original, ec), !ec);
    // The copy may carry a read-only source's permissions; the library's files are the player's.
    ok = ok && (fs::permissions(staging / model.original, fs::perms::owner_read | fs::perms::owner_write,
                                fs::perm_options::add, ec),
                !ec);
    ok = ok && engine::WriteFileAtomic(staging / kLevel, LevelDataJson(made->level));
    const std::vector<std::uint8_t> vox = PlainVoxBytes(made->model);
    ok = ok && engine::WriteFileAtomic(
                   staging / kModel, std::string_view(reinterpret_cast<const char*>(vox.data()), vox.size()));
    ok = ok && engine::WritePng(staging / kThumbnail, made->thumbnail.width, made->thumbnail.height,
                                made->thumbnail.rgba);
    ok = ok && engine::WriteFileAtomic(staging / kRecord, record.dump(1));
    // The finished folder appears under its key in a single step; until then Load would ignore it.
    ok = ok && (fs::rename(staging, model.folder, ec), !ec);
    if (!ok) {
        // The message has to be built before the cleanup, which reuses ec. When one of the write
        // helpers failed, ec is clear and no reason is added.
        error = fmt::format("the model cannot be written to {}{}", root_.string(),
                            ec ? " (" + ec.message() + ")" : "");
        fs::remove_all(staging, ec);
        return std::nullopt;
    }
    models_.push_back(model);
    return model;
}

bool ModelLibrary::Remove(std::string_view key, std::string& error) {
    // Matches the key alone, unlike Find, which also accepts a name.
    auto it =
        std::find_if(models_.begin(), models_.end(), [&](const LibraryModel& m) { return m.key == key; });
    if (it == models_.end()) {
        error = fmt::format("no imported model with the key \"{}\"", key);
        return false;
    }
    // Renamed aside first, so that a removal cut short never leaves half a model under its key.
    fs::path aside = root_ / fmt::format(".remove-{}-{}", it->key, ::getpid());
    std::error_code ec;
    fs::rename(it->folder, aside, ec);
    // A failed rename leaves both the folder and the list entry as they were.
    if (ec) {
        error = fmt::format("{} cannot be removed ({})", it->folder.string(), ec.message());
        return false;
    }
    // From here on the model counts as removed: whatever this call cannot delete stays under a
    // dotted name, which Load skips.
    fs::remove_all(aside, ec);
    models_.erase(it);
    return true;
}
