// What the two halves of Panle_Game share: the look's colours, the bar's measures and small
// null-safe helpers. Internal to the window.
#pragma once

#include <charconv>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "game/GameManager.h"
#include "savedata/DateManager.h"
#include "savedata/Records.h"

namespace PanleGameKit {

inline constexpr engine::Color kInk{0x2E / 255.0f, 0x2A / 255.0f, 0x40 / 255.0f, 1};
inline constexpr engine::Color kWarm{0xFF / 255.0f, 0xB2 / 255.0f, 0x3F / 255.0f, 1};
inline constexpr engine::Color kDanger{0xFF / 255.0f, 0x5C / 255.0f, 0x6C / 255.0f, 1};
inline constexpr float kCellWidth = 172, kCellSpacing = 43;
inline constexpr float kSlotWidth = kCellWidth + kCellSpacing;
inline constexpr float kSlideLeftSeconds = 0.2f;
inline constexpr float kSelectAfterLayout = 0.4f, kSelectAfterFinish = 0.2f;
// The guide's mask and the lifted bucket button sort this far above the window's own panel.
inline constexpr int kMaskAbove = 600, kLiftAbove = 700;

inline GameManager* Game() {
    return GameManager::InstanceNotAutoCreate();
}

inline Currency* Wallet() {
    DateManager* data = DateManager::InstanceNotAutoCreate();
    return data ? &data->currency : nullptr;
}

inline void SetActive(engine::Node* node, bool on) {
    if (node) node->SetActive(on);
}

inline bool ReadsAsZero(const std::string& text) {
    int value = -1;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value == 0;
}

template <class C>
C* ComponentOf(engine::Node* node) {
    return node ? node->GetComponent<C>() : nullptr;
}

inline void SetInteractable(engine::Node* node, bool on) {
    if (auto* button = ComponentOf<engine::ui::Button>(node)) button->SetInteractable(on);
}

// The interstitial hook after leaving a model, where the controller has one.
template <class G>
void PlayInsert(G& game) {
    if constexpr (requires { game.PlayInsert(); }) game.PlayInsert();
}

} // namespace PanleGameKit
