// A headless run with the shipped resources, a preferences store and events.jsonl in a temp data
// folder, and helpers to read the events back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/LocalizationText.h"
#include "engine/core/Engine.h"
#include "engine/host/Host.h"
#include "engine/ui/UiComponents.h"
#include "services/DesktopServices.h"

namespace servicestest {

namespace fs = std::filesystem;

// Base for the gateway tests. A test calls one of the Start methods, triggers events, then reads
// them back from the file with Events or EventNames.
class GatewayTest : public ::testing::Test {
protected:
    fs::path dir;
    // Owns the run. A reference returned by Start is valid only until the next Start or TearDown.
    std::unique_ptr<engine::HeadlessHost> host;
    // Time step handed to the host for each frame, so Frames(3) advances the run by 0.3.
    static constexpr float kFrame = 0.1f;

    void SetUp() override {
        static int serial = 0;
        dir = fs::temp_directory_path() /
              ("tessera-services-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        fs::create_directories(dir);
        engine::ui::RegisterUiComponents();
        RegisterLocalizationText();
    }
    void TearDown() override {
        // The host goes before its folder, so whatever it still does while closing finds the
        // folder in place.
        host.reset();
        fs::remove_all(dir);
    }

    engine::Engine& Start(DesktopServicesOptions options) {
        // Destroys the old host first; assignment alone would build the new one while the old was
        // still alive on the same folder.
        host.reset();
        host = std::make_unique<engine::HeadlessHost>(
            engine::HostOptions{.resources = TESSERA_RESOURCES_DIR, .dataDir = dir}, kFrame);
        InstallDesktopServices(host->run(), options);
        return host->run();
    }
    engine::Engine& StartWithCard() { return Start({.rewards = true, .analytics = true, .dataDir = dir}); }
    engine::Engine& StartPlain() { return Start({.rewards = false, .analytics = true, .dataDir = dir}); }

    void Frames(int n) { host->RunFrames(n); }

    // Reads the file afresh at each call. No file gives an empty list, which is how a test sees
    // that nothing was sent.
    std::vector<nlohmann::json> Events() const {
        std::vector<nlohmann::json> lines;
        std::ifstream in(dir / "events.jsonl");
        std::string line;
        while (std::getline(in, line))
            lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const auto& e : Events())
            names.push_back(e["event"]);
        return names;
    }
};

} // namespace servicestest
