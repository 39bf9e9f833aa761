/*
 * Binds a colour button to the parts of its node and drives their fill, position and selected
 * look. A part that isn't found stays null, and the methods test for that before using it. The
 * counts are set from outside, and Setprogress has to run after a change before IsFinished
 * reflects it.
 */
#include "game/ColorBlock.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/routine/Scheduler.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"

namespace {

template <class C>
C* Part(engine::Node* node, const char* path) {
    engine::Node* child = node ? node->Find(path) : nullptr;
    return child ? child->GetComponent<C>() : nullptr;
}

} // namespace

ColorBlock::ColorBlock(engine::Node* node) {
    if (!node) return;
    rect = node->GetComponent<engine::ui::RectTransform>();
    button = node->GetComponent<engine::ui::Button>();
    bg = Part<engine::ui::Image>(node, "BG");
    pro = Part<engine::ui::Image>(node, "process");
    box = Part<engine::ui::Image>(node, "Image");
    text = Part<engine::ui::Text>(node, "Text");
    hover = Part<engine::ui::Image>(node, "hover");
}

engine::Node* ColorBlock::node() const {
    return rect ? rect->node() : nullptr;
}

void ColorBlock::Setprogress() {
    // Painting 3 of 4 gives 0.75, and 5 of 4 is held at 1. A full count divides to exactly 1,
    // which the equality test in IsFinished relies on.
    proindex = count > 0 ? std::min(float(nowCount) / float(count), 1.0f) : 1.0f;
    if (pro) pro->SetFillAmount(proindex);
}

void ColorBlock::MoveTO(int i) {
    if (!rect) return;
    if (button) button->SetInteractable(false);
    // An earlier slide still running on this node would otherwise go on moving the button towards
    // its old slot.
    engine::CurrentScheduler().tweens().KillTarget(rect->node());
    // For slot 2 the button starts at x = 2 * 215 + 100 + 3100 = 3630 and slides to 530, with y at
    // -90 throughout.
    rect->SetAnchoredPosition(SlotPosition(i) + offect2);
    engine::ui::DOAnchorPos(rect, SlotPosition(i), kSlideInSeconds).SetEase(engine::Ease::OutQuad);
}

void ColorBlock::SetChosen(bool chosen) {
    if (engine::Node* n = node())
        n->SetLocalScale(chosen ? engine::Vec3{1, 1, 1} : engine::Vec3{0.7f, 0.7f, 1});
    if (bg) bg->node()->SetActive(chosen);
}
