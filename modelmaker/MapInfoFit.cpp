#include "modelmaker/MapInfoFit.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The screen is portrait 9:16: an orthographic size s shows 2s units high and 1.125s wide.
constexpr double kAspect = 9.0 / 16.0;
// Room around the model at the start so the colour bar and the top buttons do not cover it.
constexpr double kStartMargin = 1.2;
// Closest zoom: about nine cells across, big enough to tap one.
constexpr int kMinSize = 4;
// Perspective view of the finished model: 60 degrees high.
constexpr double kFieldOfView = 60.0;
// Distance along the view axis of the paint-bucket overview, which looks down at Euler (45, 45, 0);
// at least this, and always well outside the model so the near plane cuts nothing.
constexpr double kOverviewDistance = 100.0;

// A pale tint of the front colour: the model stands out, the background stays calm.
int Tint(int channel) {
    return int(std::lround(255 - (255 - channel) * 0.3));
}

} // namespace

ModelExtent MeasureModel(const VoxelModel& m) {
    ModelExtent info;
    info.minX = m.SizeX(), info.minY = m.SizeY(), info.minZ = m.SizeZ();
    double r = 0, g = 0, b = 0;
    for (int y = 0; y < m.SizeY(); ++y)
        for (int x = 0; x < m.SizeX(); ++x) {
            bool front = true;
            for (int z = 0; z < m.SizeZ(); ++z) {
                const uint8_t c = m.At(x, y, z);
                if (!c) continue;
                info.minX = std::min(info.minX, x), info.maxX = std::max(info.maxX, x);
                info.minY = std::min(info.minY, y), info.maxY = std::max(info.maxY, y);
                info.minZ = std::min(info.minZ, z), info.maxZ = std::max(info.maxZ, z);
                if (front) {
                    const Rgba8 colour = m.ColourOf(c);
                    r += colour.r, g += colour.g, b += colour.b;
                    ++info.cells;
                    front = false;
                }
            }
        }
    if (info.cells > 0) {
        info.frontR = int(std::lround(r / info.cells));
        info.frontG = int(std::lround(g / info.cells));
        info.frontB = int(std::lround(b / info.cells));
    } else {
        info.minX = info.minY = info.minZ = 0;
    }
    return info;
}

table::mapinfoDefine FitMapInfo(const ModelExtent& model) {
    const double w = model.maxX - model.minX + 1, h = model.maxY - model.minY + 1,
                 d = model.maxZ - model.minZ + 1;
    const int cx = int(std::lround((model.minX + model.maxX) / 2.0));
    const int cy = int(std::lround((model.minY + model.maxY) / 2.0));
    const int cz = int(std::lround((model.minZ + model.maxZ) / 2.0));
    // The orthographic size that shows the whole front with a margin, in whole units.
    const int size =
        std::max(kMinSize + 1, int(std::ceil(std::max(h / 2, w / (2 * kAspect)) * kStartMargin)));
    const double radius = 0.5 * std::sqrt(w * w + h * h + d * d);
    const double halfWidthFov = std::atan(std::tan(kFieldOfView / 2 * M_PI / 180) * kAspect);
    const int showDistance = int(std::ceil(radius / std::sin(halfWidthFov)));

    table::mapinfoDefine row;
    row.IsLock = "0";
    row.Posx = cx, row.Posy = cy, row.Posz = -50;
    row.Size = size;
    row.Revert_X = cx, row.Revert_Y = cy, row.Revert_Z = -50, row.Revert_Size = size;
    row.MaxSize = size + std::max(2, size / 4);
    // Camera = centre - forward * distance, forward at Euler (45, 45, 0) being (0.5, -0.707, 0.5).
    const double overview = std::max(kOverviewDistance, std::ceil(radius * 1.5));
    row.ResetX = int(std::lround(cx - 0.5 * overview));
    row.ResetY = int(std::lround(cy + std::sqrt(0.5) * overview));
    row.ResetZ = int(std::lround(cz - 0.5 * overview));
    row.ResetSize = size;
    row.MinSize = kMinSize;
    row.ShowSize = size;
    row.ShowX = 0, row.ShowY = 0, row.ShowZ = -showDistance;
    row.ColorR = Tint(model.frontR), row.ColorG = Tint(model.frontG), row.ColorB = Tint(model.frontB);
    row.BoxTotal = std::to_string(model.cells);
    // The replay recolours Rate cells per 0.05 s: about three seconds whatever the size.
    row.Rate = std::max(5, (model.cells + 59) / 60);
    row.RfSpeed = 5;
    row.Version = 1;
    return row;
}
