/*
 * Turns a font family name and a weight into a file path and face index by running one fontconfig
 * match, with a configuration loaded for the call and released before it returns.
 */
#include "engine/gl/SystemFont.h"

#include <filesystem>

#include <fontconfig/fontconfig.h>

#include "engine/core/Log.h"

namespace engine::gl {

std::optional<FontFile> SystemFont::Find(const std::string& family, bool bold) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        Log::Error("fontconfig could not load its configuration; no system font");
        return std::nullopt;
    }
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must run before FcFontMatch, which expects a pattern completed by them.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    std::optional<FontFile> found;
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            std::error_code ec;
            // The string belongs to the match pattern, so it is copied before that is destroyed.
            std::string path = reinterpret_cast<const char*>(file);
            // With an error code the check reports a failure as false instead of throwing.
            if (std::filesystem::is_regular_file(path, ec)) found = FontFile{path, index};
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    if (!found) Log::Error(fmt::format("no system font matches \"{}\" (is fontconfig set up?)", family));
    return found;
}

} // namespace engine::gl
