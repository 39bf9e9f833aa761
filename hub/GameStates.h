// The colouring controller's game state (also saved with the progress) and which screen owns the
// frame. The numeric values are stored; never renumber them.
#pragma once

enum class CurentState { UIState = 0, GamingState = 1, GamOverState = 2, NUll = 3 };

enum class GameScene { MainUIScene = 0, ColouringScene = 1, CreatScene = 2 };
