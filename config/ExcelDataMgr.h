// ExcelDataMgr: the configuration tables of the run and the lookups built from them.
//
// InitData loads the resource "Config" once at start, checks its header, reads the nine lists and
// builds the lookups by model and scenery name; it also hands every localised text to
// LocalizationMgr. After that the tables are read-only, except the first tuning row, which the
// save records override at start and the paint-step capacity raises (GetgameProps gives it).
//
// A file that fails its header check leaves every list empty and loads no text. Lookups of an
// unknown name give no entry; callers use their defaults. A model or scenery name that appears twice
// keeps its first row in the lookups (the later one is logged and left out of them).
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/SGSingleton.h"
#include "config/Table.h"

class ExcelDataMgr : public SGSingleton<ExcelDataMgr> {
public:
    // The resource that holds the combined table file.
    static constexpr std::string_view kResource = "Config";

    // Loads the resource "Config" and builds the lookups; map names the model-list variant, which
    // does not change what is read (the lookups always come from mapinfo).
    void InitData(std::string_view map);
    // The same from bytes already in memory (tests, tools). Returns the header result.
    table::HeaderResult InitDataFromBytes(std::span<const uint8_t> bytes);
    // Models added at run time (the player's own): every load of the tables appends their rows to
    // mapinfo (numbered after the shipped ones), their names to the end of every day's Gallery and
    // of the all-models page, and a category row of their own. Set before the tables load.
    void SetAddedModels(std::vector<table::mapinfoDefine> rows, std::string category);
    const std::vector<table::mapinfoDefine>& AddedModels() const { return added_; }
    // One more such model while the game runs (a player's import): into the loaded tables at once.
    void AddModelNow(table::mapinfoDefine row);
    // Takes such a model out of the loaded tables again (the player removed it); false when no
    // added model has this name.
    bool RemoveModelNow(std::string_view name);
    // Hands every localised text to LocalizationMgr, twelve calls per row.
    void ProcessLanguage();

    const table::Table& Config() const { return config; }
    // The first tuning row, or nullptr when the tables hold none.
    table::gamePropsDefine* GetgameProps() { return config.GetgameProps(); }

    std::map<std::string, int32_t, std::less<>> nametoindex;                       // model → ListIndex
    std::map<std::string, int32_t, std::less<>> verformdole;                       // model → Version
    std::map<std::string, std::string, std::less<>> SceneNametoModel;              // model → its scenery
    std::map<std::string, int32_t, std::less<>> index;                             // model → Index
    std::map<std::string, int32_t, std::less<>> SceneIndex;                        // scenery → Index
    std::map<std::string, std::vector<std::string>, std::less<>> ModelToSceneName; // scenery → models

private:
    friend class SGSingleton<ExcelDataMgr>;
    ExcelDataMgr() = default;
    void ClearLookups();
    void BuildLookups();
    void AppendAddedModels();
    void AppendAddedModel(table::mapinfoDefine row);

    table::Table config;
    std::vector<table::mapinfoDefine> added_;
    std::string addedCategory_;
};
