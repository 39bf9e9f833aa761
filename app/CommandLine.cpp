/*
 * Turns the argument list into a filled CommandLine in two stages. A loop takes one option per
 * turn, reads its value through small lambdas that share the loop index, checks it and stores it.
 * Once every argument is read, a second group of checks refuses options that clash or lack a
 * partner, so the order in which options are typed does not matter. The first problem ends the
 * parse with one message.
 */
#include "app/CommandLine.h"

#include <charconv>

#include <fmt/format.h>

#include "modelmaker/Picture.h"

namespace {

// Accepts a number only when it fills the whole text: from_chars stops at the first character it
// can't use, so for "12px" it ends before the p, ptr differs from end and the result is false.
// Empty text, a leading space, a plus sign and a value too big for int fail too. For "12px" *out
// has already become 12, so callers must not use it after a false.
bool ParseInt(std::string_view text, int* out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, *out);
    return ec == std::errc() && ptr == end;
}

// Splits at the first lower-case x: "540x960" has it at index 3, giving "540" and "960". "540x"
// fails on the empty second half, and "540x960x2" fails because "960x2" is not a whole number.
// Each side must lie in 1 to 16384.
bool ParseWindowSize(std::string_view text, int* w, int* h) {
    size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    return ParseInt(text.substr(0, x), w) && ParseInt(text.substr(x + 1), h) && *w > 0 && *h > 0 &&
           *w <= 16384 && *h <= 16384;
}

// Fewer cells than this would not make a picture worth colouring.
constexpr int kMinPictureSide = 16;

} // namespace

// error must point to a string, since failures write through it unchecked; a successful parse
// leaves it untouched. When an option is repeated, the later value replaces the earlier one.
std::optional<CommandLine> CommandLine::Parse(const std::vector<std::string_view>& args, std::string* error) {
    CommandLine cl;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::string_view value;
        // "--name=value" and "--name value" are both accepted.
        if (size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            // The split is at the first equals sign, so "--name=a=b" keeps "a=b" as its value. The
            // value is cut out before arg is shortened, because afterwards arg no longer reaches
            // it.
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        // Comparing lengths tells "--lang=" (an empty inline value) from "--lang" (none), which
        // value.empty() could not. It must be worked out before takeValue moves i, as args[i] is
        // then no longer the option.
        bool inlineValue = args[i].size() != arg.size();
        // Gives the option's value from whichever form was used. The separate form moves i onto
        // the value, so the loop's own step then goes past it and it is not read as an option.
        auto takeValue = [&](std::string_view* out) {
            if (inlineValue) {
                *out = value;
                return true;
            }
            if (i + 1 >= args.size()) {
                *error = fmt::format("{} needs a value", arg);
                return false;
            }
            *out = args[++i];
            return true;
        };
        // An empty string is refused because the string fields use empty for "not given":
        // accepted, it would slip past the combination checks after the loop.
        auto takeString = [&](std::string* out) {
            std::string_view v;
            if (!takeValue(&v)) return false;
            if (v.empty()) {
                *error = fmt::format("{} needs a value", arg);
                return false;
            }
            *out = std::string(v);
            return true;
        };
        // For options that are simply on or off: "--headless=1" is an error rather than a value
        // silently dropped.
        auto flag = [&](bool* out) {
            if (inlineValue) {
                *error = fmt::format("{} takes no value", arg);
                return false;
            }
            *out = true;
            return true;
        };

        bool ok = true;
        // Only arguments starting with two dashes are split at an equals sign, so "-h=1" stays
        // whole and ends up as an unknown option.
        if (arg == "--help" || arg == "-h") {
            ok = flag(&cl.help);
        } else if (arg == "--version") {
            ok = flag(&cl.version);
        } else if (arg == "--fullscreen") {
            ok = flag(&cl.fullscreen);
        } else if (arg == "--headless") {
            ok = flag(&cl.headless);
        } else if (arg == "--data-dir") {
            ok = takeString(&cl.dataDir);
        } else if (arg == "--resources") {
            ok = takeString(&cl.resources);
        } else if (arg == "--screenshot") {
            ok = takeString(&cl.screenshot);
        } else if (arg == "--lang") {
            ok = takeString(&cl.lang);
        } else if (arg == "--view") {
            ok = takeString(&cl.view);
        } else if (arg == "--play") {
            ok = takeString(&cl.play);
        } else if (arg == "--export") {
            // Two values: the model, then the file.
            ok = takeString(&cl.exportModel);
            // takeString has already moved i to the model, so the file is the argument after it.
            // For "--export=MODEL FILE" i would still be on the option itself, so the inline form
            // is refused. The bounds test comes before args[i + 1] is read.
            if (ok && (i + 1 >= args.size() || args[i + 1].empty() || inlineValue)) {
                *error = "--export needs a model and a file: --export MODEL FILE.gif";
                ok = false;
            }
            // Steps over the file as well, so that the loop does not take it for the next option.
            if (ok) cl.exportFile = std::string(args[++i]);
        } else if (arg == "--import") {
            ok = takeString(&cl.importFile);
        } else if (arg == "--name") {
            ok = takeString(&cl.importName);
        } else if (arg == "--remove") {
            ok = takeString(&cl.remove);
        } else if (arg == "--list") {
            ok = flag(&cl.list);
        } else if (arg == "--no-rewards") {
            ok = flag(&cl.noRewards);
        } else if (arg == "--no-analytics") {
            ok = flag(&cl.noAnalytics);
        } else if (arg == "--script") {
            ok = takeString(&cl.script);
        } else if (arg == "--window") {
            std::string_view v;
            ok = takeValue(&v);
            // takeValue lets an empty value through, unlike takeString; ParseWindowSize then
            // rejects it, with the message that shows the expected form.
            if (ok && !ParseWindowSize(v, &cl.windowWidth, &cl.windowHeight)) {
                *error = fmt::format("--window wants WIDTHxHEIGHT in pixels (like 540x960), not \"{}\"", v);
                ok = false;
            }
        } else if (arg == "--picture-side") {
            std::string_view v;
            ok = takeValue(&v);
            // With 0 below the minimum, a stored 0 can only mean that the option was not given,
            // which the check for --import below relies on.
            if (ok && (!ParseInt(v, &cl.pictureSide) || cl.pictureSide < kMinPictureSide ||
                       cl.pictureSide > kMaxPictureSide)) {
                *error = fmt::format("--picture-side wants a whole number from {} to {}, not \"{}\"",
                                     kMinPictureSide, kMaxPictureSide, v);
                ok = false;
            }
        } else if (arg == "--frames") {
            std::string_view v;
            ok = takeValue(&v);
            // Zero is refused here, so frames == 0 keeps meaning "no limit given" for the
            // --screenshot check and for fixedStep().
            if (ok && (!ParseInt(v, &cl.frames) || cl.frames <= 0)) {
                *error = fmt::format("--frames wants a whole number above 0, not \"{}\"", v);
                ok = false;
            }
        } else {
            *error = fmt::format("unknown option \"{}\" (see --help)", args[i]);
            ok = false;
        }
        // The partly filled options are dropped, so a number that failed its range check never
        // reaches the caller.
        if (!ok) return std::nullopt;
    }

    // A non-empty exportModel also means exportFile is filled, since the loop accepts the two only
    // together; testing one of them is enough.
    if (!cl.exportModel.empty() && (!cl.view.empty() || !cl.play.empty() || !cl.script.empty())) {
        *error = "--export runs alone: it cannot be combined with --view, --play or --script";
        return std::nullopt;
    }
    if (!cl.view.empty() && !cl.play.empty()) {
        *error = "--view and --play cannot be combined: one model is opened, either to preview or to colour";
        return std::nullopt;
    }
    // Any non-zero side was typed by the user, as the default is 0.
    if (cl.pictureSide != 0 && cl.importFile.empty()) {
        *error = "--picture-side sizes an imported picture: it needs --import FILE";
        return std::nullopt;
    }
    if (!cl.importName.empty() && cl.importFile.empty()) {
        *error = "--name names an imported model: it needs --import FILE";
        return std::nullopt;
    }
    // Comes before the --frames check: with --headless and --screenshot but no --frames, the user
    // hears first of the clash that adding --frames would not solve.
    if (cl.headless && !cl.screenshot.empty()) {
        *error = "--screenshot needs a window; it cannot be combined with --headless";
        return std::nullopt;
    }
    if (!cl.screenshot.empty() && cl.frames == 0) {
        *error = "--screenshot needs --frames N: the picture is the last of N frames";
        return std::nullopt;
    }
    if (cl.headless && cl.fullscreen) {
        *error = "--fullscreen cannot be combined with --headless";
        return std::nullopt;
    }
    return cl;
}

// The default window size and the limits for --picture-side are typed into this text, not taken
// from the fields and constants, so changing one of those means changing it here as well. A new
// option in Parse needs its own line here too.
std::string CommandLine::Usage() {
    return "Usage: tessera [options]\n"
           "Colour voxel models by number. Without options the game starts: the menu, or the model\n"
           "being coloured when it was last closed.\n"
           "\n"
           "  --help               show this text and exit\n"
           "  --version            show the version and exit\n"
           "  --list               list the models (name, key, scenery, cells) and exit\n"
           "  --import FILE        add a voxel-editor file (.vox) or a PNG/JPEG picture to My models,\n"
           "                       print its key, name, cells and numbers, and exit (--name NAME names it;\n"
           "                       --picture-side N: a picture's cells on its longer side, 16 to 256,\n"
           "                       128 unless given)\n"
           "  --remove KEY         remove an imported model and its progress, and exit\n"
           "  --play MODEL         start with the model MODEL (its name or key) open for colouring\n"
           "  --view MODEL         preview the model MODEL (its name or key)\n"
           "  --script FILE        play a scripted session\n"
           "  --export MODEL FILE  write a finished model's time-lapse GIF to FILE (and its poster\n"
           "                       beside it, .png) and exit; needs no window\n"
           "  --no-rewards         never offer rewarded videos\n"
           "  --no-analytics       send no analytics events\n"
           "  --data-dir DIR       keep saves and preferences in DIR instead of the per-user folder\n"
           "  --resources DIR      read the game's resources from DIR\n"
           "  --window WxH         window size in pixels (default 540x960)\n"
           "  --fullscreen         start in full screen\n"
           "  --headless           run without a window or graphics\n"
           "  --frames N           quit after N frames (each of 1/60 s)\n"
           "  --screenshot FILE    save the last of the --frames as a PNG image\n"
           "  --lang CODE          show the texts in the language CODE (like en, pt-BR or zh-Hant)\n"
           "\n"
           "Controls\n"
           "  everywhere           F11 or Alt+Enter: full screen on and off\n"
           "  main menu            left button: a card opens its model, a bottom tab or a category\n"
           "                       chip switches; drag or wheel: scroll, swipe pages; Escape: asks to quit\n"
           "  colouring            left button: tap or drag from a cell of the chosen number to paint\n"
           "                       (once zoomed in), drag anywhere else to pan;\n"
           "                       wheel: zoom about the pointer; touch screen: as on a phone;\n"
           "                       right-button drag: pinch about the window centre (with Shift: pan\n"
           "                       with two fingers); keys 1 to 9 and 0: the colour bar's first ten\n"
           "                       buttons; wheel over the colour bar: scroll it; Escape: back\n"
           "  model preview        drag: pan; wheel or pinch: zoom; Tab or Space: the 3D model and back\n"
           "                       (drag orbits it); G: grey cells; P: all painted; Escape: quit\n"
           "\n"
           "Saves and preferences are kept in $XDG_DATA_HOME/Tessera/tessera\n"
           "(~/.local/share/Tessera/tessera when XDG_DATA_HOME is not set); --data-dir with an\n"
           "empty folder starts afresh.\n";
}
