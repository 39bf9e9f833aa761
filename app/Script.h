// Script: the text of a scripted play (tessera --script FILE), read into commands.
//
// One command per line; "#" starts a comment; words are separated by spaces. Coordinates are
// window pixels with the origin at the top-left, as in a screenshot. Reading checks every line
// (the command is known, its arguments are there and are numbers in their range where numbers
// belong), so a script with a typo fails before it starts, naming its line. Only a regular file is
// read, line by line, with a bounded line length and size: a device, a FIFO or a file that is not
// a script is refused with a line rather than read for ever.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ScriptCommand {
    enum class Kind {
        Wait,     // seconds
        Frames,   // count
        Until,    // condition words, timeout seconds
        Play,     // model name
        Tap,      // x y
        Drag,     // x1 y1 x2 y2 seconds
        Pinch,    // x y from to seconds
        Wheel,    // x y steps
        Key,      // key name
        Click,    // node name
        Place,    // model name: press its card in the scenery window
        Select,   // number
        Paint,    // number, count
        PaintAll, //
        Tool,     // bucket, magnifier or bomb
        Clock,    // seconds to move the wall clock by (text, signed)
        Screenshot,
        Export, // file: the open model's shared GIF (and poster beside it)
        Import, // a file for the player's models, opened once made
        State,
        Quit,
    };
    Kind kind = Kind::State;
    int line = 0;
    std::vector<float> numbers;
    std::string text;      // name, file, key, tool, condition kind
    std::string condition; // until: the condition's argument
};

// The seconds of a "clock" command ("+86400", "-3600", "90"); nullopt when it is not a number.
std::optional<double> ClockSeconds(std::string_view text);
// The furthest a script may move the wall clock, in seconds either way (a hundred years), for one
// command and for all of them together: beyond it the clock's time would wrap.
inline constexpr double kClockReach = 100.0 * 365 * 86400;

// A short, printable excerpt of a script's word for a message: a line of binary or a long name is
// not echoed whole.
std::string ScriptExcerpt(std::string_view text);

struct Script {
    static constexpr size_t kMaxLine = 4096;     // bytes in one line
    static constexpr size_t kMaxSize = 1u << 20; // bytes in the whole script

    std::string file;
    std::vector<ScriptCommand> commands;

    // Reads a script file; on failure returns nullopt and sets *error to "FILE:LINE: message" for
    // a bad line, or "FILE: message" for a file that cannot be read as a script.
    static std::optional<Script> Load(const std::string& file, std::string* error);

private:
    // Adds one line's command (none for an empty or comment line); false with *error on a bad line.
    bool AddLine(std::string_view line, int number, std::string* error);
};
