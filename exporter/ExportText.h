// ExportText: lines of text for the shared pictures, in the game's fonts through the UI's
// FontLibrary (fontconfig, HarfBuzz, FreeType): the model's name on the poster and the colour
// numbers on the grey cells of the time-lapse. One font library serves every export of a run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace exporter {

// Coverage of one line of text, rows from the top, cut tight around its ink.
struct TextMask {
    int width = 0, height = 0;
    std::vector<std::uint8_t> alpha;
};

inline constexpr const char* kTitleFont = "Comfortaa,sans-serif:bold"; // the game's titles
inline constexpr const char* kNumberFont = "sans-serif:bold";          // the painting face's numbers

// `family` is a fontconfig pattern; empty without any font on the system (one log line says so).
TextMask RenderText(const std::string& family, const std::string& text, int pixelSize);

// The name, centred in the lowest `band` rows of an image of width x height pixels (rows
// bottom-up), shrunk to fit its width.
void DrawPosterName(const std::string& name, std::vector<std::uint8_t>& rgba, int width, int height,
                    int band);

} // namespace exporter
