// CommandLine: the options of the desktop program and their parser.
//
// Parsing never exits or prints: it returns the options or one clear error text, so that main()
// decides what to print and the parser can be tested. Values are checked here (a window size of
// "WxH" with positive numbers, a frame count above zero); whether a file or model exists is
// checked later, where it is used (an unknown model name by ModelCatalog).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CommandLine {
    bool help = false;
    bool version = false;
    std::string dataDir;   // preferences folder; empty: the per-user folder
    std::string resources; // resources root; empty: next to the program
    int windowWidth = 540; // portrait by default, like the phone the game is made for
    int windowHeight = 960;
    bool fullscreen = false;
    bool headless = false;    // no window, no GL: the null renderer
    int frames = 0;           // 0: run until closed
    std::string screenshot;   // PNG written after the last frame
    std::string lang;         // overrides the device language
    std::string view;         // model name or key for the content preview
    std::string play;         // model name or key to open for colouring
    std::string script;       // a scripted session to play
    bool list = false;        // print the models and exit
    std::string exportModel;  // model name or key whose finished picture is exported, and the
    std::string exportFile;   // GIF it goes to (the poster beside it)
    std::string importFile;   // a voxel-editor file or picture to add to the player's models
    std::string importName;   // the imported model's name; empty: from the file's name
    int pictureSide = 0;      // an imported picture's cells on its longer side; 0: the maker's own
    std::string remove;       // the key of an imported model to remove
    bool noRewards = false;   // rewarded videos are never offered
    bool noAnalytics = false; // no events are sent

    // Runs that step exactly 1/60 s per frame, whatever the clock says: timed and scripted runs.
    bool fixedStep() const { return frames > 0 || !script.empty(); }

    // Parses argv[1..]; on failure returns nullopt and sets *error.
    static std::optional<CommandLine> Parse(const std::vector<std::string_view>& args, std::string* error);
    static std::string Usage();
};
