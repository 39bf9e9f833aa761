// A folder that the layer table does not list yet.
#pragma once

#include "voxel/VoxelGrid.h"
