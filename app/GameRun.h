// GameRun: the colouring game inside the desktop program — a plain start, `--play NAME` and
// `--script FILE`.
//
// Start builds the game's scene, whose start-up shows the loading window and then the menu or the
// model being coloured; a named model opens in their place once the start-up is over. With a
// script, the run's input goes to the script player. Escape is the phone's back key; while only the colouring
// screen exists, going back closes the game (the quit handling saves the progress).
#pragma once

#include <memory>
#include <string>

#include "app/ScriptPlay.h"

namespace engine {
class Engine;
}

class GameRun {
public:
    // Nullptr when the script does not read; *error is then "FILE:LINE: message".
    static std::unique_ptr<GameRun> Start(engine::Engine& run, const std::string& model,
                                          const std::string& scriptFile, ScriptPlay::Hooks hooks,
                                          std::string* error);
    // After each drawn frame (a script's screenshots).
    void AfterFrame();
    // The exit status the run ends with: the script's (2 on a failing line), or 1 when the model
    // named on the command line could not be opened.
    int exitCode() const;

private:
    engine::Engine* run_ = nullptr;
    std::unique_ptr<ScriptPlay> script_;
    bool named_ = false; // a model was named on the command line
    bool reportedLoadError_ = false;
};
