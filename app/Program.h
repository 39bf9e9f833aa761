// Program: one run of the desktop game from the parsed command line to the exit code.
//
// Checks what was asked for before anything opens (--list prints the models; an unknown model,
// missing or damaged essential resources (EssentialResources.h) or no display end the program
// with an error line and a non-zero status),
// opens the window unless headless, builds the engine run and its services (threads, resources,
// preferences, language, renderer, audio), starts the content and drives the frame loop: events,
// Engine::Frame, screenshot, present, pacing. A window whose picture did not change draws and
// swaps nothing and waits for an event or the game's next timer tick (FramePacer), while the game
// itself keeps running every wake. With --frames or --script every frame advances
// exactly 1/60 s, so a scripted or screenshot run is the same on every machine; otherwise frames
// advance by the real time between them, capped so that a stall (a window drag, a debugger) does
// not become one huge step. The sound device opens on a thread of its own (AudioDevice), so the
// first frame never waits for it. SIGINT, SIGTERM and SIGHUP end the run as closing the window does.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "app/DataFolderLock.h"
#include "app/FramePacer.h"
#include "modelmaker/ModelLibrary.h"

class AudioDevice;
class GameRun;
class ModelCatalog;
class SdlHost;
namespace engine {
class Engine;
namespace gl {
class GlRenderer;
}
namespace ui {
class DrawList;
}
} // namespace engine

class Program {
public:
    explicit Program(CommandLine options);
    ~Program();
    int Run();

    // Exit statuses besides 0 and 1.
    static constexpr int kUnknownModel = 2;
    static constexpr int kFolderInUse = 3; // another game holds the data folder

private:
    bool ChooseModel();
    bool LockDataFolder();
    bool CheckStore();
    bool OpenWindow();
    void StartRun();
    void StartRenderer();
    void StartAudio();
    void StartContent();
    void Loop();
    bool Step(); // one frame of the loop; false once the run ends
    void EndLoop();
    void SaveScreenshot();
    bool SaveFrame(const std::string& file);
    void WaitForNextFrame();

    CommandLine options_;
    FramePacer::Clock::time_point started_;
    std::filesystem::path resources_;
    std::string model_; // the model's name, resolved from a name or a key; empty: none
    std::shared_ptr<const ModelCatalog> catalog_;
    std::shared_ptr<ModelLibrary> library_; // the player's own models
    TakenNames shipped_;                    // names and keys a new model of the player's may not take
    std::filesystem::path dataDir_;
    std::optional<DataFolderLock> lock_; // held for the whole run of the game
    int exitCode_ = 0;
    bool shotTaken_ = false;
    // Declared in this order so that they go in reverse: the renderer frees its GL objects while
    // the window's context exists, and the renderer's UI source uses the draw list to the end.
    std::unique_ptr<SdlHost> host_;
    std::unique_ptr<engine::ui::DrawList> uiList_;
    std::unique_ptr<engine::Engine> run_;
    engine::gl::GlRenderer* gl_ = nullptr;
    AudioDevice* audio_ = nullptr;
    std::unique_ptr<GameRun> game_; // the colouring game, unless previewing a model
    FramePacer pacer_;
    SwapCheck swapCheck_;
    FramePacer::Clock::time_point frameStart_{};               // of the frame that just ended
    std::chrono::steady_clock::time_point looping_{}, last_{}; // the loop's start, the last frame's
    int frame_ = 0;                                            // frames run so far
    bool still_ = false; // the last frame looked as the one before and was not drawn
};
