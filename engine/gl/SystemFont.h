// SystemFont: finds a font file of the system through fontconfig.
//
// The game ships no fonts; scripts/setup installs them and fontconfig says where they are. A
// lookup names a family pattern ("sans-serif", "Noto Sans CJK SC") and a weight; fontconfig's best
// match comes back as a file path and a face index inside it. Nothing is loaded or cached here.
#pragma once

#include <optional>
#include <string>

namespace engine::gl {

struct FontFile {
    std::string path;
    int faceIndex = 0;
};

class SystemFont {
public:
    // Best match for the family, bold when asked; nullopt (and one log line) when fontconfig has
    // no font at all or the match is not a readable file.
    static std::optional<FontFile> Find(const std::string& family, bool bold);
};

} // namespace engine::gl
