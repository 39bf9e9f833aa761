#include "app/Program.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <SDL.h>

#include "app/AudioDevice.h"
#include "app/BrowserLoop.h"
#include "app/EssentialResources.h"
#include "app/ExportCommand.h"
#include "app/GameRun.h"
#include "app/LanguageOption.h"
#include "app/LibraryCommands.h"
#include "app/ModelCatalog.h"
#include "app/ModelViewer.h"
#include "app/SdlHost.h"
#include "engine/audio/sdl/SdlAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gl/GlRenderer.h"
#include "engine/host/Host.h"
#include "engine/platform/DeviceLanguage.h"
#include "engine/platform/Files.h"
#include "engine/platform/Png.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiSystem.h"
#include "modelmaker/PlayerModels.h"
#include "services/DesktopServices.h"
#include "windows/Windows.h"

namespace {

constexpr float kFixedFrame = 1.0f / 60.0f;
constexpr float kLongestFrame = 0.1f;
// Beneath the per-user data folder; the same folder SDL_GetPrefPath("Tessera", "tessera") names,
// where earlier builds kept the saves.
constexpr const char* kDataFolder = "Tessera/tessera";

// A signal handler may do very little, so it just sets this flag, and the loop asks the engine to
// quit at the start of its next pass.
volatile std::sig_atomic_t gStopSignal = 0;
void OnStopSignal(int) {
    gStopSignal = 1;
}

void Fail(const std::string& message) {
    std::fprintf(stderr, "tessera: %s\n", message.c_str());
}

std::filesystem::path DefaultResources() {
    // Beside the program as the build lays it out (<build>/app/tessera, <build>/resources), or as
    // cmake --install does (<prefix>/bin/tessera, <prefix>/share/tessera/resources).
    if (char* base = SDL_GetBasePath()) {
        std::filesystem::path dir = base;
        SDL_free(base);
        for (const char* relative : {"../resources", "../share/tessera/resources"}) {
            std::error_code ec;
            std::filesystem::path candidate = dir / relative;
            if (std::filesystem::is_directory(candidate, ec))
                return std::filesystem::weakly_canonical(candidate, ec);
        }
    }
    return TESSERA_RESOURCES_DIR;
}

std::filesystem::path DataDir(const CommandLine& options) {
    if (!options.dataDir.empty()) return options.dataDir;
    std::filesystem::path dir = engine::UserDataDir(kDataFolder);
    if (!dir.empty()) return dir;
    engine::Log::Warning("no per-user data folder; saves are kept in the working folder");
    return ".";
}

} // namespace

Program::Program(CommandLine options) : options_(std::move(options)), started_(FramePacer::Clock::now()) {}
Program::~Program() = default;

int Program::Run() {
#ifdef NDEBUG
    // Players see errors only; the content preview is an author's tool and keeps every line.
    engine::Log::SetFilter(options_.view.empty() ? engine::LogLevel::Error : engine::LogLevel::Info);
#else
    engine::Log::SetFilter(engine::LogLevel::Info);
#endif
    for (int stop : {SIGINT, SIGTERM, SIGHUP})
        std::signal(stop, OnStopSignal);

    if (!options_.lang.empty()) {
        std::string error;
        std::optional<std::string> tag = CheckLanguageOption(options_.lang, &error);
        if (!tag) {
            Fail(error);
            return 2; // a bad option, as main() ends on the parser's errors
        }
        options_.lang = *tag;
    }
    resources_ = options_.resources.empty() ? DefaultResources() : std::filesystem::path(options_.resources);
    if (!ChooseModel()) return exitCode_;
    dataDir_ = DataDir(options_);
    if (!options_.exportModel.empty()) {
        const LibraryModel* own = library_ ? library_->Find(model_) : nullptr;
        return RunExportCommand(own ? exporter::ModelFiles{own->LevelFile(), own->ModelFile()}
                                    : exporter::ShippedModelFiles(resources_, model_),
                                dataDir_, model_, options_.exportFile);
    }
    if (!LockDataFolder()) return exitCode_;
    if (!options_.headless && !OpenWindow()) return exitCode_;
    StartRun();
    if (!CheckStore()) return exitCode_;
    StartContent();
    Loop();
    return exitCode_;
}

bool Program::ChooseModel() {
    std::string error;
    std::optional<ModelCatalog> catalog = ModelCatalog::Load(
        resources_, &error, options_.list ? ModelCatalog::Cells::Count : ModelCatalog::Cells::Skip);
    if (!catalog) {
        Fail(error);
        exitCode_ = 1;
        return false;
    }
    if (!options_.importFile.empty() || !options_.remove.empty()) {
        exitCode_ = options_.remove.empty() ? ImportCommand(options_, DataDir(options_), *catalog)
                                            : RemoveCommand(options_, DataDir(options_));
        return false;
    }
    for (const CatalogModel& m : catalog->models())
        shipped_.names.insert(m.name), shipped_.keys.insert(m.key);
    library_ = std::make_shared<ModelLibrary>(ModelLibrary::Load(LibraryFolder(DataDir(options_))));
    for (const LibraryModel& m : library_->models())
        catalog->AddModel({m.name, m.key, std::string(kLibraryScenery), m.cells});
    if (options_.list) {
        std::fputs(catalog->Listing().c_str(), stdout);
        return false;
    }
    // The preview reads a model's own files only; the game needs its tables and windows, and a
    // key is looked up in those tables, so damaged ones are said before "no model named".
    if (options_.view.empty()) {
        if (std::string missing = CheckEssentialResources(resources_); !missing.empty()) {
            Fail(missing);
            exitCode_ = 1;
            return false;
        }
    }
    catalog_ = std::make_shared<const ModelCatalog>(*catalog);
    std::string asked = !options_.exportModel.empty() ? options_.exportModel
                        : !options_.play.empty()      ? options_.play
                                                      : options_.view;
    // A plain start and a script go by the game's own start: the menu or the resumed model.
    if (asked.empty()) return true;
    std::optional<std::string> name = catalog->Resolve(asked);
    if (!name) {
        Fail(ModelCatalog::UnknownModelMessage(asked));
        exitCode_ = options_.exportModel.empty() ? kUnknownModel : 1;
        return false;
    }
    model_ = *name;
    return true;
}

// The game only: the model preview saves nothing and may look on while a game runs.
bool Program::LockDataFolder() {
    if (!options_.view.empty()) return true;
    lock_.emplace(DataFolderLock::Take(dataDir_));
    switch (lock_->outcome()) {
    case DataFolderLock::Outcome::Held:
    case DataFolderLock::Outcome::ReadOnly: // the game says on screen that it cannot save
        return true;
    case DataFolderLock::Outcome::Busy:
        Fail(lock_->reason());
        exitCode_ = kFolderInUse;
        return false;
    case DataFolderLock::Outcome::Unusable:
        break;
    }
    Fail(lock_->reason() + "; nothing would be saved, so the game does not start");
    exitCode_ = 1;
    return false;
}

// A store that fell back to memory in a folder that takes writes would keep nothing of the
// player's, without a word on screen: that is no start.
bool Program::CheckStore() {
    if (!options_.view.empty()) return true;
    const engine::Prefs& prefs = run_->Get<engine::Prefs>();
    if (!prefs.inMemory() || prefs.readOnly()) return true;
    Fail("the saved data in " + dataDir_.string() +
         " cannot be opened (see the lines above); nothing would be saved, so the game does not start. "
         "Choose another folder with --data-dir");
    exitCode_ = 1;
    return false;
}

bool Program::OpenWindow() {
    host_ = std::make_unique<SdlHost>();
    if (host_->Open(options_)) {
        host_->SetIcon(resources_ / "Icons" / "tessera.png");
        return true;
    }
    // SdlHost said why; without any display, say what to do instead.
    if (!host_->noDisplay().empty())
        Fail("no display to open a window on (" + host_->noDisplay() +
             "); run under a desktop session, or with --headless");
    exitCode_ = 1;
    return false;
}

void Program::StartRun() {
    uiList_ = std::make_unique<engine::ui::DrawList>();
    run_ = std::make_unique<engine::Engine>();
    engine::HostOptions services;
    services.resources = resources_;
    services.dataDir = dataDir_;
    std::error_code ec;
    std::filesystem::create_directories(services.dataDir, ec);
    if (host_) {
        services.width = host_->drawableWidth();
        services.height = host_->drawableHeight();
    } else {
        // Headless runs have the window's size, so a script taps the same cells either way.
        services.width = options_.windowWidth;
        services.height = options_.windowHeight;
    }
    engine::InstallServices(*run_, services);
    if (library_) InstallPlayerModels(run_->Get<engine::Resources>(), *library_);
    InstallDesktopServices(
        *run_,
        {.rewards = !options_.noRewards, .analytics = !options_.noAnalytics, .dataDir = services.dataDir});
    RegisterColouringWindows();
    if (!options_.lang.empty()) engine::SetDeviceLanguageOverride(options_.lang);
    if (host_) StartRenderer();
    StartAudio();
}

void Program::StartRenderer() {
    auto renderer = std::make_unique<engine::gl::GlRenderer>();
    gl_ = renderer.get();
    if (!gl_->Init())
        engine::Log::Error("the renderer is not complete on this driver; the picture may be empty");
    gl_->SetUiSource([this]() -> const engine::ui::DrawList* {
        engine::ui::BuildDrawList(*run_, *uiList_);
        return uiList_.get();
    });
    engine::InstallRenderer(*run_, std::move(renderer));
    // A timed run should not wait for the display's refresh.
    host_->SetVsync(options_.frames == 0);
#ifndef __EMSCRIPTEN__
    // A window left still draws nothing; timed and scripted runs draw every frame, as a
    // screenshot or a script's look at the picture expects. The browser paces its own frames.
    gl_->SetSkipUnchanged(!options_.fixedStep() && options_.frames == 0);
#endif
}

void Program::StartAudio() {
    // A headless run is a timed or background one: the null backend keeps sounds' time exactly.
    if (options_.headless) {
        engine::Log::Info("audio: silent (headless)");
        return;
    }
    auto device = std::make_unique<AudioDevice>(
        *run_, []() -> std::unique_ptr<engine::AudioBackend> { return engine::SdlAudioBackend::Open(); });
    audio_ = device.get();
    run_->Provide<engine::AudioBackend>(std::move(device));
}

void Program::StartContent() {
    if (!options_.view.empty()) {
        ModelViewer::Open(*run_, model_);
        if (host_) host_->SetTitle("Tessera — " + model_);
        return;
    }
    ScriptPlay::Hooks hooks;
    hooks.resolveModel = [catalog = catalog_, library = library_](std::string_view nameOrKey) {
        const LibraryModel* mine = library ? library->Find(nameOrKey) : nullptr;
        return mine ? std::optional<std::string>(mine->name) : catalog->Resolve(nameOrKey);
    };
    hooks.importFile = [this](const std::string& file, std::string& message) {
        return library_ && ImportWhilePlaying(*run_, *library_, shipped_, file, message);
    };
    if (gl_) hooks.screenshot = [this](const std::string& file) { return SaveFrame(file); };
    if (host_) {
        hooks.windowKey = [this](engine::KeyCode key, bool down) {
            return host_->Shortcut(key, false, down);
        };
        hooks.fullscreen = [this] { return host_->fullscreen(); };
    }
    std::string error;
    game_ = GameRun::Start(*run_, model_, options_.script, std::move(hooks), &error);
    if (!game_) {
        Fail(error);
        exitCode_ = 2;
        run_->Quit();
        return;
    }
    if (host_) host_->SetTitle(model_.empty() ? std::string("Tessera") : "Tessera — " + model_);
}

void Program::Loop() {
    last_ = looping_ = std::chrono::steady_clock::now();
#ifdef __EMSCRIPTEN__
    // The browser owns the loop: it calls for a frame at each of its animation frames.
    RunBrowserLoop({.frame = [this] { return Step(); },
                    .ended = [this] { EndLoop(); },
                    .hidden = [this](bool hidden) { run_->Pause(hidden); },
                    .dataDir = dataDir_});
#else
    while (Step())
        WaitForNextFrame();
    EndLoop();
#endif
}

bool Program::Step() {
    if (gStopSignal) run_->Quit();
    if (host_ && host_->PumpEvents(*run_) && gl_) gl_->Redraw();
    if (host_ && library_)
        for (const std::string& file : host_->TakeDroppedFiles()) {
            std::string message;
            if (!ImportWhilePlaying(*run_, *library_, shipped_, file, message))
                engine::Log::Error("my models: " + message);
        }
    if (run_->quitRequested()) return false;
    if (audio_ && audio_->Poll()) {
        if (audio_->device()) engine::Log::Info(fmt::format("audio: {}", audio_->device()->name()));
        audio_ = nullptr; // settled; nothing more to poll
    }
    auto now = std::chrono::steady_clock::now();
    float real = std::chrono::duration<float>(now - last_).count();
    last_ = now;
    run_->Frame(options_.fixedStep() ? kFixedFrame : std::min(real, kLongestFrame));
    bool lastFrame = options_.frames > 0 && frame_ + 1 >= options_.frames;
    if (lastFrame && gl_ && !options_.screenshot.empty()) SaveScreenshot();
    if (game_) game_->AfterFrame();
    still_ = gl_ && !gl_->drew();
    if (host_ && !still_) host_->Present();
    if (frame_ == 0) {
        auto shown = std::chrono::duration<double, std::milli>(FramePacer::Clock::now() - started_);
        engine::Log::Info(fmt::format("first frame after {:.0f} ms", shown.count()));
    }
    ++frame_;
    if (lastFrame) run_->Quit();
    return !run_->quitRequested();
}

void Program::EndLoop() {
    const int frame = frame_;
    // How fast frames came shows whether pacing or vsync took on this display.
    double ran = std::chrono::duration<double>(std::chrono::steady_clock::now() - looping_).count();
    if (ran > 0) {
        const char* how = options_.frames > 0 || (!host_ && options_.fixedStep()) ? "unpaced"
                          : !host_                                                ? "paced"
                          : host_->vsync() && swapCheck_.waits()                  ? "on the display's refresh"
                          : host_->vsync() ? "paced: the swap said it waits and did not"
                                           : "paced: no vsync";
        engine::Log::Info(
            fmt::format("{} frames in {:.1f} s, {:.0f} a second ({})", frame, ran, frame / ran, how));
    }
    if (game_ && game_->exitCode() != 0) exitCode_ = game_->exitCode();
    if (!options_.screenshot.empty() && !shotTaken_) {
        engine::Log::Error(
            fmt::format("closed before frame {}; no screenshot {}", options_.frames, options_.screenshot));
        exitCode_ = 1;
    }
}

bool Program::SaveFrame(const std::string& file) {
    std::vector<uint8_t> pixels;
    int w = host_->drawableWidth(), h = host_->drawableHeight();
    return gl_->ReadFrame(w, h, pixels) && engine::WritePng(file, w, h, pixels);
}

void Program::SaveScreenshot() {
    std::vector<uint8_t> pixels;
    int w = host_->drawableWidth(), h = host_->drawableHeight();
    if (!gl_->ReadFrame(w, h, pixels) || !engine::WritePng(options_.screenshot, w, h, pixels)) {
        engine::Log::Error(fmt::format("could not save the screenshot {}", options_.screenshot));
        exitCode_ = 1;
    } else {
        engine::Log::Info(fmt::format("screenshot saved to {}", options_.screenshot));
    }
    shotTaken_ = true;
}

void Program::WaitForNextFrame() {
    if (run_->quitRequested()) return;
    PaceState state;
    state.headless = !host_;
    state.timed = options_.frames > 0;
    state.fixedStep = options_.fixedStep();
    state.vsync = host_ && host_->vsync() && swapCheck_.waits();
    state.watched = host_ && host_->watched();
    state.still = still_;
    auto interval = FramePacer::Interval(state);
    auto now = FramePacer::Clock::now();
    // Only frames that ran unpaced on the swap's wait tell whether it waits.
    if (state.vsync && interval.count() == 0 && frameStart_ != FramePacer::Clock::time_point{})
        swapCheck_.Frame(now - frameStart_);
    // A still frame swapped nothing, so its time says nothing of the swap.
    frameStart_ = still_ ? FramePacer::Clock::time_point{} : now;
    auto wait = pacer_.Next(now, interval);
    if (wait <= FramePacer::Clock::duration::zero()) return;
    // An idle window wakes for its events, so that it comes back at once when looked at again.
    if (host_ && (interval == FramePacer::kIdle || interval == FramePacer::kStill))
        host_->WaitForEvent(wait);
    else
        std::this_thread::sleep_for(wait);
}
