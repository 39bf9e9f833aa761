/*
 * Turns one click into a PNG of what a camera sees. OnScreenShotClick settles the camera, folder
 * and name, has the renderer read the pixels into an RGBA buffer, makes the buffer opaque and
 * writes it out. Each step that fails ends the call through one local helper, so the caller gets a
 * Result with a reason instead of an exception from the folder step.
 */
#include "windows/ScreenShot.h"

#include <chrono>
#include <system_error>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/PicturesDir.h"
#include "engine/platform/Png.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"

std::string ScreenShot::FileTime(engine::WallTime t) {
    // Seconds from 1601 to 1970, the Unix epoch the clock counts from.
    constexpr int64_t kEpochGap = 11644473600LL;
    // The clock's duration unit is up to the standard library, so it is cast to nanoseconds first;
    // dividing by 100 then gives file-time ticks.
    const auto ticks =
        std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count() / 100;
    // One second after the Unix epoch gives 10000000 + 116444736000000000 = "116444736010000000".
    return std::to_string(ticks + kEpochGap * 10'000'000LL);
}

std::filesystem::path ScreenShot::DefaultFolder() {
    const std::filesystem::path pictures = engine::PicturesDir();
    return pictures.empty() ? std::filesystem::path() : pictures / "Tessera";
}

ScreenShot::Result ScreenShot::OnScreenShotClick() {
    Result result;
    engine::Engine& run = engine::Engine::Current();
    engine::Camera* camera = arCamera ? arCamera : engine::Camera::main();
    const std::filesystem::path dir = folder.empty() ? DefaultFolder() : folder;
    const std::string name = "ARScreenShot" + FileTime(run.clock().Now()) + ".png";
    // Logs the reason and returns a copy of result with saved still false. After a failed write
    // the path is already filled in, so callers must test saved, not path.
    auto fail = [&](std::string why) {
        result.error = std::move(why);
        engine::Log::Error("screenshot not saved: " + result.error);
        return result;
    };
    if (!camera) return fail("there is no camera to take it from");
    if (dir.empty()) return fail("there is no pictures folder (HOME is not set)");
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return fail("cannot make the folder " + dir.string() + ": " + ec.message());

    const engine::Screen& screen = engine::Screen::Of(run);
    std::vector<uint8_t> rgba;
    engine::NullRenderer fallback;
    // Without a registered renderer the call goes to the local NullRenderer, so the read needs no
    // null check of its own.
    engine::Renderer* renderer = run.Find<engine::Renderer>();
    if (!(renderer ? renderer : &fallback)->ReadPixels(*camera, screen.width, screen.height, rgba))
        return fail("the camera's picture could not be read back");
    // The picture is saved opaque, as a photo is: the camera's alpha says nothing to a viewer.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    result.path = dir / name;
    if (!engine::WritePng(result.path, screen.width, screen.height, rgba))
        return fail("cannot write " + result.path.string());
    result.saved = true;
    engine::Log::Info("screenshot saved to " + result.path.string());
    return result;
}
