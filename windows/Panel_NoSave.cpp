/*
 * Tells the player that saving fails, and decides when to say so. On each update SaveWatch looks
 * at the store, pushes writes that are late or held, and opens Panel_NoSave with the trouble's
 * text key as the context name; the panel only shows that text and closes.
 */
#include "windows/Panel_NoSave.h"

#include <string>

#include "config/LocalizationText.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "game/GameManager.h"
#include "ui/UIManager.h"
#include "ui/UIWindowContextData.h"
#include "windows/WindowKit.h"

std::string_view Panel_NoSave::KeyFor(engine::SaveTrouble trouble) {
    switch (trouble) {
    case engine::SaveTrouble::ReadOnly:
        return kReadOnlyKey;
    case engine::SaveTrouble::Full:
        return kFullKey;
    default:
        return kFailingKey;
    }
}

void Panel_NoSave::OnBeforeShow(UIWindowContextData* data) {
    // Without a context, or with an empty name, the general failure text is used.
    if (auto* label = FindComponent<LocalizationText>("bg/Text"))
        label->SetKeyString(data && !data->name.empty() ? std::string_view(data->name) : kFailingKey);
}

void Panel_NoSave::OnClickCollider(engine::Node* button) {
    if (button->name() == "ok" || button->name() == "close") {
        WindowKit::PlayClick();
        Hide();
    }
}

bool Panel_NoSave::OnAndroidBackDown() {
    Hide();
    return true;
}

void SaveWatch::Update() {
    engine::Engine& run = engine::Engine::Current();
    engine::Prefs* prefs = run.Find<engine::Prefs>();
    if (!prefs) return;
    if (prefs->writing()) {
        sinceHandOver_ += run.time().unscaledDeltaTime;
        // The counter is reset only when writing ends, so past half a second Flush is called on
        // each update until then.
        if (sinceHandOver_ >= kLandSeconds) prefs->Flush();
    } else {
        sinceHandOver_ = 0;
    }
    // A read-only store is not retried. The wait starts again from zero whenever nothing is held.
    if (prefs->heldWrites() > 0 && !prefs->readOnly()) {
        sinceRetry_ += run.time().unscaledDeltaTime;
        if (sinceRetry_ >= kRetrySeconds) {
            sinceRetry_ = 0;
            prefs->RetryHeld();
        }
    } else {
        sinceRetry_ = 0;
    }
    const engine::SaveTrouble trouble = prefs->saveTrouble();
    if (trouble == engine::SaveTrouble::None) {
        shown_ = trouble; // saving works again: a later failure is told again
        return;
    }
    // Once an episode, and over the start's own windows only when they have settled.
    if (shown_ != engine::SaveTrouble::None) return;
    const GameManager* game = GameManager::InstanceNotAutoCreate();
    // Returning before shown_ is set keeps the trouble untold, so a later update shows it once
    // startup is over.
    if (!game || !game->StartupOver()) return;
    shown_ = trouble;
    UIWindowContextData data{std::string(Panel_NoSave::KeyFor(trouble))};
    UIManager::Instance()->ShowWindow<Panel_NoSave>(&data);
}
