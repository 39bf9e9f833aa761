/*
 * Plays a script's commands one after another against the running app, by feeding in mouse, touch
 * and key input or by calling the game. OnInput fetches a command, Begin checks it and usually
 * runs its first Step, and later frames go on with Step until it returns false. active_ holds the
 * state of the current command and is reset between commands. A paint-all becomes select and paint
 * commands in expanded_, which run before the script goes on. Fail ends the run with exit code 2,
 * while Note only reports. A screenshot is requested in Begin and saved by AfterFrame, which must
 * run before the command can end.
 */
#include "app/ScriptPlay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <map>
#include <thread>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "camera/CameraMove.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "exporter/ExportSource.h"
#include "game/GameManager.h"
#include "game/GameWindows.h"
#include "savedata/Records.h"
#include "ui/BaseWindow.h"
#include "ui/UIManager.h"
#include "windows/Panel_CreateScenery.h"
#include "windows/Panle_Game.h"
#include "windows/Panle_Menu.h"

using engine::Vec2;
using engine::Vec3;
using Kind = ScriptCommand::Kind;

namespace {

// Gesture lengths are turned into a number of frames at this rate and are not measured against the
// clock.
constexpr float kNominalFrame = 1.0f / 60.0f;
constexpr float kMagnifierSize = 7; // the orthographic size the magnifier zooms to
// In seconds of run time. Besides the layout it bounds the wait for a colour button, for a tool
// set off by a tap and for the menu to take a model.
constexpr float kLayoutTimeout = 30;

// At least 1, because the drag and the pinch divide by it: 0.5 s gives 30 frames, and 0 s gives 1.
int FramesFor(float seconds) {
    return std::max(1, int(std::lround(seconds / kNominalFrame)));
}

// Names are case-sensitive. A digit or capital letter is found by its offset from Alpha0 or A ("7"
// is Alpha0 + 7), which needs those enumerators to be consecutive; "a" gives nullopt.
std::optional<engine::KeyCode> KeyNamed(const std::string& name) {
    static const std::map<std::string, engine::KeyCode, std::less<>> named = {
        {"Escape", engine::KeyCode::Escape},  {"Tab", engine::KeyCode::Tab},
        {"Return", engine::KeyCode::Return},  {"Enter", engine::KeyCode::Return},
        {"Space", engine::KeyCode::Space},    {"Backspace", engine::KeyCode::Backspace},
        {"Left", engine::KeyCode::LeftArrow}, {"Right", engine::KeyCode::RightArrow},
        {"Up", engine::KeyCode::UpArrow},     {"Down", engine::KeyCode::DownArrow},
        {"F11", engine::KeyCode::F11},
    };
    if (auto it = named.find(name); it != named.end()) return it->second;
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return engine::KeyCode(int(engine::KeyCode::Alpha0) + (name[0] - '0'));
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
        return engine::KeyCode(int(engine::KeyCode::A) + (name[0] - 'A'));
    return std::nullopt;
}

} // namespace

// The system clock moved by the scripted amount, so that the game's away time can be played.
class ScriptPlay::ShiftedClock : public engine::Clock {
public:
    // The shift is added to the live system time, so the moved clock goes on running rather than
    // standing still.
    engine::WallTime Now() const override { return std::chrono::system_clock::now() + shift; }
    engine::WallTime::duration shift{};
};

// desktop_ is built from *input_, so input_ has to be declared before it in the class. The
// source's callback holds this, which is why the destructor takes the source away again.
ScriptPlay::ScriptPlay(engine::Engine& run, Script script, Hooks hooks)
    : run_(run), input_(&engine::Input::Of(run)), script_(std::move(script)), hooks_(std::move(hooks)),
      desktop_(*input_) {
    source_ = input_->AddSource([this](engine::Input& input) { OnInput(input); });
}

// input_ belongs to the engine, so it is touched only while run_ is still the current one.
ScriptPlay::~ScriptPlay() {
    if (engine::Engine::TryCurrent() == &run_) input_->RemoveSource(source_);
}

// Reads the line before Finish, which clears active_. It returns to its caller like any function,
// so the caller must return at once and not use active_.command again.
void ScriptPlay::Fail(const std::string& message) {
    const int line = active_.command ? active_.command->line : 0;
    std::cerr << fmt::format("{}:{}: {}", script_.file, line, message) << std::endl;
    exitCode_ = 2;
    Finish();
}

// Runs its work once, however often it is called. Clearing active_ drops the command pointer, and
// held input is released before the engine is told to quit.
void ScriptPlay::Finish() {
    if (finished_) return;
    finished_ = true;
    active_ = {};
    desktop_.ReleaseAll();
    run_.Quit();
}

Vec2 ScriptPlay::ScreenSize() const {
    const engine::Screen& screen = engine::Screen::Of(run_);
    return {float(screen.width), float(screen.height)};
}

// Flips y, since scripts count from the top and the input from the bottom: in a window 720 high, a
// script's y of 100 becomes 620.
Vec2 ScriptPlay::ToScreen(float x, float y) const {
    return {x, ScreenSize().y - y};
}

void ScriptPlay::OnInput(engine::Input&) {
    // A model's level data parses on a worker in real time; unpaced frames would let game time
    // run far ahead of it, so give the worker a moment each frame while it works.
    if (GameManager* game = GameManager::InstanceNotAutoCreate(); game && game->IsLoadingModel())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Commands that need no frame run back to back here within one frame. When Step returns false
    // the next command begins in the same frame, so a tap presses on its first frame, releases on
    // its second, and on the third gives way to its successor.
    while (!finished_) {
        if (active_.command) {
            if (Step()) return; // the command takes this frame
            active_ = {};
            continue;
        }
        const ScriptCommand* next = nullptr;
        if (expandedNext_ < expanded_.size()) {
            next = &expanded_[expandedNext_++];
        } else {
            // Cleared only once every expanded command has been taken and has ended, because
            // active_.command points into this vector while one of them runs.
            expanded_.clear();
            expandedNext_ = 0;
            if (pc_ >= script_.commands.size()) {
                Finish();
                return;
            }
            next = &script_.commands[pc_++];
        }
        // The start time is set before Begin, as Begin may call Step at once and Step measures the
        // elapsed time from it.
        active_ = Active{};
        active_.command = next;
        active_.startTime = run_.time().time;
        if (Begin(*next)) return; // the command takes this frame
        active_ = {};
    }
}

// Does the checks that are needed once and any work that takes no frame. True means the command
// uses this frame and goes on in Step; false means it is done or has failed. Most paths end in
// Step, so that a command's frame 0 is the frame in which it begins.
bool ScriptPlay::Begin(const ScriptCommand& c) {
    GameManager* game = GameManager::InstanceNotAutoCreate();
    switch (c.kind) {
    case Kind::Play: {
        // Without a resolver the script's word is taken as the model's name unchanged.
        std::optional<std::string> name = hooks_.resolveModel ? hooks_.resolveModel(c.text) : c.text;
        if (!name) {
            Fail(fmt::format("no model named \"{}\" (tessera --list shows them)", ScriptExcerpt(c.text)));
            return false;
        }
        if (!game) {
            Fail("the colouring game is not running");
            return false;
        }
        // Before the start-up is over the model opens in place of the menu or the resume, and
        // the script waits for that; after it, the player's way: a card of the menu.
        if (game->StartupOver())
            active_.target = *name;
        else
            game->OpenAfterStart(*name); // no target: the start-up opens it
        return Step();
    }
    case Kind::Select: {
        if (!game) {
            Fail("the colouring game is not running");
            return false;
        }
        if (ShownBar()) return Step(); // the colour bar's own button is pressed
        // No bar on screen (a finished model): select the number the way its button does.
        game->CurrentNumber = std::to_string(int(c.numbers[0]));
        game->ShowCurrentColorforSelect();
        return false;
    }
    case Kind::Tool:
        if (!game) {
            Fail("the colouring game is not running");
            return false;
        }
        return BeginTool(*game, c);
    case Kind::Clock:
        // The optional is read without a test, relying on the script's reading to have refused a
        // clock line that is not a number.
        MoveClock(*ClockSeconds(c.text));
        return false;
    case Kind::State:
        std::cout << ScriptStateJson(run_, hooks_.fullscreen && hooks_.fullscreen()) << std::endl;
        return false;
    case Kind::Quit:
        Finish();
        return false;
    case Kind::Screenshot:
        if (!hooks_.screenshot) {
            Note(fmt::format("no window, so no screenshot {}", c.text));
            return false;
        }
        // Returns true without calling Step: the picture is taken in AfterFrame, and Step then
        // waits for pendingShot_ to be empty. The line is kept beside the name for AfterFrame's
        // message.
        pendingShot_ = c.text;
        pendingShotLine_ = c.line;
        return true;
    case Kind::Export: {
        std::string error;
        const std::string model = game ? game->CurrentName : std::string();
        if (model.empty())
            Fail("no model is open to export");
        else if (!exporter::ExportFromRun(run_, model, c.text, &error))
            Fail(error);
        return false;
    }
    case Kind::Import: {
        std::string message = "the player's models are not open in this run";
        if (hooks_.importFile) hooks_.importFile(c.text, message);
        Note("import: " + message); // as the window's toast would say it; the script goes on
        return false;
    }
    case Kind::Place:
        return BeginPlace(c);
    case Kind::Key:
        if (!KeyNamed(c.text)) {
            Fail(fmt::format("unknown key \"{}\"", ScriptExcerpt(c.text)));
            return false;
        }
        // Only a note: the key is still sent, and without the window's hook it goes to the game's
        // input.
        if (*KeyNamed(c.text) == engine::KeyCode::F11 && !hooks_.windowKey)
            Note("no window, so F11 has nothing to make full screen");
        return Step();
    default:
        return Step();
    }
}

// Runs one frame of the current command; true keeps it for the next frame, false ends it. The
// frame count goes up before the command is handled, so StepPointer and StepPaint subtract 1 to
// get this frame's number, and setting active_.frame to 0 makes the next call a first frame again.
bool ScriptPlay::Step() {
    const ScriptCommand& c = *active_.command;
    const int frame = active_.frame++;
    const float elapsed = float(run_.time().time - active_.startTime);
    GameManager* game = GameManager::InstanceNotAutoCreate();
    switch (c.kind) {
    case Kind::Wait:
        // The small allowance absorbs rounding in summed frame times: a wait of 0.5 that has
        // reached 0.49995 ends now instead of a frame later.
        return elapsed + 1e-4f < c.numbers[0];
    case Kind::Play:
        return StepPlay();
    case Kind::Frames:
        // "frames 3" holds frames 0, 1 and 2 and ends on the fourth call; a count of 0 ends at
        // once.
        return frame < int(c.numbers[0]);
    case Kind::Until:
        // Tested before the timeout, so a condition that comes true on the very frame the time
        // runs out still passes.
        if (Condition(c)) return false;
        if (elapsed > c.numbers[0]) {
            Fail(fmt::format("until {}{}{} did not hold within {} s", c.text, c.condition.empty() ? "" : " ",
                             ScriptExcerpt(c.condition), c.numbers[0]));
            return false;
        }
        return true;
    case Kind::Screenshot:
        return !pendingShot_.empty();
    case Kind::PaintAll:
        // Waits for the layout, then queues a select and a paint for each distinct number in
        // ascending order: entries numbered 3, 1, 3 give select 1, paint 1, select 3, paint 3.
        // They carry this command's line, so their messages name the paint-all. Appending is sound
        // here because paint-all comes from the script itself, for which OnInput has just emptied
        // expanded_.
        if (game && game->FlashSceneing) {
            std::vector<int> numbers;
            for (const auto& [colour, counts] : game->colors_Scene.entries())
                if (std::find(numbers.begin(), numbers.end(), (*counts)[0]) == numbers.end())
                    numbers.push_back((*counts)[0]);
            std::sort(numbers.begin(), numbers.end());
            // The count of unpainted cells before the first tap, from which EndPaint works out how
            // many were painted.
            paintAllLeft_ = int(std::count_if(game->SceneBoxs.begin(), game->SceneBoxs.end(),
                                              [](const SceneBox* box) { return box->IsColouring != 1; }));
            for (int number : numbers) {
                ScriptCommand select{Kind::Select, c.line, {float(number)}, {}, {}};
                ScriptCommand paint{Kind::Paint, c.line, {float(number), 1e9f}, {}, {}};
                expanded_.push_back(select);
                expanded_.push_back(paint);
            }
            expandedNext_ = 0;
            return false;
        }
        if (elapsed > kLayoutTimeout) Fail("the level's layout did not finish");
        // Fail sets finished_, so this gives false after a timeout and true while still waiting.
        return !finished_;
    case Kind::Paint:
        return StepPaint();
    case Kind::Select:
        return StepSelect(elapsed);
    default:
        return StepPointer();
    }
}

// Null unless the window is shown and its row of colours is active too. Begin uses that to choose
// between pressing a button and setting the number directly.
Panle_Game* ScriptPlay::ShownBar() const {
    UIManager* manager = UIManager::InstanceNotAutoCreate();
    Panle_Game* bar = manager ? manager->FindWindow<Panle_Game>() : nullptr;
    return bar && bar->IsShown() && bar->colorparent && bar->colorparent->activeInHierarchy() ? bar : nullptr;
}

bool ScriptPlay::StepSelect(float elapsed) {
    const ScriptCommand& c = *active_.command;
    const int number = int(c.numbers[0]);
    GameManager* game = GameManager::InstanceNotAutoCreate();
    Panle_Game* bar = ShownBar();
    if (!bar || !game) return false;
    const std::vector<int> shown = bar->BarNumbers();
    const bool onBar = std::find(shown.begin(), shown.end(), number) != shown.end();
    // A missing number counts as an error only once the level is laid out; before that the bar may
    // still be filling, so the command waits.
    if (!onBar && game->FlashSceneing) {
        // paint-all also names the colours already finished; they have no button left.
        if (!Expanded(c)) Fail(fmt::format("colour {} is not on the colour bar", number));
        return false;
    }
    // colorBlocks is indexed by the colour number itself, not by its place among the shown ones,
    // and only after BarNumbers has listed that number.
    engine::Node* button = onBar ? bar->colorBlocks[size_t(number)]->node() : nullptr;
    auto* press = button ? button->GetComponent<engine::ui::Button>() : nullptr;
    // A button takes the press once it has slid in, no tool runs and the last tap's debounce is over.
    // The bar's own automatic selection goes first, so that it cannot undo this one.
    if (press && press->interactable() && game->IsUseprop() && !BaseWindow::touchQuick &&
        !bar->SelectionPending()) {
        bar->PressColor(button);
        return false;
    }
    if (elapsed > kLayoutTimeout) {
        Fail(fmt::format("the colour bar's button {} could not be pressed", number));
        return false;
    }
    return true;
}

// Spreads a gesture over frames, with press, movement and release each on a frame of its own. The
// final call, which returns false, sends no input.
bool ScriptPlay::StepPointer() {
    const ScriptCommand& c = *active_.command;
    const int frame = active_.frame - 1;
    const Vec2 screen = ScreenSize();
    switch (c.kind) {
    case Kind::Tap:
    case Kind::Click:
    case Kind::Place:
    case Kind::Tool: {
        // The target is found once: looking again would scroll other views under the held press.
        Vec2& at = active_.at;
        const std::string& target = c.kind == Kind::Click ? c.text : active_.target;
        if (frame == 0) {
            // A button pressed within the last button tap's debounce ignores the press: a named
            // press waits it out, so that it is never lost.
            if (c.kind != Kind::Tap && BaseWindow::touchQuick) {
                // Makes the next call frame 0 again, so the target is looked up and pressed only
                // after the debounce.
                active_.frame = 0;
                return true;
            }
            if (c.kind == Kind::Tap) {
                at = ToScreen(c.numbers[0], c.numbers[1]);
            } else if (!ClickTarget(target, &at)) {
                Fail(fmt::format("no shown UI node named \"{}\"", ScriptExcerpt(target)));
                return false;
            }
            desktop_.MouseMove(at);
            desktop_.MouseDown(0, at, false, screen);
            return true;
        }
        if (frame == 1) {
            desktop_.MouseUp(0, at);
            return true;
        }
        return false;
    }
    case Kind::Drag: {
        const Vec2 from = ToScreen(c.numbers[0], c.numbers[1]);
        const Vec2 to = ToScreen(c.numbers[2], c.numbers[3]);
        // For 0.5 s n is 30: press on frame 0, moves on frames 1 to 30, the last exactly at the
        // end point, release on frame 31, done on frame 32.
        const int n = FramesFor(c.numbers[4]);
        if (frame == 0) {
            desktop_.MouseMove(from);
            desktop_.MouseDown(0, from, false, screen);
        } else if (frame <= n) {
            desktop_.MouseMove(Vec2::Lerp(from, to, float(frame) / float(n)));
        } else if (frame == n + 1) {
            desktop_.MouseUp(0, to);
        } else {
            return false;
        }
        return true;
    }
    case Kind::Pinch: {
        const Vec2 centre = ToScreen(c.numbers[0], c.numbers[1]);
        const int n = FramesFor(c.numbers[4]);
        // Puts the two fingers level with each other, half the distance to either side of the
        // centre. From 100 to 200 pixels over 30 frames, frame 15 has them 150 apart, so 75 to
        // each side.
        auto fingers = [&](float distance, engine::TouchEvent event) {
            input_->OnTouch(0, event, centre - Vec2(distance * 0.5f, 0));
            input_->OnTouch(1, event, centre + Vec2(distance * 0.5f, 0));
        };
        if (frame == 0) {
            fingers(c.numbers[2], engine::TouchEvent::Down);
        } else if (frame <= n) {
            fingers(c.numbers[2] + (c.numbers[3] - c.numbers[2]) * float(frame) / float(n),
                    engine::TouchEvent::Move);
        } else if (frame == n + 1) {
            fingers(c.numbers[3], engine::TouchEvent::Up);
        } else {
            return false;
        }
        return true;
    }
    case Kind::Wheel: {
        // One notch per frame, with the sign giving the direction: -2 sends -1 on two frames. A
        // value that rounds to 0 ends at once, without even moving the mouse.
        const int steps = int(std::lround(c.numbers[2]));
        if (frame >= std::abs(steps)) return false;
        desktop_.MouseMove(ToScreen(c.numbers[0], c.numbers[1]));
        desktop_.Wheel({0, steps > 0 ? 1.0f : -1.0f});
        return true;
    }
    case Kind::Key: {
        // The window's own keys go where the real key goes: to the window, never to the game.
        const engine::KeyCode key = *KeyNamed(c.text);
        // Down on frame 0 and up on frame 1. The window's hook is offered both, and whatever it
        // accepts is kept from the game's input.
        if (frame <= 1 && !(hooks_.windowKey && hooks_.windowKey(key, frame == 0)))
            desktop_.Key(key, frame == 0);
        return frame <= 1;
    }
    default:
        return false;
    }
}

// Checks the name against the cards on show before any press, so a wrong name fails with the list
// of valid ones. The press itself is then StepPointer's, aimed at the node of that name.
bool ScriptPlay::BeginPlace(const ScriptCommand& c) {
    std::optional<std::string> name = hooks_.resolveModel ? hooks_.resolveModel(c.text) : c.text;
    UIManager* manager = UIManager::InstanceNotAutoCreate();
    Panel_CreateScenery* window = manager ? manager->FindWindow<Panel_CreateScenery>() : nullptr;
    if (!window || !window->IsShown()) {
        Fail("the scenery window is not shown (until window Panel_CreateScenery first)");
        return false;
    }
    const std::vector<std::string> cards = window->Cards();
    if (!name || std::find(cards.begin(), cards.end(), *name) == cards.end()) {
        Fail(fmt::format("the scenery window has no card \"{}\" (it shows {})", ScriptExcerpt(c.text),
                         fmt::join(cards, ", ")));
        return false;
    }
    active_.target = *name;
    return Step();
}

// Paints by tapping cells one at a time: a press on one frame, the release on the next, then a
// check that the cell was painted, followed in that same frame by the next press. With no tool at
// work, three cells are pressed on frames 0, 2 and 4, and the command ends on frame 6.
bool ScriptPlay::StepPaint() {
    GameManager* game = GameManager::InstanceNotAutoCreate();
    const ScriptCommand& c = *active_.command;
    const int frame = active_.frame - 1;
    if (!game || !game->cameraMove || !game->cameraMove->MainCamera) {
        Fail("the colouring game is not running");
        return false;
    }
    if (frame == 0) {
        if (!game->FlashSceneing) {
            // Not laid out yet: wait, keeping this the command's first frame.
            if (run_.time().time - active_.startTime > kLayoutTimeout) {
                Fail("the level's layout did not finish");
                return false;
            }
            active_.frame = 0;
            return true;
        }
        // The list is made once, on the first frame after the layout. It holds the unpainted cells
        // of this number in SceneBoxs order up to the count asked for: a count of 2 with five left
        // takes the first two, and paint-all's 1e9 takes them all.
        const std::string number = std::to_string(int(c.numbers[0]));
        const auto limit = size_t(std::min(c.numbers[1], 1e9f));
        for (SceneBox* box : game->SceneBoxs)
            if (box->IsColouring != 1 && box->number == number && active_.cells.size() < limit)
                active_.cells.push_back(box);
    }
    // Comes before any other check, so that a press is released on the following frame whatever
    // became of the cell.
    if (active_.down) {
        desktop_.MouseUp(0, input_->mousePosition());
        active_.down = false;
        return true;
    }
    // The last tap painted its cell, or the paint stops there: another tap would only meet what
    // stopped this one (a popup's buttons, a refused step).
    if (SceneBox* pressed = active_.pressed) {
        // A bomb or a bucket set off by the tap paints over the next frames.
        if (!game->IsUseprop() && run_.time().time - active_.pressedAt < kLayoutTimeout) return true;
        if (pressed->IsColouring != 1) return EndPaint(WhyNotPainted());
        active_.pressed = nullptr;
    }
    // Cells painted in the meantime, for instance by a bomb, are passed over without a tap. An
    // empty list, or one used up, ends the command with no message.
    while (active_.next < active_.cells.size() && active_.cells[active_.next]->IsColouring == 1)
        ++active_.next;
    if (active_.next >= active_.cells.size()) return EndPaint("");
    SceneBox* box = active_.cells[active_.next++];
    engine::Camera* camera = game->cameraMove->MainCamera;
    // Bring the cell onto the view axis, zoomed in as the magnifier does.
    const Vec3 cell = game->CellPosition(*box);
    engine::Node* cameraNode = camera->node();
    const Vec3 eye = cameraNode->position();
    // Moves the camera sideways only, keeping its distance along the view direction. With the eye
    // at (0, 0, -10) looking along (0, 0, 1) and a cell at (3, 2, 0), the depth is 10 and the new
    // eye is (3, 2, -10).
    const float depth = Vec3::Dot(cell - eye, cameraNode->forward());
    cameraNode->SetPosition(cell - cameraNode->forward() * depth);
    // Zooms in but never out: a view already at size 5 is left as it is.
    if (camera->orthographicSize > kMagnifierSize) {
        camera->orthographicSize = kMagnifierSize;
        game->ShowCurrentColorforSelect();
    }
    // Projected after the move and the zoom, since both change where the cell lies on the screen.
    const Vec3 projected = camera->WorldToScreenPoint(cell);
    const Vec2 at{projected.x, projected.y};
    // A player does not tap through a popup or a guide: the tap would press what lies on it.
    engine::ui::UiSystem& ui = engine::ui::UiSystem::Of(run_);
    ui.Layout();
    if (engine::Node* over = ui.Raycast(at).node) {
        const bool spent = game->ABStep && game->stepnum <= 0;
        return EndPaint(fmt::format("{}{} covers the cell", spent ? "the paint steps ran out, and " : "",
                                    UiNodeLabel(over)));
    }
    desktop_.MouseMove(at);
    desktop_.MouseDown(0, at, false, ScreenSize());
    // Remembered so that a later frame can check this cell; pressedAt starts the limit on waiting
    // for a tool.
    active_.pressed = box;
    active_.pressedAt = run_.time().time;
    active_.down = true;
    return true;
}

// Gives false on every path, so StepPaint can return its result directly. An empty reason is a
// normal end. Otherwise the shortfall is noted and the script goes on with its exit code
// unchanged.
bool ScriptPlay::EndPaint(const std::string& reason) {
    if (reason.empty()) return false;
    const ScriptCommand& c = *active_.command;
    if (Expanded(c)) {
        int left = 0;
        if (GameManager* game = GameManager::InstanceNotAutoCreate())
            left = int(std::count_if(game->SceneBoxs.begin(), game->SceneBoxs.end(),
                                     [](const SceneBox* box) { return box->IsColouring != 1; }));
        // With 40 cells unpainted at the start and 15 now, this reports 25 of the 40.
        Note(fmt::format("paint-all painted {} of the {} cells left and stopped: {}", paintAllLeft_ - left,
                         paintAllLeft_, reason));
        // Skips the remaining commands by index instead of clearing the vector, because c still
        // refers to one of its elements. OnInput clears it when it looks for the next command.
        expandedNext_ = expanded_.size(); // the rest of paint-all would stop the same way
        return false;
    }
    const auto painted = std::count_if(active_.cells.begin(), active_.cells.end(),
                                       [](const SceneBox* box) { return box->IsColouring == 1; });
    Note(fmt::format("paint {} painted {} of the {} cells asked for and stopped: {}", int(c.numbers[0]),
                     painted, active_.cells.size(), reason));
    return false;
}

// The first cause that fits is given, so used-up steps are named even when a popup covers the
// screen as well.
std::string ScriptPlay::WhyNotPainted() const {
    GameManager* game = GameManager::InstanceNotAutoCreate();
    if (!game) return "the colouring game is not running";
    if (game->ABStep && game->stepnum <= 0) return "the paint steps ran out";
    if (std::vector<std::string> popups = ShownPopups(); !popups.empty())
        return fmt::format("{} covers the screen", fmt::join(popups, ", "));
    const std::string number = std::to_string(int(active_.command->numbers[0]));
    if (game->CurrentNumber != number)
        return fmt::format("colour {} is not selected ({} is)", number, game->CurrentNumber);
    if (!game->FlashSceneing) return "the level is being laid out";
    return "the tap did not count";
}

// Tells by address whether a command came from paint-all, since a scripted paint can have the same
// contents. Pass the element itself: a copy would never match.
bool ScriptPlay::Expanded(const ScriptCommand& c) const {
    return !expanded_.empty() && &c >= expanded_.data() && &c < expanded_.data() + expanded_.size();
}

// Must come before Fail or Finish if the message is to carry the command's line, as they clear
// active_ and the line would read 0.
void ScriptPlay::Note(const std::string& message) const {
    const int line = active_.command ? active_.command->line : 0;
    std::cerr << fmt::format("{}:{}: {}", script_.file, line, message) << std::endl;
}

// Without a target it only waits for the start-up to open the model. With one it opens the card
// from the menu, or first goes back there from the colouring screen over as many frames as that
// takes. One time limit, counted from the command's start, covers the whole way.
bool ScriptPlay::StepPlay() {
    GameManager* game = GameManager::InstanceNotAutoCreate();
    if (!game) return false;
    if (active_.target.empty()) return !game->StartupOver();
    UIManager* manager = UIManager::InstanceNotAutoCreate();
    Panle_Menu* menu = manager ? manager->FindWindow<Panle_Menu>() : nullptr;
    Panle_Game* colouring = manager ? manager->FindWindow<Panle_Game>() : nullptr;
    const bool waited = run_.time().time - active_.startTime > kLayoutTimeout;
    if (menu && menu->IsShown()) {
        // The menu takes one card at a time: wait while the last one's model still loads.
        if (game->Loading) {
            menu->OpenModel(active_.target);
            if (game->Loading) Fail(fmt::format("the menu cannot open \"{}\"", active_.target));
            return false;
        }
    } else if (colouring && colouring->IsShown() && game->curentGameScene == GameScene::ColouringScene) {
        // Another model is open: back to the menu first, as a player goes, which stores it. A
        // press within the last tap's debounce is lost, so it is pressed again until it takes.
        if (engine::Node* back = colouring->FindNode("Btn_Return"))
            if (auto* button = back->GetComponent<engine::ui::Button>(); button && !BaseWindow::touchQuick)
                button->Click();
        // Lets the frames between the two screens pass, when neither is shown; without it the next
        // branch would fail the command there.
        active_.leaving = true;
    } else if (!active_.leaving) {
        std::vector<std::string> shown;
        if (manager)
            for (BaseWindow* window : manager->m_ShownWindowsDic.Windows())
                shown.push_back(window->windowName());
        Fail(fmt::format("play opens a model from the menu or the colouring screen (shown now: {})",
                         fmt::join(shown, ", ")));
        return false;
    }
    if (waited) {
        Fail("the menu did not take the model");
        return false;
    }
    return true;
}

bool ScriptPlay::BeginTool(GameManager& game, const ScriptCommand& c) {
    UIManager* manager = UIManager::InstanceNotAutoCreate();
    Panle_Game* window = manager ? manager->FindWindow<Panle_Game>() : nullptr;
    if (!window || !window->IsShown()) {
        Fail(fmt::format("the in-game window is not shown, so there is no {} button", c.text));
        return false;
    }
    // The bucket and magnifier buttons take no press while a tool is at work or the level is
    // still being laid out; say so rather than tap a button that ignores it.
    if (c.text != "bomb" && !(game.IsUseprop() && game.FlashSceneing)) {
        Note(fmt::format("the {} button does not take a press now (a tool is at work or the level is still "
                         "being laid out)",
                         c.text));
        return false;
    }
    active_.target = c.text == "bucket" ? "Btn_Paintbucket" : c.text == "bomb" ? "Btn_Boom" : "Btn_Magnifier";
    return Step();
}

// The limit is tested on the sum of all moves so far, before anything changes: +86400 followed by
// -3600 leaves a total of 82800. The shift has to change between the two Pause calls, or the
// resume would see no time away.
void ScriptPlay::MoveClock(double seconds) {
    if (std::abs(clockShift_ + seconds) > kClockReach) {
        Fail(fmt::format("the clock would be {} seconds away from now, more than the {} a script may move it",
                         clockShift_ + seconds, kClockReach));
        return;
    }
    clockShift_ += seconds;
    // The app goes to the background, the clock moves, the app comes back: the pause saves the
    // step record and the resume counts the time away, as on a phone.
    run_.Pause(true);
    if (!clock_) {
        // The engine takes ownership of the clock, and clock_ is a plain pointer kept to shift it
        // again. It is installed once, on the first move.
        auto clock = std::make_unique<ShiftedClock>();
        clock_ = clock.get();
        run_.SetClock(std::move(clock));
    }
    clock_->shift +=
        std::chrono::duration_cast<engine::WallTime::duration>(std::chrono::duration<double>(seconds));
    run_.Pause(false);
}

// The window conditions are answered without a game, while the others are false until there is
// one. An unknown word is false as well, so its until runs into the timeout.
bool ScriptPlay::Condition(const ScriptCommand& c) const {
    GameManager* game = GameManager::InstanceNotAutoCreate();
    if (c.text == "window") return GameWindows::IsShown(c.condition);
    if (c.text == "hidden") return !GameWindows::IsShown(c.condition);
    if (c.text == "layout") return game && game->FlashSceneing;
    // Holds at the given count or above, so a bomb that paints several cells in one go cannot step
    // over it.
    if (c.text == "painted") return game && game->CurrentCount >= std::atoi(c.condition.c_str());
    if (!game) return false;
    if (c.text == "scene") {
        // Indexed by the enum's value, so the names must keep the order and number of GameScene's
        // enumerators; the list for the state below follows the same rule.
        static const char* names[] = {"MainUIScene", "ColouringScene", "CreatScene"};
        return c.condition == names[int(game->curentGameScene)];
    }
    if (c.text == "state") {
        static const char* names[] = {"UIState", "GamingState", "GamOverState", "NUll"};
        return c.condition == names[int(game->curentState)];
    }
    return false;
}

void ScriptPlay::AfterFrame() {
    if (pendingShot_.empty()) return;
    // The move leaves the string's contents unspecified, hence the explicit clear. The empty name
    // is what lets Step end the screenshot command on the next frame.
    const std::string file = std::move(pendingShot_);
    pendingShot_.clear();
    // The hook is called without a test because Begin sets pendingShot_ only when there is one.
    if (!hooks_.screenshot(file)) {
        std::cerr << fmt::format("{}:{}: could not save the screenshot {}", script_.file, pendingShotLine_,
                                 file)
                  << std::endl;
        exitCode_ = 2;
        Finish();
    }
}
