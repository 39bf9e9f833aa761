// Perceptual colour distance for the model maker: sRGB to OKLab, and distances in OKLab.
//
// OKLab is close enough to perceptually uniform for telling painted cells apart, and far cheaper
// than CIEDE2000. Distances are Euclidean in OKLab scaled by 100, so a just noticeable difference
// is about 2 and black to white is 100. Alpha is ignored: level cells are opaque.
#pragma once

#include "modelmaker/VoxelModel.h"

struct Oklab {
    float L = 0, a = 0, b = 0;
};

Oklab ToOklab(Rgba8 colour);
float ColourDistance(const Oklab& p, const Oklab& q);
