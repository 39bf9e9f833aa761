#include "config/ExcelDataMgr.h"

#include <algorithm>

#include "config/LanguageName.h"
#include "config/LocalizationMgr.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/res/Resources.h"

using engine::Log;

table::HeaderResult ExcelDataMgr::InitDataFromBytes(std::span<const uint8_t> bytes) {
    config = table::Table{};
    nametoindex.clear();
    verformdole.clear();
    SceneNametoModel.clear();
    index.clear();
    SceneIndex.clear();
    ModelToSceneName.clear();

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
    if (added_.empty()) return;
    int32_t last = 0;
    for (const table::mapinfoDefine& row : config.mapinfo)
        last = std::max({last, row.Index, row.ListIndex});
    std::string names, numbers;
    for (table::mapinfoDefine row : added_) {
        row.Index = row.ListIndex = ++last;
        names += (names.empty() ? "" : ",") + row.ModleNamne;
        numbers += "," + std::to_string(row.ListIndex);
        config.mapinfo.push_back(std::move(row));
    }
    // Every day's Gallery ends with them.
    for (table::DateSequenceDefine& day : config.DateSequence)
        day.ModelSequence += day.ModelSequence.empty() ? numbers.substr(1) : numbers;
    if (!config.sortinfo.empty()) {
        std::string& all = config.sortinfo.front().ModelName;
        all += (all.empty() ? "" : ",") + names;
    }
    config.sortinfo.push_back({addedCategory_, names});
}

void ExcelDataMgr::BuildLookups() {
    for (const table::mapinfoDefine& row : config.mapinfo) {
        const std::string& name = row.ModleNamne;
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
        if (!SceneIndex.emplace(row.SceneName, row.Index).second)
            Log::Error(fmt::format(
                "config: scenery \"{}\" has more than one sceneinfo row; the first is used", row.SceneName));
    }
}

void ExcelDataMgr::ProcessLanguage() {
    for (const table::languageDefine& row : config.language) {
        for (LanguageName language : kLanguageNames) {
            const auto* field = table::FindField<table::languageDefine>(ToString(language));
            const std::string& text = row.*std::get<std::string table::languageDefine::*>(field->member);
            LocalizationMgr::AddLanguage(ToString(language), row.ID, text);
        }
    }
}

void ExcelDataMgr::InitData(std::string_view /*map*/) {
    engine::Engine* run = engine::Engine::TryCurrent();
    engine::Resources* resources = run ? run->Find<engine::Resources>() : nullptr;
    std::optional<std::vector<uint8_t>> bytes;
    if (resources)
        bytes = resources->LoadBytes(kResource);
    else
        Log::Error("config: no resources to load \"Config\" from");
    // A missing file reads as an empty one, which fails its header check like a damaged one.
    InitDataFromBytes(bytes ? std::span<const uint8_t>(*bytes) : std::span<const uint8_t>());
}
