/*
 * Takes the parsed options through start-up, the frame loop and the exit code. Run opens the
 * window, builds the engine with its services, attaches renderer and audio, opens a model, then
 * repeats: pump events, run one engine frame, present it. Window, draw list and engine are locals
 * destroyed in reverse order, so the order of their declarations matters. The loop ends through
 * the engine's quit request, which a stop signal and the frame limit raise too.
 */
#include "app/Program.h"

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "app/ModelViewer.h"
#include "app/SdlHost.h"
#include "engine/audio/sdl/SdlAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gl/GlRenderer.h"
#include "engine/host/Host.h"
#include "engine/platform/DeviceLanguage.h"
#include "engine/platform/Png.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiSystem.h"

namespace {

constexpr float kFixedFrame = 1.0f / 60.0f;
// Caps the step after a stall: a pause of 2 s reaches the engine as 0.1 s, so motion does not
// jump.
constexpr float kLongestFrame = 0.1f;
constexpr const char* kDefaultModel = "螺旋桨飞机";

// A signal handler may do very little, so it just sets this flag, and the loop asks the engine to
// quit at the start of its next pass.
volatile std::sig_atomic_t gStopSignal = 0;
void OnStopSignal(int) {
    gStopSignal = 1;
}

// Tries the folder beside the program first and falls back to the path compiled in, which is
// returned without a check; Run tests the result.
std::filesystem::path DefaultResources() {
    // Installed layout: <root>/app/tessera beside <root>/resources, as the build lays it out.
    if (char* base = SDL_GetBasePath()) {
        std::filesystem::path dir = std::filesystem::path(base) / ".." / "resources";
        SDL_free(base);
        std::error_code ec;
        if (std::filesystem::is_directory(dir, ec)) return std::filesystem::weakly_canonical(dir, ec);
    }
    return TESSERA_RESOURCES_DIR;
}

std::filesystem::path DataDir(const CommandLine& options) {
    if (!options.dataDir.empty()) return options.dataDir;
    if (char* pref = SDL_GetPrefPath("Tessera", "tessera")) {
        std::filesystem::path dir = pref;
        SDL_free(pref);
        return dir;
    }
    engine::Log::Warning("no per-user data folder; preferences kept in the working folder");
    return ".";
}

} // namespace

int Program::Run() {
#ifdef NDEBUG
    // Players see errors only; the content preview is an author's tool and keeps every line.
    engine::Log::SetFilter(options_.view.empty() ? engine::LogLevel::Error : engine::LogLevel::Info);
#else
    engine::Log::SetFilter(engine::LogLevel::Info);
#endif
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);

    // The window outlives the run: the renderer frees its GL objects while the context exists.
    SdlHost host;
    if (!options_.headless && !host.Open(options_)) return 1;

    // Declared before the run: the renderer's UI source refers to it until the run is gone.
    engine::ui::DrawList uiList;
    engine::Engine run;
    engine::HostOptions services;
    services.resources =
        options_.resources.empty() ? DefaultResources() : std::filesystem::path(options_.resources);
    std::error_code ec;
    // With an error_code a path that cannot be examined gives false instead of an exception, so it
    // is reported like a missing folder. The run goes on either way.
    if (!std::filesystem::is_directory(services.resources, ec))
        engine::Log::Error(
            fmt::format("the resources folder {} does not exist", services.resources.string()));
    services.dataDir = DataDir(options_);
    std::filesystem::create_directories(services.dataDir, ec);
    if (!options_.headless) {
        services.width = host.drawableWidth();
        services.height = host.drawableHeight();
    }
    engine::InstallServices(run, services);
    if (!options_.lang.empty()) engine::SetDeviceLanguageOverride(options_.lang);

    // Borrowed pointer: the engine takes ownership of the renderer below. It stays null when
    // headless, which the screenshot code tests.
    engine::gl::GlRenderer* gl = nullptr;
    if (!options_.headless) {
        auto renderer = std::make_unique<engine::gl::GlRenderer>();
        gl = renderer.get();
        if (!gl->Init())
            engine::Log::Error("the renderer is not complete on this driver; the picture may be empty");
        gl->SetUiSource([&run, &uiList]() -> const engine::ui::DrawList* {
            engine::ui::BuildDrawList(run, uiList);
            return &uiList;
        });
        engine::InstallRenderer(run, std::move(renderer));
        // A timed run should not wait for the display's refresh.
        host.SetVsync(options_.frames == 0);
    }
    bool audioOpened = false;
    if (auto audio = engine::SdlAudioBackend::Open()) {
        run.Provide<engine::AudioBackend>(std::move(audio));
        audioOpened = true;
    }
    engine::Log::Info(audioOpened ? "audio: SDL_mixer" : "audio: silent");

    // Until the colouring game is in, the program opens the model preview (the default model
    // when no --view is given).
    std::string model = options_.view.empty() ? std::string(kDefaultModel) : options_.view;
    ModelViewer::Open(run, model);
    host.SetTitle("Tessera — " + model);

    int exitCode = 0;
    bool shotTaken = false;
    auto last = std::chrono::steady_clock::now();
    for (int frame = 0; !run.quitRequested(); ++frame) {
        if (gStopSignal) run.Quit();
        if (!options_.headless) host.PumpEvents(run);
        // Asked again because pumping events may have requested the quit, and then no further
        // frame should run.
        if (run.quitRequested()) break;
        // Taken before the frame's work, so the headless sleep, which ends 1/60 s after now,
        // includes that work instead of adding to it.
        auto now = std::chrono::steady_clock::now();
        float real = std::chrono::duration<float>(now - last).count();
        last = now;
        // A run with --frames gets the same step however fast the machine is, so 60 frames are one
        // second of engine time.
        run.Frame(options_.frames > 0 ? kFixedFrame : std::min(real, kLongestFrame));
        // frame counts from 0, so with --frames 60 the last one is frame 59.
        bool lastFrame = options_.frames > 0 && frame + 1 >= options_.frames;
        if (lastFrame && gl && !options_.screenshot.empty()) {
            std::vector<uint8_t> pixels;
            int w = host.drawableWidth(), h = host.drawableHeight();
            if (!gl->ReadFrame(w, h, pixels) || !engine::WritePng(options_.screenshot, w, h, pixels)) {
                engine::Log::Error(fmt::format("could not save the screenshot {}", options_.screenshot));
                exitCode = 1;
            } else {
                engine::Log::Info(fmt::format("screenshot saved to {}", options_.screenshot));
            }
            // Set after a failed save as well, so the check after the loop does not report the
            // same screenshot again.
            shotTaken = true;
        }
        if (!options_.headless) host.Present();
        // Headless and untimed, nothing waits for a display: keep to the frame rate.
        if (options_.headless && options_.frames == 0)
            std::this_thread::sleep_until(now + std::chrono::duration<float>(kFixedFrame));
        if (lastFrame) run.Quit();
    }
    // Reached when the run is closed early, say by Escape at frame 10 of 60; the exit code then
    // tells a calling script that no picture was written.
    if (!options_.screenshot.empty() && !shotTaken) {
        engine::Log::Error(
            fmt::format("closed before frame {}; no screenshot {}", options_.frames, options_.screenshot));
        exitCode = 1;
    }
    return exitCode;
}
