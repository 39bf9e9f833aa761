// GatewayGame: what the services need from the game, and nothing more. The controller implements
// it; the services find the run's one through Current() (CurrentOne), so this folder never
// includes the controller. Main thread only.
#pragma once

#include "common/CurrentOne.h"

class GatewayGame : public CurrentOne<GatewayGame> {
public:
    // The A/B variant's paint-step switch, as the tag record loads it.
    virtual void SetABStep(bool on) = 0;

protected:
    ~GatewayGame() = default;
};
