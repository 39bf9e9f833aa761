// A run with a Resources service rooted in a fresh temp folder that each test fills itself.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/res/Resources.h"
#include "tests/engine/platform/TempDir.h"

namespace engine::testing {

class ResFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        run = std::make_unique<Engine>();
        res = &InstallResources(*run, dir.path());
    }
    void TearDown() override { run.reset(); }

    // Writes a file under the root; name is a file name relative to it, extension included.
    void Write(const std::string& name, const std::string& bytes) {
        auto file = dir.path() / std::filesystem::path(std::u8string(name.begin(), name.end()));
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    TempDir dir;
    std::unique_ptr<Engine> run;
    Resources* res = nullptr;
    LogCapture log;
};

} // namespace engine::testing
