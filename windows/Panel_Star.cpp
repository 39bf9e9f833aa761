/*
 * Takes a star rating and sends five stars to the store page and anything less to a feedback mail.
 * ChooseStar records the choice in currentStar and lights the stars, and the rating button then
 * acts on that number. If the mail does not open, ShowAddress puts the address in place of the
 * stars and the rating button, and OnBeforeShow undoes this at the next showing. EmailManager
 * opens the same mail from a separate button.
 */
#include "windows/Panel_Star.h"

#include <charconv>
#include <string>

#include "config/LocalizationText.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "windows/FeedbackLinks.h"
#include "windows/WindowKit.h"

namespace {
// The cancel button's place beside the rating button, as the template has it.
constexpr float kCancelX = -205;
} // namespace

void Panel_Star::OnInit() {
    bg = FindNode("bg");
    text = FindComponent<LocalizationText>("bg/Text");
    startlist = FindNode("bg/startlist");
}

void Panel_Star::OnAddBgMask(engine::Node* bgMask) {
    if (auto* image = bgMask->GetComponent<engine::ui::Image>())
        image->color = {0x1E / 255.0f, 0x18 / 255.0f, 0x30 / 255.0f, 0.45f};
}

bool Panel_Star::StarLit(int index) const {
    engine::Node* star = startlist ? startlist->GetChild(size_t(index)) : nullptr;
    engine::Node* lit = star ? star->GetChild(0) : nullptr;
    return lit && lit->activeSelf();
}

void Panel_Star::ShowText() {
    if (text) text->SetKeyString(currentStar < 4 ? fourStar : fiveStar);
}

void Panel_Star::OnBeforeShow(UIWindowContextData* /*data*/) {
    // Runs before ShowText: switching the address off leaves the text alone, so ShowText has to
    // replace a "write to us" line from an earlier showing.
    ShowAddress(false);
    if (startlist)
        for (size_t i = 0; i < startlist->ChildCount(); ++i)
            if (engine::Node* lit = startlist->GetChild(i)->GetChild(0)) lit->SetActive(false);
    ShowText();
    if (bg) {
        bg->SetLocalScale({0, 0, 0});
        engine::DOScale(bg, {1, 1, 1}, 0.5f).SetEase(engine::Ease::OutBack);
    }
}

void Panel_Star::ChooseStar(int star) {
    WindowKit::PlayClick(WindowKit::kCardClick);
    // The argument counts from 0 and the rating from 1. A click on star 2 gives a rating of 3 and
    // lights stars 0, 1 and 2.
    currentStar = star + 1;
    for (size_t i = 0; startlist && i < startlist->ChildCount(); ++i) {
        engine::Node* lit = startlist->GetChild(i)->GetChild(0);
        if (!lit) continue;
        const bool on = int(i) < currentStar;
        const bool was = lit->activeSelf();
        lit->SetActive(on);
        // Only stars that were dark pop. Going from a rating of 2 to 4 animates stars 2 and 3 and
        // leaves 0 and 1 still.
        if (on && !was) {
            lit->SetLocalScale({0.6f, 0.6f, 1});
            engine::DOScale(lit, {1, 1, 1}, 0.2f).SetEase(engine::Ease::OutBack);
        }
    }
    ShowText();
}

void Panel_Star::OnClickCollider(engine::Node* button) {
    const std::string& name = button->name();
    // Stars are known by their parent, since their names are bare numbers; a click under the list
    // never reaches the named buttons below.
    if (startlist && button->parent() == startlist) {
        int star = 0;
        const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), star);
        // The whole name must be a number from 0 to 4: "3" counts, while "3a" and "7" are ignored.
        if (ec == std::errc() && end == name.data() + name.size() && star >= 0 && star < 5) ChooseStar(star);
        return;
    }
    if (name == "reward_btn") {
        // Before a star is picked currentStar is 0, which takes the mail path just as 1 to 4 do.
        if (currentStar == 5) {
            FeedbackLinks::Open(std::string(FeedbackLinks::kStorePage));
            Close();
        } else if (FeedbackLinks::Open(FeedbackLinks::FeedbackMailUrl())) {
            Close();
        } else {
            // No mail program: the player can still write to us, so the address stays on show.
            WindowKit::PlayClick(WindowKit::kCardClick);
            ShowAddress(true);
        }
    } else if (name == "cancle_btn" || name == "close") {
        Close();
    }
}

bool Panel_Star::AddressShown() const {
    const engine::Node* address = node()->Find("bg/address");
    return address && address->activeSelf();
}

// Works in both directions, so one call with false restores the stars, the rating button and the
// cancel button's place and label. The heading is changed only when switching on; the caller sets
// it otherwise.
void Panel_Star::ShowAddress(bool on) {
    if (engine::Node* address = node()->Find("bg/address")) {
        address->SetActive(on);
        if (auto* label = address->GetComponent<engine::ui::Text>())
            label->SetText(std::string(FeedbackLinks::kFeedbackAddress));
    }
    if (startlist) startlist->SetActive(!on);
    if (engine::Node* reward = node()->Find("bg/reward_btn")) reward->SetActive(!on);
    // Alone under the address, the other button stands in the middle and reads "OK".
    if (engine::Node* cancel = node()->Find("bg/cancle_btn")) {
        // Only x moves; the template's own height is kept.
        if (auto* rect = cancel->GetComponent<engine::ui::RectTransform>())
            rect->SetAnchoredPosition({on ? 0.0f : kCancelX, rect->anchoredPosition().y});
        if (auto* label =
                cancel->Find("Text") ? cancel->Find("Text")->GetComponent<LocalizationText>() : nullptr)
            label->SetKeyString(on ? "OK" : "Cancel");
    }
    if (on && text) text->SetKeyString(kWriteToUs);
}

void Panel_Star::Close() {
    Hide();
    WindowKit::PlayClick(WindowKit::kCardClick);
}

bool Panel_Star::OnAndroidBackDown() {
    Close();
    return true;
}

void EmailManager::Start() {
    engine::Node* email = node()->Find("email");
    auto* button = email ? email->GetComponent<engine::ui::Button>() : nullptr;
    if (!button) return;
    // The listener captures nothing, so it does not depend on this component staying alive.
    button->AddListener([] {
        WindowKit::PlayClick();
        FeedbackLinks::Open(FeedbackLinks::FeedbackMailUrl());
    });
}
