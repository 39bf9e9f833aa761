// DateManager: every record the game keeps between runs, and the level map of the open model.
//
// Records live in the preferences store as JSON text under fixed keys (Records.h). The manager
// loads them at start (InitDateManager), stores one when its owner asks, and loads a model: the
// level data text arrives asynchronously, is parsed on a worker thread and handed back through the
// main-thread queue; LoadOver turns true when the model is ready (poll it once a frame).
// Damaged data never stops the game: a stored value that is not its record (an empty text, a
// number, a blob, a text that does not read), or has members of the wrong type, is logged and kept
// under "backup." + key + "." + n (each distinct value once, up to kMaxBackups a key) so nothing is
// lost; the record keeps its defaults where it could not be read. A lost "userdate" is made again
// from the models' own records, and only a readable, older "versionforClear" clears the store.
// A missing or malformed level data file is logged and the load still finishes (LoadOver) with an
// empty map and a fresh GameDate; LevelMapFailed() tells the caller, and that model's progress is
// not saved over until a load succeeds. Each load is tied to its request: a second Load while the
// first is still parsing drops the first's result.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/res/Resources.h"
#include "engine/routine/Routine.h"
#include "savedata/Records.h"
#include "voxel/VoxelInfo.h"

namespace engine {
class Prefs;
}

class DateManager : public engine::Component {
public:
    // Created on first use on a node "DateManager" that survives scene changes.
    static DateManager* Instance();
    static DateManager* InstanceNotAutoCreate() { return instance_; }

    std::optional<::GlobalDate> globalDate;
    ::GameDate gameDate;
    ::UserDate userDate;
    ::Currency currency;
    ::TimeforGame timeforGame;
    VersionforClearLoaclData versionforClear;
    ::CreatModel creatModel;
    ::Guide guide;
    bool LoadOver = false;
    LevelMap voxelInfos;
    engine::ResourceRequestPtr resourceRequest;
    // Counts the times gameDate was put back to a fresh or loaded record: what a writer of its
    // cell map remembers of the map holds only while this stays the same.
    uint64_t gameDateResets() const { return gameDateResets_; }
    std::shared_ptr<LevelMap> newobj;

    void InitDateManager();
    ::GameDate& GameDate() { return gameDate; }
    ::UserDate& UserDate() { return userDate; }

    void Load(const std::string& name);
    void GetGameDate(const std::string& level);
    void SaveGameDate();
    // Stores `pro` as the progress of the model `userDate.Level` names, and stores UserDate.
    void SetLevel();
    // Stores UserDate as it is, with no model's progress touched.
    void SaveUserDate();
    void SetCurrencyDate();
    void SetTimeforGame();
    void SetGuide();
    void LoadCreatModel(const std::string& ModelName);
    void SaveCreatModel(const std::string& name);

    void GetUserDate();
    void GetCurrencyDate();
    void GetGuide();
    void GetTimeforGame();
    void GetGlobalDate();
    void LoadVer();
    void SaveVer();
    void SetToExclDate(bool save);

    // True when the last model load found no usable level map (missing or malformed resource);
    // LevelMapError() then says why, for the player and the log.
    bool LevelMapFailed() const { return !levelMapError_.empty(); }
    const std::string& LevelMapError() const { return levelMapError_; }

    // The data-layout generation this game writes in "versionforClear"; a store of an older one is
    // cleared at start (after a copy of it is kept). A field so that a test can play a newer game.
    static constexpr int32_t kStoreVersion = 1;
    int32_t storeVersion = kStoreVersion;

    static constexpr int kMaxBackups = 5;
    static constexpr const char* kBackupPrefix = "backup.";

    // Fresh records whose defaults come from the tuning row.
    static ::Currency MakeCurrency();
    static ::TimeforGame MakeTimeforGame();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine LoadModel(std::string name, uint64_t loadId);
    void FinishModelLoad(const std::string& name);
    void FailModelLoad(const std::string& name, std::string reason);
    bool KeepBackup(const std::string& key);
    std::string BackUpDamaged(const std::string& key);
    void CheckStoreVersion();
    void ClearOlderStore(int32_t version);
    void RebuildUserDate();
    void ClampLevels(const std::string& name);
    std::string CurrentModelKey() const;
    template <class T>
    bool LoadRecord(const std::string& key, T& record);
    template <class T>
    void StoreRecord(const std::string& key, const T& record);
    engine::Prefs& prefs() const;

    uint64_t gameDateResets_ = 0;
    static inline DateManager* instance_ = nullptr;
    // Numbers every model load of the process, so that a worker's late result finds out whether it
    // is still wanted (even by a manager of a later run).
    static inline uint64_t lastLoadId_ = 0;
    uint64_t loadId_ = 0;
    std::string newobjError_; // why the worker's map is empty, or empty
    std::string levelMapError_;
    std::string failedModel_; // whose progress must not be saved over
    engine::RoutineHandle loading_;
};
