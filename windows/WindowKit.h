// WindowKit: what the windows around a colouring game share — the click sounds, the analytics
// call, the tuning row and the user record they read, the pop-in of a panel, and the hand-over to
// the finish window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hub/DicEnmy.h"

namespace engine {
class Node;
}
namespace table {
struct gamePropsDefine;
}
struct UserDate;

namespace WindowKit {

inline constexpr std::string_view kClick = "button";
inline constexpr std::string_view kCardClick = "card_button";

void PlayClick(std::string_view sound = kClick);
// Sends through the colouring game's analytics sender; without one the event is logged and dropped.
void SendEvent(const std::string& name, AnalyticsParams params);
// The open model's list number ("stage" of every event), 0 without a game.
int64_t Stage();
// The first tuning row, with the capacity raises applied; nullptr before the tables are read.
table::gamePropsDefine* Tuning();
// The user record, or nullptr before the data manager exists.
UserDate* User();
// Whether the scenery guide was shown; true without a user record, so no guide is forced.
bool SceneGuideShown();
// Makes the node active and scales it from 0 to 1 over `seconds` with an out-back ease.
void PopIn(engine::Node* node, float seconds = 0.3f);
// The finish window for a model.
void ShowFinish(const std::string& modelName);
// Whether a colouring or scenery scene is the one on screen.
bool InGameScene();

} // namespace WindowKit
