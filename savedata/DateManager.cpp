#include "savedata/DateManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>
#include <vector>

#include "config/ExcelDataMgr.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Threads.h"
#include "engine/prefs/Prefs.h"
#include "savedata/JsonHelper.h"
#include "savedata/LevelMapParser.h"
#include "savedata/TextConfig.h"

namespace {

constexpr const char* kVersionKey = "versionforClear";
constexpr const char* kGlobalKey = "GlobalDate";
constexpr const char* kUserKey = "userdate";
constexpr const char* kCurrencyKey = "currency";
constexpr const char* kGuideKey = "guide";
constexpr const char* kTimeKey = "timeforgame";
constexpr const char* kGameDatePrefix = "GameDate";
constexpr const char* kCreatModelPrefix = "creatModel";
constexpr const char* kLevelDataPrefix = "2d_X/";

// The pointer is writable: SetToExclDate writes through it and the Make functions read through it.
// It may be null, which each caller here checks.
table::gamePropsDefine* TuningRow() {
    return ExcelDataMgr::Instance()->GetgameProps();
}

// How a stored value that is not a readable text is named in the log.
const char* Kind(engine::ValueType type) {
    switch (type) {
    case engine::ValueType::Text:
        return "an empty text";
    case engine::ValueType::Integer:
        return "an integer";
    default:
        return "a value that is not text";
    }
}

// A free name beside the store for a copy of it: "prefs.db.cleared-<UTC time>", numbered if taken.
std::filesystem::path CopyName(const std::filesystem::path& store) {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const std::string base = store.string() + ".cleared-" + stamp;
    std::string name = base;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(name, ec); ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

} // namespace

// Returns null when no engine is running, so callers at start-up or shutdown must check. instance_
// is set here whether or not Awake has already done it.
DateManager* DateManager::Instance() {
    if (instance_) return instance_;
    engine::Engine* run = engine::Engine::TryCurrent();
    if (!run) return nullptr;
    engine::Node* node = run->scene().CreateNode("DateManager");
    node->SetDontDestroyOnLoad(true);
    DateManager* dm = node->AddComponent<DateManager>();
    instance_ = dm;
    return dm;
}

void DateManager::Awake() {
    if (!instance_) instance_ = this;
}

// Only the registered instance clears the pointer, so destroying a duplicate does not unregister
// the live one.
void DateManager::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

engine::Prefs& DateManager::prefs() const {
    return engine::Engine::Current().Get<engine::Prefs>();
}

// Keeps the value of `key`, as stored, under the first free "backup." + key + ".n", unless one of
// them (or the single backup of earlier versions, "backup." + key) already holds it. False when
// every slot is taken.
bool DateManager::KeepBackup(const std::string& key) {
    const std::string base = kBackupPrefix + key;
    if (prefs().SameValue(key, base)) return true;
    for (int n = 1; n <= kMaxBackups; ++n) {
        const std::string slot = base + "." + std::to_string(n);
        if (!prefs().HasKey(slot)) {
            prefs().CopyValue(key, slot);
            return prefs().HasKey(slot); // a write the disk refused is held, and kept all the same
        }
        if (prefs().SameValue(key, slot)) return true;
    }
    return false;
}

// Keeps the damaged value of `key` where the next save cannot overwrite it; says where.
std::string DateManager::BackUpDamaged(const std::string& key) {
    return KeepBackup(key) ? "the value is kept under \"" + std::string(kBackupPrefix) + key + ".*\""
                           : "the value is not kept: its " + std::to_string(kMaxBackups) +
                                 " backups are taken by earlier damage";
}

template <class T>
bool DateManager::LoadRecord(const std::string& key, T& record) {
    const engine::ValueType type = prefs().TypeOf(key);
    if (type == engine::ValueType::None) return false; // absent: defaults, nothing to report
    std::string text = type == engine::ValueType::Text ? prefs().GetString(key) : std::string();
    if (text.empty()) {
        // An empty text, a number or a blob is no record, yet it stands where one was saved.
        engine::Log::Error("saved record \"" + key + "\" holds " + Kind(type) + "; using defaults (" +
                           BackUpDamaged(key) + ")");
        return false;
    }
    recordjson::Problems problems;
    T parsed = record;
    const bool read = recordjson::Read(text, parsed, &problems);
    if (read && problems.empty()) {
        record = std::move(parsed);
        return true;
    }
    const std::string where = BackUpDamaged(key);
    if (!read) {
        engine::Log::Error("saved record \"" + key + "\" is not readable; using defaults (" + where + ")");
        return false;
    }
    engine::Log::Error("saved record \"" + key + "\" has members of the wrong type (" + problems.Describe() +
                       "); they keep their defaults and the rest is read (" + where + ")");
    record = std::move(parsed);
    return true;
}

template <class T>
void DateManager::StoreRecord(const std::string& key, const T& record) {
    if (auto text = JsonUtil::JsonHelper::ToJson(&record)) prefs().SetString(key, *text);
}

::Currency DateManager::MakeCurrency() {
    ::Currency c;
    // Without a tuning row the counts stay at the record's own defaults.
    if (const auto* row = TuningRow()) {
        c.PaintbucketCount = row->bucket_default_amount;
        c.MagnifierCount = row->magnifier_default_amount;
        c.BoomCount = row->boom_default_amount;
    }
    return c;
}

::TimeforGame DateManager::MakeTimeforGame() {
    ::TimeforGame t;
    if (const auto* row = TuningRow()) t.stepnumber = row->Power_topLimit;
    return t;
}

// Only a readable layout version older than this game's clears the store, after a copy of it is
// kept beside it; a missing or unreadable version is damage, never a reason to throw data away.
void DateManager::CheckStoreVersion() {
    versionforClear = {};
    const engine::ValueType type = prefs().TypeOf(kVersionKey);
    if (type == engine::ValueType::None) {
        if (prefs().CountKeys(kBackupPrefix) > 0)
            engine::Log::Error(std::string("saved record \"") + kVersionKey +
                               "\" is missing while the store holds other data; nothing is wiped and the "
                               "current version is stored");
        versionforClear.version = storeVersion;
        SaveVer();
        return;
    }
    const std::string text = type == engine::ValueType::Text ? prefs().GetString(kVersionKey) : std::string();
    recordjson::Problems problems;
    VersionforClearLoaclData stored;
    const bool readable =
        !text.empty() && recordjson::Read(text, stored, &problems) && problems.empty() && stored.version > 0;
    if (!readable) {
        const std::string what = text.empty() ? Kind(type) : "\"" + text.substr(0, 40) + "\"";
        engine::Log::Error(
            std::string("saved record \"") + kVersionKey + "\" holds " + what +
            ", which is no version; nothing is wiped and the current version is stored again (" +
            BackUpDamaged(kVersionKey) + ")");
        versionforClear.version = storeVersion;
        SaveVer();
        return;
    }
    versionforClear = stored;
    // A newer game's store is left as that game wrote it.
    if (stored.version >= storeVersion) return;
    ClearOlderStore(stored.version);
}

void DateManager::ClearOlderStore(int32_t version) {
    const std::string older = "the saved data has layout version " + std::to_string(version) +
                              ", older than this game's " + std::to_string(storeVersion);
    const std::filesystem::path copy =
        prefs().inMemory() ? std::filesystem::path() : CopyName(prefs().path());
    if (copy.empty() || !prefs().SaveCopy(copy)) {
        engine::Log::Error(older + "; no copy of it can be kept, so it is not cleared");
        return;
    }
    // Backups of damaged records survive the clear: they are all that is left of that data.
    if (!prefs().DeleteAllExcept(kBackupPrefix)) {
        engine::Log::Error(older + "; it could not be cleared and is used as it is");
        return;
    }
    engine::Log::Error(older + ": it was cleared, and a copy of it is kept as " + copy.string());
    versionforClear.version = storeVersion;
    SaveVer();
}

void DateManager::InitDateManager() {
    CheckStoreVersion();
    if (!globalDate) {
        globalDate.emplace();
        GetGlobalDate();
        SetToExclDate(false);
    }
    gameDate = {};
    ++gameDateResets_;
    userDate = {};
    currency = MakeCurrency();
    creatModel = {};
    timeforGame = MakeTimeforGame();
    guide = {};
    GetTimeforGame();
    if (!LoadRecord(kUserKey, userDate)) RebuildUserDate();
    GetCurrencyDate();
    GetGuide();
}

// Each model's own record is the truth for its cells: a lost summary is made again from them, so
// that no model's progress is taken for nothing (and no version repair runs over it).
void DateManager::RebuildUserDate() {
    auto* excel = ExcelDataMgr::Instance();
    std::vector<std::pair<std::string, float>> progress;
    for (const table::mapinfoDefine& row : excel->Config().mapinfo) {
        const std::string key = kGameDatePrefix + row.ModleNamne;
        if (prefs().TypeOf(key) == engine::ValueType::None) continue;
        ::GameDate record;
        if (!LoadRecord(key, record)) continue;
        int painted = 0;
        for (const auto& [id, state] : record.SceneMap)
            painted += state == 1;
        const int total = std::atoi(row.BoxTotal.c_str());
        float p = total > 0 ? std::min(1.0f, float(painted) / float(total)) : 0.0f;
        if (painted > 0 && p < 0.001f) p = 0.001f;
        progress.emplace_back(row.ModleNamne, p);
    }
    const bool stored = prefs().HasKey(kUserKey);
    if (progress.empty()) return; // a new player: the defaults are the summary
    userDate = {};
    for (const auto& [name, version] : excel->verformdole)
        userDate.version = std::max(userDate.version, version);
    for (const auto& [name, p] : progress) {
        userDate.pros[name] = p;
        if (p < 1) continue;
        userDate.All_Completed += 1;
        const auto scenery = excel->SceneNametoModel.find(name);
        const std::string where = scenery == excel->SceneNametoModel.end() ? "" : scenery->second;
        if (where == "Dream Town") userDate.Town_Completed += 1;
        if (where == "Dream Island") userDate.Island_Completed += 1;
        if (where == "Dream Home") userDate.Home_Completed += 1;
    }
    userDate.completcount = userDate.All_Completed;
    userDate.Gametimes = static_cast<int32_t>(progress.size());
    userDate.IsGuide = true; // a player with saved models has met the guide
    for (const auto& [scenery, models] : excel->ModelToSceneName) {
        ::CreatModel placed;
        if (prefs().TypeOf(kCreatModelPrefix + scenery) != engine::ValueType::Text ||
            !LoadRecord(kCreatModelPrefix + scenery, placed))
            continue;
        const auto count = static_cast<int32_t>(placed.usingNames.size());
        userDate.ALL_Deploy += count;
        if (scenery == "Dream Town") userDate.Town_Deploy += count;
        if (scenery == "Dream Island") userDate.Island_Deploy += count;
        if (scenery == "Dream Home") userDate.Home_Deploy += count;
    }
    engine::Log::Error(std::string("saved record \"") + kUserKey + "\" is " +
                       (stored ? "damaged" : "missing") + "; it is made again from the progress of " +
                       std::to_string(progress.size()) + " saved models");
    StoreRecord(kUserKey, userDate);
}

void DateManager::LoadVer() {
    LoadRecord(kVersionKey, versionforClear);
}
void DateManager::SaveVer() {
    StoreRecord(kVersionKey, versionforClear);
}
void DateManager::GetUserDate() {
    LoadRecord(kUserKey, userDate);
}
void DateManager::GetCurrencyDate() {
    LoadRecord(kCurrencyKey, currency);
}
void DateManager::GetGuide() {
    LoadRecord(kGuideKey, guide);
}
void DateManager::GetTimeforGame() {
    LoadRecord(kTimeKey, timeforGame);
}

// Fills globalDate only; the tuning row does not change until SetToExclDate is called.
void DateManager::GetGlobalDate() {
    if (!globalDate) globalDate.emplace();
    LoadRecord(kGlobalKey, *globalDate);
}

// Does nothing without globalDate. With save set, the record is stored even when there is no row
// to write. A tuning field not copied here keeps the table's value.
void DateManager::SetToExclDate(bool save) {
    if (!globalDate) return;
    const ::GlobalDate& g = *globalDate;
    table::gamePropsDefine* row = TuningRow();
    if (!row) {
        engine::Log::Error("the tuning table has no row; the built-in tuning values cannot be applied");
    } else {
        row->props_cd = g.props_cd;
        row->unfilled_time = g.unfilled_time;
        row->completion_lowerLimit = g.completion_lowerLimit;
        row->props_bucket_probability = g.props_bucket_probability;
        row->props_magnifier_probability = g.props_magnifier_probability;
        row->progressBar_time = g.progressBar_time;
        row->bucket_default_amount = g.bucket_default_amount;
        row->magnifier_default_amount = g.magnifier_default_amount;
        row->ad_fixed_bucket = g.ad_fixed_bucket;
        row->ad_fixed_magnifier = g.ad_fixed_magnifier;
        row->ad_probability_bucket = g.ad_probability_bucket;
        row->ad_probability_magnifier = g.ad_probability_magnifier;
        row->guide_amount_condition = g.guide_amount_condition;
        row->Interstitial_Model = g.Interstitial_Model;
        row->Interstitial_time = g.Interstitial_time;
        row->Panel_Model = g.Panel_Model;
        row->Power_topLimit = g.Power_topLimit;
        row->PowerNumber_perAD = g.PowerNumber_perAD;
        row->AddPower_CD = g.AddPower_CD;
        row->PowerNumber_perAdd = g.PowerNumber_perAdd;
        row->boom_default_amount = g.boom_default_amount;
        row->ad_fixed_boom = g.ad_fixed_boom;
        row->ad_probability_boom = g.ad_probability_boom;
        row->Interstitial_CD = g.Interstitial_CD;
        row->Brush_Limit = g.Brush_Limit;
        row->Brush_multiple = g.Brush_multiple;
        row->Power_Add = g.Power_Add;
        row->time_countdown = g.time_countdown;
    }
    if (save) StoreRecord(kGlobalKey, g);
}

// A non-empty TextModleName wins over the user's level, the same choice Load makes, so progress is
// saved under the key it was loaded from as long as neither name changes in between.
std::string DateManager::CurrentModelKey() const {
    auto* tc = TextConfig::InstanceNotAutoCreate();
    const std::string& name = tc && !tc->TextModleName.empty() ? tc->TextModleName : userDate.Level;
    return kGameDatePrefix + name;
}

// With a TextModleName set, the name argument is ignored and userDate.Level keeps its value.
void DateManager::Load(const std::string& name) {
    auto* tc = TextConfig::InstanceNotAutoCreate();
    if (tc && !tc->TextModleName.empty()) {
        GetGameDate(tc->TextModleName);
        return;
    }
    userDate.Level = name;
    GetGameDate(name);
}

void DateManager::GetGameDate(const std::string& level) {
    StopRoutine(loading_);
    newobj.reset();
    newobjError_.clear();
    levelMapError_.clear();
    failedModel_.clear();
    LoadOver = false;
    loadId_ = ++lastLoadId_;
    resourceRequest =
        engine::Engine::Current().Get<engine::Resources>().LoadBytesAsync(kLevelDataPrefix + level);
    loading_ = StartRoutine(LoadModel(level, loadId_));
}

engine::Routine DateManager::LoadModel(std::string name, uint64_t loadId) {
    engine::ResourceRequestPtr request = resourceRequest; // keeps the request alive while waiting
    engine::ResourceRequest* pending = request.get();
    co_await engine::WaitUntil{[pending] { return pending->isDone(); }};
    if (!request->ok()) {
        // The resource layer has logged the missing file.
        FailModelLoad(name, "its level data is missing");
        co_return;
    }
    prefs().SetString(name, "1");
    // The text keeps zeros behind it so that the worker parses it where it lies.
    const std::vector<uint8_t>& bytes = request->bytes();
    const size_t size = bytes.size();
    auto text = std::make_shared<std::string>(size + kLevelMapPadding, '\0');
    if (size) std::memcpy(text->data(), bytes.data(), size);
    resourceRequest.reset();
    engine::RunOnWorker([text, size, loadId] {
        std::string error;
        auto parsed = ParseLevelMapInPlace(std::string_view(text->data(), size), &error);
        auto map = std::make_shared<LevelMap>(parsed ? std::move(*parsed) : LevelMap{});
        if (parsed) error.clear();
        engine::PostToMainThread([map, loadId, error = std::move(error)]() mutable {
            // A map for a load that was replaced meanwhile belongs to no one.
            auto* dm = DateManager::InstanceNotAutoCreate();
            if (!dm || dm->loadId_ != loadId) return;
            dm->newobj = map;
            dm->newobjError_ = std::move(error);
        });
    });
    co_await engine::WaitUntil{[this] { return newobj != nullptr; }};
    if (!newobjError_.empty()) {
        newobj.reset();
        FailModelLoad(name, "its level data is malformed (" + newobjError_ + ")");
        co_return;
    }
    if (std::string why = UnfinishableReason(*newobj); !why.empty()) {
        newobj.reset();
        FailModelLoad(name, "its level data could never be finished (" + why + ")");
        co_return;
    }
    FinishModelLoad(name);
}

void DateManager::FailModelLoad(const std::string& name, std::string reason) {
    engine::Log::Error("model \"" + name + "\" cannot open: " + reason +
                       "; its saved progress is left as it is");
    voxelInfos.clear();
    // Nothing of the previous model may be saved under this one.
    gameDate = {};
    ++gameDateResets_;
    levelMapError_ = std::move(reason);
    failedModel_ = name;
    LoadOver = true;
}

namespace {
// The text-order keys fill 41 bits: four counting passes of 11 bits sort a model's cells in a
// fraction of what a comparison sort takes. Equal keys are one id, so stability is moot.
void SortByOrder(std::vector<std::pair<uint64_t, int32_t>>& keys) {
    constexpr int kBits = 11, kPasses = 4;
    constexpr size_t kBuckets = size_t(1) << kBits;
    std::vector<std::pair<uint64_t, int32_t>> other(keys.size());
    std::vector<uint32_t> count(kBuckets);
    for (int pass = 0; pass < kPasses; ++pass) {
        const int shift = pass * kBits;
        std::fill(count.begin(), count.end(), 0);
        for (const auto& k : keys)
            ++count[(k.first >> shift) & (kBuckets - 1)];
        uint32_t running = 0;
        for (uint32_t& c : count)
            running += std::exchange(c, running);
        for (const auto& k : keys)
            other[count[(k.first >> shift) & (kBuckets - 1)]++] = k;
        keys.swap(other);
    }
}
} // namespace

namespace {
// The share of a level map's cells that a record has painted: a model missing from the summary
// carries its own progress over, not none.
float PaintedShare(const ::GameDate& record, const LevelMap& map) {
    size_t total = 0, painted = 0;
    for (const auto& [level, cells] : map) {
        total += cells.size();
        for (const VoxelInfo& cell : cells) {
            auto it = record.SceneMap.find(std::to_string(cell.id));
            painted += it != record.SceneMap.end() && it->second == 1;
        }
    }
    return total ? float(painted) / float(total) : 0.0f;
}
} // namespace

void DateManager::FinishModelLoad(const std::string& name) {
    voxelInfos = std::move(*newobj);
    newobj.reset();
    const std::string key = kGameDatePrefix + name;
    auto* excel = ExcelDataMgr::Instance();
    auto versionIt = excel->verformdole.find(name);
    int32_t version = versionIt == excel->verformdole.end() ? 0 : versionIt->second;

    // A model starts from its own record or a fresh one, never from the previous model's.
    gameDate = {};
    ++gameDateResets_;
    if (!prefs().HasKey(key)) {
        if (userDate.version < version) userDate.version = version;
        if (!voxelInfos.empty()) {
            // Keys sorted as text go in at the map's end without a search each. The digits of an
            // id read as a fraction (0.d1d2...) order as its text does, the shorter text first.
            auto textOrder = [](int32_t id) {
                const uint64_t neg = id < 0 ? 0 : 1; // '-' sorts before the digits
                uint64_t digits = id < 0 ? uint64_t(-int64_t(id)) : uint64_t(id);
                uint64_t count = 1, scaled = digits;
                for (uint64_t d = digits; d >= 10; d /= 10)
                    ++count;
                for (uint64_t i = count; i < 10; ++i)
                    scaled *= 10;
                return neg << 40 | scaled << 4 | count;
            };
            std::vector<std::pair<uint64_t, int32_t>> keys;
            keys.reserve(voxelInfos.begin()->second.size());
            for (const VoxelInfo& v : voxelInfos.begin()->second)
                keys.emplace_back(textOrder(v.id), v.id);
            SortByOrder(keys);
            gameDate.SceneMap.reserve(keys.size());
            for (const auto& [order, id] : keys)
                gameDate.SceneMap.emplace_hint(gameDate.SceneMap.end(), std::to_string(id), 0);
        }
        LoadOver = true;
        return;
    }
    ::GameDate stored;
    if (LoadRecord(key, stored)) {
        gameDate = std::move(stored);
        ClampLevels(name);
        auto proIt = userDate.pros.find(name);
        float p = proIt == userDate.pros.end() ? PaintedShare(gameDate, voxelInfos) : proIt->second;
        if (userDate.version < version) {
            // Content changed under the saved progress: carry it over as the first d cells of
            // every level, keeping at least one cell of each level open while unfinished. The
            // product is a float's, as stored: 0.7 of 10 cells is 7, not 6.999... truncated to 6.
            userDate.version = version;
            gameDate.SceneMap.clear();
            for (auto& [level, cells] : voxelInfos) {
                int n = static_cast<int>(cells.size());
                float pn = p * static_cast<float>(n);
                int d = static_cast<int>(std::trunc(pn));
                if (pn > 0 && pn < 1) d = 1;
                if (d == n && p < 1) d = n - 1;
                for (int i = 0; i < d && i < n; ++i)
                    cells[static_cast<size_t>(i)].ISdyeing = 1;
            }
        }
    }
    LoadOver = true;
}

// A saved level past the model's would count cells that are not there, and a step of no level
// would never finish it: both are read within the model.
void DateManager::ClampLevels(const std::string& name) {
    const int levels = int(voxelInfos.size());
    if (levels == 0) return;
    auto clamp = [&](int32_t& value, int low, int high, const char* what) {
        if (value >= low && value <= high) return;
        const int32_t read = std::clamp<int32_t>(value, low, high);
        engine::Log::Error("model \"" + name + "\": its saved " + what + " " + std::to_string(value) +
                           " is outside " + std::to_string(low) + ".." + std::to_string(high) + "; read as " +
                           std::to_string(read));
        value = read;
    };
    clamp(gameDate.Level, 0, levels - 1, "Level");
    clamp(gameDate.BoxHight, 1, levels, "BoxHight");
}

void DateManager::SaveGameDate() {
    const std::string key = CurrentModelKey();
    if (!failedModel_.empty() && key == kGameDatePrefix + failedModel_) {
        // The model never opened: what is in memory is not its progress.
        engine::Log::Error("the progress of model \"" + failedModel_ + "\" is not saved: it did not open");
        return;
    }
    StoreRecord(key, gameDate);
}

void DateManager::SetLevel() {
    // A model that did not open keeps the progress it had.
    if (failedModel_.empty() || userDate.Level != failedModel_) userDate.pros[userDate.Level] = userDate.pro;
    StoreRecord(kUserKey, userDate);
}

void DateManager::SaveUserDate() {
    StoreRecord(kUserKey, userDate);
}

void DateManager::SetCurrencyDate() {
    StoreRecord(kCurrencyKey, currency);
}
void DateManager::SetTimeforGame() {
    StoreRecord(kTimeKey, timeforGame);
}
void DateManager::SetGuide() {
    StoreRecord(kGuideKey, guide);
}

void DateManager::LoadCreatModel(const std::string& ModelName) {
    ::CreatModel loaded;
    if (LoadRecord(kCreatModelPrefix + ModelName, loaded)) creatModel = std::move(loaded);
    // The placed names are compared with the scenery's configured models only to report drift;
    // the record is left as stored so that no placement is ever dropped.
    auto* excel = ExcelDataMgr::Instance();
    // A scenery without a configured list has nothing to compare with, so no drift is reported.
    auto it = excel->ModelToSceneName.find(ModelName);
    if (it == excel->ModelToSceneName.end()) return;
    for (const std::string& placed : creatModel.usingNames)
        if (std::find(it->second.begin(), it->second.end(), placed) == it->second.end())
            engine::Log::Warning("scenery \"" + ModelName + "\" holds \"" + placed +
                                 "\", which it no longer lists");
}

void DateManager::SaveCreatModel(const std::string& name) {
    StoreRecord(kCreatModelPrefix + name, creatModel);
}
