// Script: the text of a scripted play (tessera --script FILE), read into commands.
//
// One command per line; "#" starts a comment; words are separated by spaces. Coordinates are
// window pixels with the origin at the top-left, as in a screenshot. Reading checks every line
// (the command is known, its arguments are there and are numbers where numbers belong), so a
// script with a typo fails before it starts, naming its line.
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

struct Script {
    std::string file;
    std::vector<ScriptCommand> commands;

    // Reads a script's text; on failure returns nullopt and sets *error to "FILE:LINE: message".
    static std::optional<Script> Parse(std::string_view text, const std::string& file, std::string* error);
    static std::optional<Script> Load(const std::string& file, std::string* error);
};
