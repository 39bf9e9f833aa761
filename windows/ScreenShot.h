// ScreenShot: saves what a camera sees as a PNG in the player's pictures folder, under
// "Tessera/", named "ARScreenShot" + the time as a file time + ".png".
//
// A folder that cannot be made or written is logged and reported; the game goes on. The folder
// can be given (tests); by default it is engine::PicturesDir() / "Tessera".
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Component.h"

namespace engine {
class Camera;
}

class ScreenShot : public engine::Component {
public:
    ScreenShot() : Component(false) {}

    engine::Camera* arCamera = nullptr;
    // Where shots go; empty: the pictures folder's "Tessera".
    std::filesystem::path folder;

    struct Result {
        bool saved = false;
        std::filesystem::path path;
        std::string error;
    };
    Result OnScreenShotClick();

    // 100-nanosecond intervals since 1 January 1601 (UTC), as a decimal text.
    static std::string FileTime(engine::WallTime t);
    static std::filesystem::path DefaultFolder();
};
