// DateManager: every record the game keeps between runs, and the level map of the open model.
//
// Records live in the preferences store as JSON text under fixed keys (Records.h). The manager
// loads them at start (InitDateManager), stores one when its owner asks, and loads a model: the
// level data text arrives asynchronously, is parsed on a worker thread and handed back through the
// main-thread queue; LoadOver turns true when the model is ready (poll it once a frame).
// Damaged data never stops the game: a stored text that is not its record is logged, kept under
// "backup." + key so nothing is lost, and the record keeps its defaults; a missing or malformed
// level data file is logged and the load finishes with an empty map.
#pragma once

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
    std::shared_ptr<LevelMap> newobj;

    void InitDateManager();
    ::GameDate& GameDate() { return gameDate; }
    ::UserDate& UserDate() { return userDate; }

    void Load(const std::string& name);
    void GetGameDate(const std::string& level);
    void SaveGameDate();
    void SetLevel();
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

    // Fresh records whose defaults come from the tuning row.
    static ::Currency MakeCurrency();
    static ::TimeforGame MakeTimeforGame();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine LoadModel(std::string name);
    void FinishModelLoad(const std::string& name);
    std::string CurrentModelKey() const;
    template <class T>
    bool LoadRecord(const std::string& key, T& record);
    template <class T>
    void StoreRecord(const std::string& key, const T& record);
    engine::Prefs& prefs() const;

    static inline DateManager* instance_ = nullptr;
    engine::RoutineHandle loading_;
};
