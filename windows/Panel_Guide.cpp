/*
 * Turns the guide's pages by sliding one wide strip sideways, with page_ as the state that
 * everything follows. Each show starts at the first page without motion; NextPage moves page_ on,
 * and ShowPage then brings the strip, the buttons and the dots into line with it. The close
 * buttons and the back key all end in Close, which marks the guide as seen and tells listeners how
 * it was closed.
 */
#include "windows/Panel_Guide.h"

#include "config/LocalizationText.h"
#include "engine/platform/DeviceKind.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "hub/GameRespons.h"
#include "savedata/DateManager.h"
#include "windows/WindowKit.h"

namespace {
constexpr engine::Color kAccent{0x8C / 255.0f, 0x5C / 255.0f, 0xF0 / 255.0f, 1};
constexpr engine::Color kSunk{0xDD / 255.0f, 0xD6 / 255.0f, 0xEE / 255.0f, 1};
} // namespace

void Panel_Guide::OnInit() {
    content_ = FindNode("Image/Scroll View/Viewport/Content");
    // The zoom page names the controls of the device the game runs on.
    if (engine::Node* zoom = node()->Find(kZoomPage))
        if (auto* label = zoom->GetComponent<LocalizationText>())
            label->SetKeyString(engine::kDesktopControls ? kZoomDesktop : kZoomTouch);
}

void Panel_Guide::OnAddBgMask(engine::Node* bg) {
    if (auto* image = bg->GetComponent<engine::ui::Image>())
        image->color = {0x1E / 255.0f, 0x18 / 255.0f, 0x30 / 255.0f, 0.45f};
}

// Counted from the content's children, so a page added to the prefab needs no change here.
int Panel_Guide::pageCount() const {
    return content_ ? int(content_->ChildCount()) : 0;
}

void Panel_Guide::OnBeforeShow(UIWindowContextData* /*data*/) {
    page_ = 0;
    ShowPage(false);
}

void Panel_Guide::NextPage() {
    // On the last page page_ stays put, so an extra press cannot slide past the end.
    if (page_ + 1 < pageCount()) ++page_;
    ShowPage(true);
}

// The pages stand side by side in the content; turning slides the content by one page width.
void Panel_Guide::ShowPage(bool animate) {
    auto* rect = content_ ? content_->GetComponent<engine::ui::RectTransform>() : nullptr;
    if (rect && content_->ChildCount() > 0) {
        auto* first = content_->GetChild(0)->GetComponent<engine::ui::RectTransform>();
        // The first page's width stands for every page, so they must be equally wide with no gaps:
        // at 600 wide, page_ 2 puts the content at x = -1200.
        const float width = first ? first->sizeDelta().x : 0;
        const engine::Vec2 end{-width * float(page_), rect->anchoredPosition().y};
        if (animate)
            engine::ui::DOAnchorPos(rect, end, kTurnSeconds).SetEase(engine::Ease::OutQuad);
        else
            rect->SetAnchoredPosition(end);
    }
    // With no pages at all, 0 + 1 >= 0 still counts as last, so the guide can be closed.
    const bool last = page_ + 1 >= pageCount();
    if (engine::Node* next = node()->Find("Image/btn_next")) next->SetActive(!last);
    if (engine::Node* done = node()->Find("Image/close_gui")) done->SetActive(last);
    if (engine::Node* dots = node()->Find("Image/Dots"))
        for (size_t i = 0; i < dots->ChildCount(); ++i)
            if (auto* dot = dots->GetChild(i)->GetComponent<engine::ui::Image>())
                dot->color = int(i) == page_ ? kAccent : kSunk;
}

void Panel_Guide::OnClickCollider(engine::Node* button) {
    const std::string& name = button->name();
    if (name == "btn_next" || name == "btn_next2") {
        NextPage();
        WindowKit::PlayClick();
    } else if (name == "close") {
        Close(0);
    } else if (name == "close_gui") {
        Close(1);
    }
}

bool Panel_Guide::OnAndroidBackDown() {
    Close(0);
    return true;
}

// how is 1 for the "close_gui" button of the last page and 0 for "close" and the back key. IsGuide
// is set before the event, so listeners already find it true.
void Panel_Guide::Close(int how) {
    Hide();
    if (UserDate* user = WindowKit::User()) user->IsGuide = true;
    GameRespons::CloseGuide.Raise(how);
    WindowKit::PlayClick();
}
