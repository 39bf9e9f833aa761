// ColorBlock: one button of the colour bar — the counts of its colour, the parts of its node that
// the bar drives (frame, fill, swatch, label) and its slot in the bar. A plain object owned by
// Panle_Game; the node belongs to the bar's content.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace engine {
class Node;
namespace ui {
class Button;
class Image;
class RectTransform;
class Text;
} // namespace ui
} // namespace engine

class ColorBlock {
public:
    int32_t count = 0;    // boxes of this colour in the presented level
    int32_t nowCount = 0; // of which painted
    engine::ui::RectTransform* rect = nullptr;
    engine::Vec2 vector2{215, 0};     // from one slot to the next
    engine::Vec2 offect{100, -90};    // slot 0
    engine::Vec2 offect2{3100, 0};    // where a button slides in from, relative to its slot
    float proindex = 0;               // fill fraction, min(nowCount / count, 1)
    engine::ui::Image* bg = nullptr;  // selection frame
    engine::ui::Image* pro = nullptr; // progress fill
    engine::ui::Image* box = nullptr; // the swatch in the colour's own colour
    engine::ui::Button* button = nullptr;
    engine::ui::Text* text = nullptr;
    engine::ui::Image* hover = nullptr; // the pointer's highlight (desktop)

    static constexpr float kSlideInSeconds = 0.3f;

    // Takes the parts of a colour button's node ("BG", "process", "Image", "Text", "hover").
    explicit ColorBlock(engine::Node* node);

    engine::Node* node() const;
    // Recomputes the fill fraction from the counts and shows it. A colour without boxes counts
    // as finished: there is nothing of it to paint.
    void Setprogress();
    bool IsFinished() const { return proindex == 1.0f; }
    // The button's position in slot i.
    engine::Vec2 SlotPosition(int i) const { return vector2 * float(i) + offect; }
    // Slides the button into slot i from far right; it takes no taps until the bar releases it.
    void MoveTO(int i);
    // Selected: full size with the frame; otherwise shrunk without it.
    void SetChosen(bool chosen);
};
