// XvfbDisplay: a private X server for tests that need a real window, started and stopped by the
// test itself so that it runs the same on a desktop, a headless server and CI.
//
// Start() finds Xvfb on PATH, lets it pick a free display number (-displayfd, so parallel tests
// never race for one), points DISPLAY at it and asks Mesa for its software renderer. A machine
// without Xvfb gets false and a reason, for GTEST_SKIP.
#pragma once

#include <string>
#include <sys/types.h>

namespace tessera::testing {

class XvfbDisplay {
public:
    XvfbDisplay() = default;
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool Start(std::string* whyNot, const std::string& screen = "1080x1920x24");
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace tessera::testing
