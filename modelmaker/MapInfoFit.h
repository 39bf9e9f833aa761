// MapInfoFit: a model's mapinfo values, fitted to the extent of its voxels.
//
// The start camera shows the whole front with room for the colour bar and the top buttons; the
// finished view keeps the model's bounding sphere inside the narrower field of view from every
// side; the paint-bucket overview looks down from well outside the model. The background is a pale
// tint of the front's mean colour, and the replay recolours about three seconds' worth of cells
// per step. Identity fields (Index, ID, names, scenery) are the caller's.
#pragma once

#include "config/TableRecords.h"
#include "modelmaker/VoxelModel.h"

struct ModelExtent {
    // Bounds of the filled voxels in game axes (inclusive), and the number of painting cells.
    int minX = 0, minY = 0, minZ = 0, maxX = -1, maxY = -1, maxZ = -1;
    int cells = 0;
    int frontR = 255, frontG = 255, frontB = 255; // mean colour of the painting face
};

ModelExtent MeasureModel(const VoxelModel& model);

// The fitted values of a row; Index, ID, ModleNamne, ListIndex and SceneName are left empty.
table::mapinfoDefine FitMapInfo(const ModelExtent& extent);
