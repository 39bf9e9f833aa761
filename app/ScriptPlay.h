// ScriptPlay: runs a scripted play inside a run, as a player would play it.
//
// It is an input source of the run: at the start of each frame it carries out the script's
// commands up to the next one that needs frames, and feeds this frame's touches, wheel and keys
// through the desktop's own input mapping, so a scripted tap travels the real touch path. The
// program calls AfterFrame once a frame has been drawn (screenshots). At the end of the script,
// or at a failing line (reported as "FILE:LINE: message" on standard error, exit status 2), it
// asks the run to quit, so the quit handling always runs.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/DesktopInput.h"
#include "app/Script.h"
#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

namespace engine {
class Engine;
class Input;
class Node;
} // namespace engine
class SceneBox;
class GameManager;
class Panle_Game;

class ScriptPlay {
public:
    struct Hooks {
        // The model name for a name or key the player typed; nullopt when there is none.
        std::function<std::optional<std::string>(std::string_view)> resolveModel;
        // Saves the frame just drawn; empty in a headless run.
        std::function<bool(const std::string& file)> screenshot;
        // The window's own keys (F11: full screen), as the real key reaches them; true when the
        // window took the key. Empty in a headless run.
        std::function<bool(engine::KeyCode key, bool down)> windowKey;
        // Whether the window is full screen; empty in a headless run.
        std::function<bool()> fullscreen;
        // Adds a file to the player's models and opens it; false with the reason in the message.
        std::function<bool(const std::string& file, std::string& message)> importFile;
    };

    ScriptPlay(engine::Engine& run, Script script, Hooks hooks);
    ~ScriptPlay();
    ScriptPlay(const ScriptPlay&) = delete;
    ScriptPlay& operator=(const ScriptPlay&) = delete;

    void AfterFrame();
    bool finished() const { return finished_; }
    int exitCode() const { return exitCode_; }

private:
    // One command in progress; frame counts are frames of this command so far.
    struct Active {
        const ScriptCommand* command = nullptr;
        int frame = 0;
        double startTime = 0;
        std::vector<SceneBox*> cells; // paint: the cells still to tap
        size_t next = 0;
        engine::Vec2 at;    // tap, click and place: where the press went, so the release goes there too
        std::string target; // place: the card's node name; tool: the button's; play: the model
        SceneBox* pressed = nullptr; // paint: the cell of the last tap, looked at before the next
        double pressedAt = 0;
        bool down = false;    // paint: the finger is on that cell
        bool leaving = false; // play: the back button has been pressed on the way to the menu
    };

    void OnInput(engine::Input& input);
    // Starts the next command; false when it needs no frame and the next can follow at once.
    bool Begin(const ScriptCommand& command);
    // One frame of the active command; false when it has ended before using this frame.
    bool Step();
    bool StepPaint();
    // Ends a paint; with a reason, says how far it got and why it stopped (and ends paint-all).
    bool EndPaint(const std::string& reason);
    std::string WhyNotPainted() const;
    bool StepPlay();
    // The command is one of paint-all's.
    bool Expanded(const ScriptCommand& c) const;
    // A note on the command's line that does not end the script.
    void Note(const std::string& message) const;
    bool StepPointer();
    bool StepSelect(float elapsed);
    bool BeginPlace(const ScriptCommand& command);
    Panle_Game* ShownBar() const;
    bool Condition(const ScriptCommand& command) const;
    bool BeginTool(GameManager& game, const ScriptCommand& command);
    void MoveClock(double seconds);
    void Fail(const std::string& message);
    void Finish();
    engine::Vec2 ToScreen(float x, float y) const;
    engine::Vec2 ScreenSize() const;
    bool ClickTarget(const std::string& name, engine::Vec2* at);
    std::optional<float> Zoomed(float size) const;

    engine::Engine& run_;
    engine::Input* input_ = nullptr;
    Script script_;
    Hooks hooks_;
    DesktopInput desktop_;
    uint64_t source_ = 0;
    size_t pc_ = 0;
    std::vector<ScriptCommand> expanded_; // paint-all's select and paint commands
    size_t expandedNext_ = 0;
    int paintAllLeft_ = 0; // cells unpainted when paint-all began
    Active active_;
    std::string pendingShot_;
    int pendingShotLine_ = 0;
    bool finished_ = false;
    int exitCode_ = 0;
    class ShiftedClock;
    ShiftedClock* clock_ = nullptr; // the run's wall clock once a "clock" command has moved it
    double clockShift_ = 0;         // seconds the clock commands have moved it in all
};

// The state line of the "state" command: one JSON object.
std::string ScriptStateJson(engine::Engine& run, bool fullscreen = false);
// The popups and guide overlays shown inside the shown windows, as "WINDOW/NODE", bottom first.
std::vector<std::string> ShownPopups();
// A UI node as "WINDOW/NODE", naming the popup or guide overlay it lies in rather than itself.
std::string UiNodeLabel(engine::Node* node);
