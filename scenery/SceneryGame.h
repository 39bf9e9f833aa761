// SceneryGame: what the scenery builder needs from the game, and nothing more. The controller
// implements it; the builder finds the run's one through Current() (CurrentOne), so the
// scenery folder never includes the controller. Main thread only.
#pragma once

#include "common/CurrentOne.h"
#include "hub/GameStates.h"

class SquareColumn;

class SceneryGame : public CurrentOne<SceneryGame> {
public:
    virtual GameScene OpenScene() const = 0;
    // The pointer is over a window.
    virtual bool TouchedUI() const = 0;
    // Models placed in the whole game so far.
    virtual int Placements() = 0;
    // The run's terrain and placement manager.
    virtual SquareColumn* Column() const = 0;
    // The rating window, once in the player's life; true when it was shown now.
    virtual bool AskRating() = 0;

protected:
    ~SceneryGame() = default;
};
