// GameManager: the paint-step budget. A plain paint spends a step; steps refill by one period's
// worth every AddPower_CD seconds up to the cap, also while the app is away (counted from the
// saved StepTime), and rewarded videos and the settlement grant more at once.
//
// The wall clock can lie between two runs (set back, set forward, a damaged saved time). Whatever
// it says, the count stays within 0..kStepCeiling, the seconds within 0..AddPower_CD, and a catch-up
// never takes a step away: a saved time ahead of the clock or one that does not read starts the
// away count again from now instead.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <fmt/format.h>

#include "config/ExcelDataMgr.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/GameManager.h"
#include "hub/DicEnmy.h"
#include "hub/GameRespons.h"
#include "savedata/DateManager.h"
#include "services/AdMgr.h"
#include "services/AppFlyerEvent.h"

using engine::Log;

namespace {

// The budget's numbers as the tuning row holds them, read where they are used so that a capacity
// raise of the settlement applies at once. Without a tuning row nothing refills.
struct StepTuning {
    int64_t cap = 0;
    int64_t period = 0; // seconds of one refill period
    int64_t perPeriod = 0;
    int64_t perVideo = 0;
    int32_t interstitial = 0;
};

StepTuning Tuning() {
    StepTuning t;
    if (const table::gamePropsDefine* row = ExcelDataMgr::Instance()->GetgameProps()) {
        t.cap = std::clamp<int64_t>(row->Power_topLimit, 0, GameManager::kStepCeiling);
        t.period = row->AddPower_CD;
        t.perPeriod = row->PowerNumber_perAdd;
        t.perVideo = row->PowerNumber_perAD;
        t.interstitial = row->Interstitial_CD;
    }
    return t;
}

// A period of no length would refill every second; a negative refill would take steps away.
bool Refills(const StepTuning& t) {
    return t.period > 0 && t.perPeriod > 0;
}

engine::WallTime Now() {
    return engine::Engine::Current().clock().Now();
}

} // namespace

void GameManager::SendStepVideoEvent(const char* name) {
    DicEnmy::Eventdic.clear();
    DicEnmy::Eventdic["stage"] = int64_t{0};
    DicEnmy::Eventdic["position"] = std::string("fix");
    DicEnmy::Eventdic["type"] = std::string("porp4");
    SendEvent(name);
}

// StepTime is written in UTC with a "Z", so that the hour a daylight-saving change repeats reads
// back as the time that was written. A text without the "Z" is read as local time.
std::string GameManager::FormatStepTime(engine::WallTime t) {
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

bool GameManager::ParseStepTime(const std::string& text, engine::WallTime* out) {
    constexpr size_t kLocalLength = 19; // "2026-12-25T12:54:11"
    // The wall clock counts nanoseconds in 64 bits, which reach only a few centuries either side
    // of 1970; a year beyond that is not a time it can hold.
    const int year = std::atoi(text.substr(0, 4).c_str());
    if (text.size() < 4 || year < 1970 || year > 2200) return false;
    if (text.size() != kLocalLength && (text.size() != kLocalLength + 1 || text.back() != 'Z')) return false;
    return engine::ParseIsoTime(text, out);
}

int GameManager::StepCap() const {
    return int(Tuning().cap);
}

void GameManager::InitStep() {
    seconds = 1.0f;
    if (stepADHandler_) GameRespons::StepAD.Remove(stepADHandler_);
    stepADHandler_ = GameRespons::StepAD.Add(
        [this](std::function<void()> complet) { WatchStepAD(std::move(complet)); }, this);
    InitTime();
}

void GameManager::InitTime() {
    StopRoutine(stepRoutine_);
    if (!dateManager) return;
    TimeforGame& saved = dateManager->timeforGame;
    const engine::WallTime now = Now();
    engine::WallTime from = now;
    if (!saved.StepTime || saved.StepTime->empty()) {
        saved.StepTime = FormatStepTime(now);
    } else if (!ParseStepTime(*saved.StepTime, &from)) {
        Log::Error(
            fmt::format("the saved step time \"{}\" is not a time; the steps earned while away are counted "
                        "from now",
                        *saved.StepTime));
        saved.StepTime = FormatStepTime(now);
        from = now;
    } else if (from > now) {
        // The clock was set back: there is no away time to count, and none to take back.
        Log::Warning(
            fmt::format("the clock is behind the saved step time {}; the steps earned while away are "
                        "counted from now",
                        *saved.StepTime));
        saved.StepTime = FormatStepTime(now);
        from = now;
    }
    const int64_t away = std::chrono::duration_cast<std::chrono::seconds>(now - from).count();
    const StepTuning t = Tuning();
    // A damaged record may hold counts outside the budget's range; they are read at its edges.
    int64_t steps = std::clamp<int64_t>(saved.stepnumber, 0, kStepCeiling);
    const int64_t total = std::max<int64_t>(saved.time, 0) + away;
    int64_t periods = 0;
    int64_t left = 0;
    if (Refills(t)) {
        periods = total / t.period;
        left = total - periods * t.period;
    }
    if (steps < t.cap) {
        // Compared before multiplying: a clock set decades ahead must not overflow the count.
        if (periods > (t.cap - steps) / t.perPeriod + 1 || steps + periods * t.perPeriod > t.cap) {
            steps = t.cap;
            left = 0;
        } else {
            steps += periods * t.perPeriod;
        }
    } else {
        left = 0;
    }
    stepnum = int(steps);
    sec = int(left);
    UpdateToUI(sec);
    GameRespons::UpdatenumberUI.Raise(stepnum);
    StartToStepTime();
}

void GameManager::InitTimeUI() {
    UpdateToUI(sec);
    GameRespons::UpdatenumberUI.Raise(stepnum);
    GameRespons::UpdateLimt.Raise(StepCap());
}

void GameManager::StartToStepTime() {
    StopRoutine(stepRoutine_);
    stepRoutine_ = StartRoutine(TimetoStep());
}

engine::Routine GameManager::TimetoStep() {
    for (;;) {
        const StepTuning t = Tuning();
        if (!Refills(t)) {
            sec = 0;
        } else {
            if (stepnum < t.cap) {
                sec += 1;
                UpdateToUI(sec);
            }
            if (sec >= t.period) {
                sec = 0;
                GetStepTime();
                if (stepnum < t.cap) stepnum = int(std::min<int64_t>(stepnum + t.perPeriod, t.cap));
                GameRespons::UpdatenumberUI.Raise(stepnum);
                UpdateToUI(0);
            }
        }
        co_await engine::WaitForSeconds{seconds};
    }
}

void GameManager::ShowADforStep(int count) {
    if (count < 0) {
        Log::Error(fmt::format("a grant of {} steps takes nothing away", count));
        count = 0;
    }
    const int64_t result = std::max(stepnum, 0) + int64_t{count};
    if (result >= Tuning().cap) sec = 0;
    stepnum = int(std::min<int64_t>(result, kStepCeiling));
    GameRespons::UpdatenumberUI.Raise(stepnum);
    UpdateToUI(sec);
    GetStepTime();
    GetStepNumber();
    if (dateManager) dateManager->SetTimeforGame();
}

void GameManager::WatchStepAD(std::function<void()> complet) {
    DicEnmy::Eventdic.clear();
    DicEnmy::Eventdic["stepnumber"] = std::to_string(stepnum);
    SendEvent("s_step_ad");
    StopRoutine(stepRoutine_);
    SendStepVideoEvent("s_video_click");
    AppFlyerEvent::Item_Brush_AD_Start();
    if (!AdMgr::IsCanPlayVideo()) {
        SendStepVideoEvent("s_video_notready");
        StartToStepTime();
        GameRespons::ShowNoStepAD.Raise();
        return;
    }
    SendStepVideoEvent("s_video_show");
    AdMgr::ShowRewardVideo(stepnum <= 0 ? "Item_Brush0_AD" : "Item_Brush_AD",
                           [complet = std::move(complet)](bool rewarded) {
                               GameManager* game = GameManager::InstanceNotAutoCreate();
                               if (!game) return;
                               game->StartToStepTime();
                               if (!rewarded) return;
                               const StepTuning t = Tuning();
                               game->ShowADforStep(int(std::clamp<int64_t>(t.perVideo, 0, kStepCeiling)));
                               game->InsertCdforvideo = float(t.interstitial);
                               game->SendStepVideoEvent("s_video_reward");
                               AppFlyerEvent::Item_Brush_AD_End();
                               if (complet) complet();
                           });
}

void GameManager::UpdateToUI(int time) {
    GameRespons::UpdatetimeUI.Raise(time);
}

void GameManager::GetStepTime() {
    if (!dateManager) return;
    dateManager->timeforGame.StepTime = FormatStepTime(Now());
}

void GameManager::GetStepNumber() {
    if (!dateManager) return;
    dateManager->timeforGame.stepnumber = stepnum;
    dateManager->timeforGame.time = sec;
}

void GameManager::SaveSteps() {
    GetStepTime();
    GetStepNumber();
    if (dateManager) dateManager->SetTimeforGame();
}
