// PosterText: a model's name drawn into the poster in the game's font (the UI's FontLibrary:
// fontconfig, HarfBuzz, FreeType), one line centred in a band at the bottom, shrunk to fit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace exporter {

// `rgba` holds width x height pixels, rows bottom-up; the band is its lowest `band` rows.
// Without any font on the system the poster keeps no name (one log line says so).
void DrawPosterName(const std::string& name, std::vector<std::uint8_t>& rgba, int width, int height,
                    int band);

} // namespace exporter
