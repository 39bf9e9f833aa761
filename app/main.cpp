// tessera: the desktop program. Parses the command line and hands over to Program.
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"
#include "app/Program.h"

int main(int argc, char** argv) {
    // Skips the program name. The views point into argv, which outlives them.
    std::vector<std::string_view> args(argv + 1, argv + argc);
    std::string error;
    std::optional<CommandLine> options = CommandLine::Parse(args, &error);
    if (!options) {
        std::fprintf(stderr, "tessera: %s\n", error.c_str());
        // A bad command line exits with 2 and writes to stderr; help and version are normal
        // results, so they go to stdout and exit with 0.
        return 2;
    }
    if (options->help) {
        std::fputs(CommandLine::Usage().c_str(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("tessera %s\n", TESSERA_VERSION);
        return 0;
    }
    return Program(*options).Run();
}
