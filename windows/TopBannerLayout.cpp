/*
 * Builds and drives a scrolling row of category chips. Start clones the chips from a template and
 * schedules Layout, which sizes and places them, wires their buttons and chooses the first. Taps
 * and pager swipes both end in OnClick, which repaints the old and new chips and slides the
 * content; only the tap path raises SetPoint. A chip's place in labels_ is the index exchanged
 * with the pager, so the order of the two must agree.
 */
#include "windows/TopBannerLayout.h"

#include "common/DelayedActionRunner.h"
#include "config/ExcelDataMgr.h"
#include "config/LocalizationText.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/res/Resources.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiTweens.h"
#include "hub/GameRespons.h"

using engine::ui::RectTransform;

namespace {

RectTransform* RectOf(engine::Node* n) {
    return n ? n->GetComponent<RectTransform>() : nullptr;
}

} // namespace

// Gives the content's x for a label at x in a row of width W seen through a strip of width L, held
// between -L/2 and L/2 - W when the row is wider than the strip. With W = 1000 and L = 400, a
// label at 300 is centred at -300, one at 100 stops at -200 (left end), and one at 900 stops at
// -800 (right end).
float TopBannerLayout::TargetX(float W, float x, float L) {
    if (W / 2 - x > 0) return x > L / 2 ? -x : -L / 2;
    return W - x > L / 2 ? -x : L / 2 - W;
}

void TopBannerLayout::Awake() {
    // Registered with this as the owner, which is the key OnDestroy uses to take the listener off
    // again; the lambda holds a raw this and must not outlive the component.
    GameRespons::OnBannerClick.Add([this](int i) { OnBannerClick(i); }, this);
}

void TopBannerLayout::OnDestroy() {
    *alive_ = false;
    GameRespons::OnBannerClick.RemoveOwner(this);
}

void TopBannerLayout::Start() {
    Build();
    // Two frames on, the labels have been measured in a layout pass and the window has wired its
    // buttons (which would take these chips' listeners away if they were set now).
    std::weak_ptr<bool> alive = alive_;
    // The delayed action may fire after this component is gone, so it checks the shared flag
    // before touching this: either the lock fails or the flag reads false.
    if (auto* runner = DelayedActionRunner::Instance())
        runner->DelayedActionFrames(2, [this, alive] {
            if (auto a = alive.lock(); a && *a) Layout();
        });
}

void TopBannerLayout::Build() {
    auto* resources = engine::Engine::Current().Find<engine::Resources>();
    ExcelDataMgr* excel = ExcelDataMgr::InstanceNotAutoCreate();
    if (!Item || !scrollviewContent || !resources || !excel) return;
    // The template itself stays hidden, which is why each clone is switched on below.
    Item->SetActive(false);
    for (const table::sortinfoDefine& row : excel->Config().sortinfo) {
        engine::Node* label = resources->Clone(Item, scrollviewContent->node());
        // Stopping here, not skipping the row, keeps chip i matched to sort row i.
        if (!label) break;
        label->SetName(row.type);
        label->SetActive(true);
        if (auto* text = label->GetComponent<LocalizationText>()) text->SetKeyString(row.type);
        labels_.push_back(label);
    }
}

void TopBannerLayout::Layout() {
    // The strip's width comes from the viewport if one is set, otherwise from the scroll rect's
    // own node. OnClick needs it for centring, so it is read before the first choice.
    if (auto* view =
            scrollview ? (scrollview->viewport ? scrollview->viewport : RectOf(scrollview->node())) : nullptr)
        Lenght = view->rect().width;
    float x = 0, width = 0;
    for (size_t i = 0; i < labels_.size(); ++i) {
        engine::Node* label = labels_[i];
        RectTransform* rect = RectOf(label);
        auto* text = label->GetComponent<engine::ui::Text>();
        if (!rect) continue;
        const float own = (text ? text->preferredWidth() : 100) + 2 * kChipPadding;
        rect->SetSizeDelta({own, rect->sizeDelta().y});
        if (RectTransform* first = RectOf(label->GetChild(0))) first->SetSizeDelta(rect->sizeDelta());
        const float y = rect->anchoredPosition().y;
        // Positions are chip centres: half the previous chip, the gap, then half of this one.
        // Texts 100 and 60 wide give chips of 172 and 132; with spacing 10 their centres are 96
        // and 258, and the content becomes 258 + 66 + 10 = 334 wide.
        x = i == 0 ? spacing + own / 2 : x + width / 2 + spacing + own / 2;
        rect->SetAnchoredPosition({x, y});
        width = own;
        if (auto* button = label->GetComponent<engine::ui::Button>()) {
            // Clears what was wired before, so a tap raises one page request.
            button->RemoveAllListeners();
            const int index = int(i);
            button->AddListener([this, index] { OnClick(index, true); });
        }
    }
    if (scrollviewContent) scrollviewContent->SetSizeDelta({x + width / 2 + spacing, 100});
    // Passing true also sends the pager to page 0, so strip and pager start on the same category.
    if (!labels_.empty()) OnClick(0, true);
}

void TopBannerLayout::OnClick(int i, bool isclick) {
    if (isclick) GameRespons::SetPoint.Raise(i);
    if (i < 0 || i >= int(labels_.size())) return;
    auto paint = [this](int k, bool chosen) {
        engine::Node* label = labels_[size_t(k)];
        label->SetLocalScale(chosen ? choiceScale : engine::Vec3{1, 1, 1});
        if (auto* text = label->GetComponent<engine::ui::Text>())
            text->color = chosen ? choiceColor : normalColor;
        if (auto* chip = label->GetComponent<engine::ui::Image>())
            chip->color = chosen ? choiceChip : normalChip;
    };
    // The old chip is reset before the new one is painted; in the other order, choosing the same
    // chip again would leave it looking unchosen.
    if (chosen_ >= 0 && chosen_ < int(labels_.size())) paint(chosen_, false);
    paint(i, true);
    chosen_ = i;
    RectTransform* rect = RectOf(labels_[size_t(i)]);
    if (!rect || !scrollviewContent) return;
    const float target = TargetX(scrollviewContent->sizeDelta().x, rect->anchoredPosition().x, Lenght);
    // Leftover scroll movement would pull against the tween that follows.
    if (scrollview) scrollview->StopMovement();
    engine::ui::DOAnchorPos(scrollviewContent, {target, 0}, 0.2f).SetEase(engine::Ease::InOutCirc);
}
