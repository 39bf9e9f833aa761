// GameWorld: the one scene of the colouring game, set up once per run.
//
// It holds what the scene provides in the engine the game was made for: the controller node
// "GameManager" (with the thumbnail list), the camera rig "CameraRig" with CameraMove and its
// child "Main Camera", the directional light, the gradient sky, and the values the scene sets on
// them (highlight colour, drag sample distance, fog and background colours, orbit speed). The
// controller's waking then starts the app: its start routine reads the tables and the saved data
// over the next 2 s of frames and ends with the menu or the resumed model (StartupOver).
#pragma once

#include "engine/core/Math.h"

namespace engine {
class Engine;
}
class GameManager;

namespace GameWorld {

// The scene's values, chosen so the picture reads at a glance: the selected number's cells in the
// look's accent violet (few models are violet, and it is darker than the light greys most cells
// show) with a darker inner ring, the others in quiet greys.
inline constexpr engine::Color32 kHighlight{140, 92, 240, 255};
inline constexpr float kDragSampleDistance = 12; // pixels between drag samples
inline constexpr int kRotationSpeed = 12;        // orbit degrees per pixel-second

// Builds the scene and wakes the controller, whose start-up runs on the frames that follow.
GameManager* Start(engine::Engine& run);

} // namespace GameWorld
