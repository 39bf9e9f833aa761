// tessera in a page: the same program as the desktop's, its arguments made by the page
// (web/index.html) from the address. The browser owns the frame loop (app/BrowserLoop.h), so
// Run() returns while the game goes on, and the program lives as long as the page.
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"
#include "app/Program.h"

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    std::string error;
    std::optional<CommandLine> options = CommandLine::Parse(args, &error);
    if (!options) {
        std::fprintf(stderr, "tessera: %s\n", error.c_str());
        return 2;
    }
    static Program* program = new Program(*options);
    return program->Run();
}
