// A voxel header that reaches up into the game: the layer check must name it, and only it.
#pragma once

#include <vector>

#include "engine/core/Node.h"
#include "game/GameManager.h"
#include "hub/GameRespons.h"
#include "voxel/VoxelGrid.h"
