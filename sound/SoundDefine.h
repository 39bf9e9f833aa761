// The sound folders and the named sounds of the game.
#pragma once

#include <array>
#include <string_view>

// Compile-time names for finding sounds: the folders scanned at start and the clip names to ask
// for. GetAudioClip() joins soundsPaths[0] and a name directly, so the folder needs its trailing
// slash and the names carry no folder.
struct SoundDefine {
    static constexpr std::array<std::string_view, 1> soundsPaths = {"Sounds/"};

    static constexpr std::string_view bgm_Game = "background_map";
    static constexpr std::string_view selectTile = "select_tile1";
    static constexpr std::string_view selecTile2 = "select_tile2";
    static constexpr std::string_view note = "note";
    static constexpr std::string_view tileCompletion = "tile_completion";
    static constexpr std::string_view button = "button";
    static constexpr std::string_view popup_close = "popup_close";
    static constexpr std::string_view popup_open = "popup_open";
    static constexpr std::string_view star_fly = "star_fly";
    static constexpr std::string_view flying_star = "flying_star";
};
