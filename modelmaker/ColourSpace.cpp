/*
 * Decodes 8-bit sRGB to linear light, mixes it into three cube-rooted responses and turns these
 * into OKLab, where colours are compared by straight-line distance.
 */
#include "modelmaker/ColourSpace.h"

#include <cmath>

namespace {

float Linear(std::uint8_t channel) {
    float c = channel / 255.0f;
    // Channel 10 (10 / 255 = 0.0392) takes the straight segment near black; 11 (0.0431) is the
    // first on the power curve.
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

} // namespace

Oklab ToOklab(Rgba8 colour) {
    float r = Linear(colour.r), g = Linear(colour.g), b = Linear(colour.b);
    float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
    float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
    float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
    return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
            1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
            0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

float ColourDistance(const Oklab& p, const Oklab& q) {
    float dL = p.L - q.L, da = p.a - q.a, db = p.b - q.b;
    return 100.0f * std::sqrt(dL * dL + da * da + db * db);
}
