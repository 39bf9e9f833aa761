/*
 * Closes the no-video notice and times the loading cover. The cover counts frame time from zero at
 * each showing, reveals its parts when the count reaches the delay or at once when asked, and
 * moves its dots by the same clock.
 */
#include "windows/Panel_noad.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "game/GameWindows.h"
#include "windows/WindowKit.h"

namespace {
// The shared scrim colour rather than plain black.
void Scrim(engine::Node* bg) {
    if (auto* image = bg->GetComponent<engine::ui::Image>())
        image->color = {0x1E / 255.0f, 0x18 / 255.0f, 0x30 / 255.0f, 0.45f};
}
} // namespace

void Panel_noad::OnAddBgMask(engine::Node* bg) {
    Scrim(bg);
}

void Panel_noad::OnClickCollider(engine::Node* button) {
    if (button->name() == "watch" || button->name() == "close") {
        WindowKit::PlayClick();
        Hide();
    }
}

bool Panel_noad::OnAndroidBackDown() {
    Hide();
    return true;
}

void Panle_Loading::OnBeforeShow(UIWindowContextData* data) {
    elapsed_ = 0;
    Reveal(data && data->name == GameWindows::kLoadingAtOnce);
}

void Panle_Loading::Reveal(bool on) {
    revealed_ = on;
    for (const char* part : {"Sky", "Card"})
        if (engine::Node* child = node()->Find(part)) child->SetActive(on);
}

// The three dots swell one after another while a load runs, so a long one never looks frozen.
void Panle_Loading::OnUpdate() {
    elapsed_ += engine::Engine::Current().time().deltaTime;
    if (!revealed_ && elapsed_ >= kRevealDelay) Reveal(true);
    engine::Node* dots = node()->Find("Card/Dots");
    if (!dots) return;
    for (size_t i = 0; i < dots->ChildCount(); ++i) {
        // Each dot trails the one before by 0.7 rad, about 0.175 s at 4 rad/s. The clamp at zero
        // rests a dot at scale 0.7 for half of each cycle and lets it swell to 1.0 in the other
        // half.
        const float phase = elapsed_ * 4.0f - float(i) * 0.7f;
        const float s = 0.7f + 0.3f * std::max(0.0f, std::sin(phase));
        dots->GetChild(i)->SetLocalScale({s, s, 1});
    }
}
