/*
 * Moves the A/B tag record between memory and the run's preferences store, one text per field;
 * with no run or no store, loading and saving log an error and change nothing.
 */
#include "services/SDKDate.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "services/GatewayGame.h"

namespace {

engine::Prefs* RunPrefs() {
    engine::Engine* run = engine::Engine::TryCurrent();
    engine::Prefs* prefs = run ? run->Find<engine::Prefs>() : nullptr;
    if (!prefs) engine::Log::Error("SDKDate: no preferences store in this run; the A/B tag is not kept");
    return prefs;
}

} // namespace

void SDKDate::InitDate() {
    Date_Tag = SdkDate_tag{};
    Gettag();
    // Comes after the load, so the controller gets the stored step, or the record's default when
    // there was no store to read.
    if (GatewayGame* game = GatewayGame::Current()) game->SetABStep(Date_Tag.ABStep);
}

void SDKDate::Gettag() {
    engine::Prefs* prefs = RunPrefs();
    if (!prefs) return;
    Date_Tag.Tag = prefs->GetString(kTagKey);
    Date_Tag.ABStep = prefs->GetString(kABStepKey) == "True";
}

void SDKDate::SaveSdkDate_tag() {
    engine::Prefs* prefs = RunPrefs();
    if (!prefs) return;
    prefs->SetString(kTagKey, Date_Tag.Tag);
    prefs->SetString(kABStepKey, Date_Tag.ABStep ? "True" : "False");
}
