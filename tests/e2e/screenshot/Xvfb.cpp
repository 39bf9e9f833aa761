#include "tests/e2e/screenshot/Xvfb.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessera::testing {
namespace {

std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return {};
}

} // namespace

bool XvfbDisplay::Start(std::string* whyNot, const std::string& screen) {
    std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty()) {
        *whyNot = "Xvfb is not installed (scripts/setup installs it)";
        return false;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        *whyNot = "pipe failed";
        return false;
    }
    std::string fd = std::to_string(fds[1]);
    const char* argv[] = {xvfb.c_str(),   "-displayfd", fd.c_str(), "-screen",  "0",
                          screen.c_str(), "-nolisten",  "tcp",      "-noreset", nullptr};
    pid_ = fork();
    if (pid_ == 0) {
        // The server goes with the test, even when the test dies without its destructor.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, 2);
        execv(argv[0], const_cast<char**>(argv));
        _exit(127);
    }
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        *whyNot = "Xvfb could not be started";
        return false;
    }
    // Xvfb writes the display number and a newline once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 15000) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        *whyNot = "Xvfb did not report a display";
        return false;
    }
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    return true;
}

XvfbDisplay::~XvfbDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
}

} // namespace tessera::testing

// Under LeakSanitizer, the system's graphics stack (D-Bus, and Mesa's driver, which is unloaded
// before the report and so shows as an unknown module) leaks a few C blocks at exit that are not
// ours. Our code allocates with new, so setting aside C realloc and calloc keeps our leaks seen.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:__interceptor_realloc\nleak:__interceptor_calloc\n";
}
