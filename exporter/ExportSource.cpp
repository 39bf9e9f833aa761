/*
 * Finds a model's files, checks in the store that the model was finished, and loads everything the
 * export takes as input. ShippedModelFiles and RunModelFiles only work out paths, and an empty
 * path travels on as "missing" until LoadFinishedModel reports it. LoadFinishedModel looks at the
 * store first, so an unfinished model is refused before its files are opened. ExportFromRun joins
 * these steps for a running game and then writes the GIF and the poster.
 */
#include "exporter/ExportSource.h"

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/res/Resources.h"
#include "savedata/LevelMapParser.h"
#include "savedata/RecordJson.h"
#include "savedata/Records.h"
#include "voxel/VoxelParse.h"

namespace exporter {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The model's 3D model as the table "VoxelAsset" names it: a resource path without its ".vox".
std::optional<std::string> VoxPathOf(const fs::path& resources, const std::string& name) {
    std::optional<std::string> table = ReadFile(resources / "VoxelAsset.json");
    if (!table) return std::nullopt;
    // With exceptions turned off, broken JSON comes back as a discarded value, which the is_object
    // test on the next line rejects.
    nlohmann::json j = nlohmann::json::parse(*table, nullptr, false);
    if (!j.is_object() || !j.contains("voxelFiles") || !j["voxelFiles"].is_array()) return std::nullopt;
    // The first entry with this name and a text "file" wins; a matching entry without one is
    // passed over.
    for (const auto& entry : j["voxelFiles"])
        if (entry.is_object() && entry.value("name", "") == name && entry.contains("file") &&
            entry["file"].is_string())
            return entry["file"].get<std::string>();
    return std::nullopt;
}

} // namespace

// Does not check that the level file exists. When the table has no entry for the name, the model
// path stays empty instead of pointing at a guessed file.
ModelFiles ShippedModelFiles(const fs::path& resources, const std::string& name) {
    std::optional<std::string> vox = VoxPathOf(resources, name);
    return {resources / "2d_X" / (name + ".json"), vox ? resources / (*vox + ".vox") : fs::path()};
}

// Unlike ShippedModelFiles, asks the resources where each file lies, so a name that does not
// resolve gives an empty path.
ModelFiles RunModelFiles(const engine::Resources& resources, const std::string& name) {
    ModelFiles files;
    files.levels = resources.ResolvePath("2d_X/" + name).value_or(fs::path());
    // The table names a shipped model's file; the player's own are served under "Voxels/" + name.
    const std::string path = VoxPathOf(resources.root(), name).value_or("Voxels/" + name);
    files.model = resources.ResolvePath(path).value_or(fs::path());
    return files;
}

// Needs a non-null error, which each failure fills through the lambda below; problem may be null.
// The returned model is complete or absent, never half filled.
std::optional<ExportModel> LoadFinishedModel(const ModelFiles& files, const engine::Prefs& prefs,
                                             const std::string& name, std::string* error,
                                             SourceProblem* problem) {
    auto fail = [&](SourceProblem p, std::string why) -> std::optional<ExportModel> {
        *error = std::move(why);
        if (problem) *problem = p;
        return std::nullopt;
    };
    UserDate user;
    recordjson::Read(prefs.GetString("userdate"), user);
    // A model without a progress entry and one whose value is below 1 are both treated as
    // unfinished.
    auto progress = user.pros.find(name);
    if (progress == user.pros.end() || progress->second < 1)
        return fail(SourceProblem::NotFinished,
                    "model \"" + name + "\" has not been finished yet; only a finished model can be shared");
    ExportModel model;
    model.name = name;
    GameDate game;
    recordjson::Read(prefs.GetString("GameDate" + name), game);
    // An empty painting order is no failure here, because a level without a saved order falls back
    // to the depth order later.
    model.paintingOrder = std::move(game.userPoints);

    std::optional<std::string> text = files.levels.empty() ? std::nullopt : ReadFile(files.levels);
    if (!text) return fail(SourceProblem::Unreadable, "model \"" + name + "\" has no level data");
    std::string why;
    // A map that parses but holds no levels is refused too, since there would be nothing to draw.
    std::optional<LevelMap> levels = ParseLevelMap(*text, &why);
    if (!levels || levels->empty())
        return fail(SourceProblem::Unreadable,
                    "the level data of model \"" + name + "\" is damaged (" + why + ")");
    model.levels = std::move(*levels);

    std::optional<std::string> bytes = files.model.empty() ? std::nullopt : ReadFile(files.model);
    if (!bytes) return fail(SourceProblem::Unreadable, "model \"" + name + "\" has no 3D model file");
    // The parser gets a view of the bytes, not a copy, so the string has to stay alive during the
    // call. The palette is filled in the model directly, beside the returned grid.
    VoxelParse parse;
    model.grid = parse.ParseExternal(
        std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()), model.palette, &why);
    // A grid that arrives together with a message is refused as well as no grid at all.
    if (!model.grid || !why.empty())
        return fail(SourceProblem::Unreadable,
                    "the 3D model of \"" + name + "\" does not read (" + why + ")");
    // Set on success too, so a caller that reuses the variable does not see an earlier failure.
    if (problem) *problem = SourceProblem::None;
    return model;
}

// Takes the paths straight from the resources root, so no running game is needed.
std::optional<ExportModel> LoadFinishedModel(const fs::path& resources, const engine::Prefs& prefs,
                                             const std::string& name, std::string* error,
                                             SourceProblem* problem) {
    return LoadFinishedModel(ShippedModelFiles(resources, name), prefs, name, error, problem);
}

bool ExportFromRun(engine::Engine& run, const std::string& name, const std::string& gifPath,
                   std::string* error) {
    // Both services are looked up in the run and may be absent, so they are checked before being
    // dereferenced.
    auto* resources = run.Find<engine::Resources>();
    auto* prefs = run.Find<engine::Prefs>();
    if (!resources || !prefs) {
        *error = "the game has no resources or saved data to share from";
        return false;
    }
    std::optional<ExportModel> model =
        LoadFinishedModel(RunModelFiles(*resources, name), *prefs, name, error);
    // LoadFinishedModel has already put the reason in *error.
    if (!model) return false;
    // The poster is tried only after the GIF succeeded, and the log line below is reached only
    // when both were written.
    if (!WriteShareGif(*model, gifPath, error) || !WritePoster(*model, PosterPathFor(gifPath), error))
        return false;
    engine::Log::Info("shared \"" + name + "\" as " + gifPath);
    return true;
}

} // namespace exporter
