/*
 * Runs the reward card from Begin to a single Finish. The stored completion doubles as the running
 * state: Begin sets it, OnUpdate advances the bar while it is there, and Finish takes it out,
 * whether the time ran out or the card was closed.
 */
#include "services/Panel_Reward.h"

#include <algorithm>
#include <utility>

#include "config/LocalizationText.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "services/RewardCard.h"

void Panel_Reward::Begin(const std::string& placement, std::function<void(bool)> done) {
    const RewardCardContent content = RewardCardContentFor(placement);
    // An unknown placement only warns; the card still runs with the generic text and icon.
    if (!content.known)
        engine::Log::Warning("reward card: placement \"" + placement +
                             "\" is not one the card knows; it names a generic reward");
    done_ = std::move(done);
    elapsed_ = 0;
    rewardKey_ = std::string(content.textKey);
    if (auto* label = FindComponent<LocalizationText>("Card/Reward")) label->SetKeyString(rewardKey_);
    if (engine::Node* icons = FindNode("Card/Icons"))
        for (size_t i = 0; i < icons->ChildCount(); ++i)
            icons->GetChild(i)->SetActive(icons->GetChild(i)->name() == content.icon);
    if (auto* bar = FindComponent<engine::ui::Image>("Card/Track/Fill")) bar->SetFillAmount(0);
}

void Panel_Reward::OnInit() {
    // Keys are given here rather than in the template, which builds without the language table.
    if (auto* title = FindComponent<LocalizationText>("Card/Title")) title->SetKeyString(kTitleKey);
}

// Clamped because the last frame may overshoot: half of kFillSeconds gives 0.5, anything past it
// gives 1.
float Panel_Reward::fill() const {
    return std::clamp(elapsed_ / RewardCard::kFillSeconds, 0.0f, 1.0f);
}

void Panel_Reward::OnAddBgMask(engine::Node* bg) {
    // The shared scrim colour rather than plain black.
    if (auto* image = bg->GetComponent<engine::ui::Image>())
        image->color = {0x1E / 255.0f, 0x18 / 255.0f, 0x30 / 255.0f, 0.45f};
}

void Panel_Reward::OnHide(UIWindowContextData* /*data*/) {
    // The window is already being hidden here, so Finish must not call Hide again.
    if (running()) Finish(false, false);
}

void Panel_Reward::OnClickCollider(engine::Node* button) {
    if (button->name() == "Btn_Close" && running()) Finish(false, true);
}

bool Panel_Reward::OnAndroidBackDown() {
    if (running()) Finish(false, true);
    // The key is consumed even when no card is running.
    return true;
}

void Panel_Reward::OnUpdate() {
    if (!running()) return;
    elapsed_ += engine::Engine::Current().time().deltaTime;
    if (auto* bar = FindComponent<engine::ui::Image>("Card/Track/Fill")) bar->SetFillAmount(fill());
    if (elapsed_ >= RewardCard::kFillSeconds) Finish(true, true);
}

void Panel_Reward::Finish(bool watched, bool hide) {
    // The completion is taken out before Hide, so an OnHide it triggers sees running() false and
    // cannot report a second time. A moved-from function has no guaranteed state, hence the
    // explicit null.
    std::function<void(bool)> done = std::move(done_);
    done_ = nullptr;
    if (hide) Hide();
    if (done) done(watched);
}
