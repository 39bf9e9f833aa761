// TopBannerLayout: the menu's category tab strip. It makes one chip per category type of the
// sort table (the all-models type first) from the template child Item, lays them out in a row
// two frames later (when their texts have been measured), and keeps the chosen one larger, in the
// accent colour and centred where the row allows. A tap on a chip asks the category pager for that page
// through the hub (SetPoint); a swipe of the pager chooses the chip without asking back (OnBannerClick).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Node;
}
namespace engine::ui {
class RectTransform;
class ScrollRect;
} // namespace engine::ui

class TopBannerLayout : public engine::Component {
public:
    engine::Node* Item = nullptr;
    engine::ui::RectTransform* scrollviewContent = nullptr;
    engine::ui::ScrollRect* scrollview = nullptr;
    float spacing = 10;
    float Lenght = 0; // the visible width of the strip

    engine::Vec3 choiceScale{1.2f, 1.2f, 1.2f};
    // The chosen label is white on the accent chip; the others grey on white.
    engine::Color choiceColor = engine::Color::White();
    engine::Color normalColor{0.5394f, 0.5394f, 0.5394f, 1};
    engine::Color choiceChip{0x8C / 255.0f, 0x5C / 255.0f, 0xF0 / 255.0f, 1};
    engine::Color normalChip{1, 1, 1, 0.75f};
    // Room on each side of a chip's text.
    static constexpr float kChipPadding = 36;

    const std::vector<engine::Node*>& Labels() const { return labels_; }
    int Chosen() const { return chosen_; }
    // Where the content goes to centre label i (the strip's scroll rule).
    static float TargetX(float contentWidth, float labelX, float visibleWidth);

    void OnClick(int i, bool isclick);
    void OnBannerClick(int i) { OnClick(i, false); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Build();
    void Layout();

    std::vector<engine::Node*> labels_;
    int chosen_ = -1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
