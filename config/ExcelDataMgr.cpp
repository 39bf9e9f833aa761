/*
 * Turns the combined table bytes into loaded tables, adds the run-time models and derives the name
 * lookups from the result. InitData fetches the bytes and InitDataFromBytes does the rest in a
 * fixed order: header, rows, added models, lookups, texts. The added models are also kept apart
 * from the tables, so a reload can append them again. Adding or removing one later edits the
 * loaded tables in place and then rebuilds the lookups from scratch, as they hold copies of the
 * row values.
 */
#include "config/ExcelDataMgr.h"

#include <algorithm>

#include "config/LanguageName.h"
#include "config/LocalizationMgr.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/res/Resources.h"

using engine::Log;

table::HeaderResult ExcelDataMgr::InitDataFromBytes(std::span<const uint8_t> bytes) {
    // Dropped before the header check, so a rejected file cannot leave rows or lookups of an
    // earlier load behind.
    config = table::Table{};
    ClearLookups();

    table::TableStream stream(bytes);
    table::TableReader reader(stream);
    const table::HeaderResult result = reader.CheckHeader(table::Table::GetBuildID());
    if (result != table::HeaderResult::Valid) {
        Log::Error("combine file crack!");
        return result;
    }
    table::Deserialize(config, reader);
    if (stream.truncated())
        Log::Error("config: the table data ends inside a value; the rows read before it are kept");
    if (reader.unknownTags() > 0)
        Log::Warning(
            fmt::format("config: {} unknown tags in the table file were ignored", reader.unknownTags()));
    if (!config.GetgameProps()) Log::Error("config: the gameProps table has no row");
    // Must come before BuildLookups, or the added models would have rows but no entry by name.
    AppendAddedModels();
    BuildLookups();
    ProcessLanguage();
    return result;
}

void ExcelDataMgr::SetAddedModels(std::vector<table::mapinfoDefine> rows, std::string category) {
    added_ = std::move(rows);
    addedCategory_ = std::move(category);
}

void ExcelDataMgr::AppendAddedModels() {
    for (const table::mapinfoDefine& row : added_)
        AppendAddedModel(row);
}

// Takes the row by value because it is renumbered here. With a highest shipped Index of 40 and
// ListIndex of 42, the new row gets 43 for both, and a day's "3,7" becomes "3,7,43". Days refer to
// models by ListIndex, while the sortinfo pages list them by name.
void ExcelDataMgr::AppendAddedModel(table::mapinfoDefine row) {
    int32_t last = 0;
    for (const table::mapinfoDefine& shipped : config.mapinfo)
        last = std::max({last, shipped.Index, shipped.ListIndex});
    row.Index = row.ListIndex = last + 1;
    // Every day's Gallery ends with it, as does the all-models page and its own category.
    for (table::DateSequenceDefine& day : config.DateSequence)
        day.ModelSequence += (day.ModelSequence.empty() ? "" : ",") + std::to_string(row.ListIndex);
    auto add = [&](std::string& names) { names += (names.empty() ? "" : ",") + row.ModleNamne; };
    if (!config.sortinfo.empty()) add(config.sortinfo.front().ModelName);
    auto own = std::find_if(config.sortinfo.begin(), config.sortinfo.end(),
                            [&](const table::sortinfoDefine& r) { return r.type == addedCategory_; });
    // The insertion may move the rows, so own is taken from its result; the new category starts
    // with an empty list.
    if (own == config.sortinfo.end())
        own = config.sortinfo.insert(config.sortinfo.end(), {addedCategory_, ""});
    add(own->ModelName);
    config.mapinfo.push_back(std::move(row));
}

// The copy in added_ lets the next load append the model again; the other goes into the present
// tables.
void ExcelDataMgr::AddModelNow(table::mapinfoDefine row) {
    added_.push_back(row);
    AppendAddedModel(std::move(row));
    ClearLookups();
    BuildLookups();
}

namespace {

// A comma-separated list without one entry.
void Drop(std::string& list, std::string_view entry) {
    std::string kept;
    size_t start = 0;
    // Whole entries are compared, so dropping "2" from "3,12,2" gives "3,12" and leaves 12 alone.
    // The "<=" also visits the empty entry after a trailing comma; here the last entry ends at 6,
    // start becomes 7 and the loop stops.
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        std::string_view item(list.data() + start, end - start);
        if (item != entry) kept += (kept.empty() ? "" : ",") + std::string(item);
        start = end + 1;
    }
    list = std::move(kept);
}

} // namespace

bool ExcelDataMgr::RemoveModelNow(std::string_view name) {
    auto added = std::find_if(added_.begin(), added_.end(),
                              [&](const table::mapinfoDefine& r) { return r.ModleNamne == name; });
    auto row = std::find_if(config.mapinfo.begin(), config.mapinfo.end(),
                            [&](const table::mapinfoDefine& r) { return r.ModleNamne == name; });
    // The name must be in both lists, so a model known just from the shipped table is refused
    // before anything changes.
    if (added == added_.end() || row == config.mapinfo.end()) return false;
    // Copied out while the row still exists, since the days list the number and not the name. The
    // remaining rows keep their numbers.
    const std::string listIndex = std::to_string(row->ListIndex);
    for (table::DateSequenceDefine& day : config.DateSequence)
        Drop(day.ModelSequence, listIndex);
    for (table::sortinfoDefine& page : config.sortinfo)
        Drop(page.ModelName, name);
    // Removes the added category once its last model is gone; other pages stay even when empty.
    std::erase_if(config.sortinfo, [&](const table::sortinfoDefine& r) {
        return r.type == addedCategory_ && r.ModelName.empty();
    });
    config.mapinfo.erase(row);
    added_.erase(added);
    ClearLookups();
    BuildLookups();
    return true;
}

void ExcelDataMgr::ClearLookups() {
    nametoindex.clear();
    verformdole.clear();
    SceneNametoModel.clear();
    index.clear();
    SceneIndex.clear();
    ModelToSceneName.clear();
}

void ExcelDataMgr::BuildLookups() {
    for (const table::mapinfoDefine& row : config.mapinfo) {
        const std::string& name = row.ModleNamne;
        // Skipping the whole row keeps the lookups consistent: a second row adds no further entry
        // to the scenery's model list either.
        if (nametoindex.contains(name)) {
            Log::Error(
                fmt::format("config: model \"{}\" has more than one mapinfo row; the first is used", name));
            continue;
        }
        nametoindex[name] = row.ListIndex;
        index[name] = row.Index;
        SceneNametoModel[name] = row.SceneName;
        verformdole[name] = row.Version;
        ModelToSceneName[row.SceneName].push_back(name);
    }
    for (const table::sceneinfoDefine& row : config.sceneinfo) {
        if (row.SceneName.empty()) Log::Error("有空ID");
        // emplace leaves an existing entry untouched and reports false, which is how a repeated
        // scenery is noticed.
        if (!SceneIndex.emplace(row.SceneName, row.Index).second)
            Log::Error(fmt::format(
                "config: scenery \"{}\" has more than one sceneinfo row; the first is used", row.SceneName));
    }
}

void ExcelDataMgr::ProcessLanguage() {
    for (const table::languageDefine& row : config.language) {
        for (LanguageName language : kLanguageNames) {
            // The column is found by the language's enumerator name, so each entry of
            // kLanguageNames needs a string member of that name in languageDefine.
            const auto* field = table::FindField<table::languageDefine>(ToString(language));
            const std::string& text = row.*std::get<std::string table::languageDefine::*>(field->member);
            LocalizationMgr::AddLanguage(ToString(language), row.ID, text);
        }
    }
}

void ExcelDataMgr::InitData(std::string_view /*map*/) {
    engine::Engine* run = engine::Engine::TryCurrent();
    engine::Resources* resources = run ? run->Find<engine::Resources>() : nullptr;
    // Owns the buffer that the span below points into, so it has to outlive the InitDataFromBytes
    // call.
    std::optional<std::vector<uint8_t>> bytes;
    if (resources)
        bytes = resources->LoadBytes(kResource);
    else
        Log::Error("config: no resources to load \"Config\" from");
    // A missing file reads as an empty one, which fails its header check like a damaged one.
    InitDataFromBytes(bytes ? std::span<const uint8_t>(*bytes) : std::span<const uint8_t>());
}
