// A headless run on the built resources root with the scenery components registered and the
// shipped tables loaded, for the scenery content tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/ExcelDataMgr.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/host/Host.h"
#include "engine/res/Resources.h"
#include "hub/GameRespons.h"
#include "scenery/SceneryVoxels.h"

namespace scenery_testing {

class SceneryRun : public ::testing::Test {
protected:
    void SetUp() override {
        engine::HostOptions options;
        options.resources = TESSERA_RESOURCES_DIR;
        host = std::make_unique<engine::HeadlessHost>(options);
        run = &host->run();
        resources = run->Find<engine::Resources>();
        ASSERT_NE(resources, nullptr);
        RegisterSceneryComponents();
        auto config = resources->LoadBytes("Config");
        ASSERT_TRUE(config) << "the build makes the tables";
        ASSERT_EQ(ExcelDataMgr::Instance()->InitDataFromBytes(*config), table::HeaderResult::Valid);
    }
    void TearDown() override {
        host.reset();
        GameRespons::ClearAll();
    }

    // The models of a scenery's row, in order.
    static std::vector<std::string> Split(const std::string& list) {
        std::vector<std::string> out;
        size_t start = 0;
        while (start <= list.size()) {
            size_t comma = list.find(',', start);
            if (comma == std::string::npos) comma = list.size();
            if (comma > start) out.push_back(list.substr(start, comma - start));
            start = comma + 1;
        }
        return out;
    }

    // Whether an error line holds the text.
    bool ErrorWith(std::string_view text) const {
        for (const std::string& line : log.Texts(engine::LogLevel::Error))
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    engine::LogCapture log;
    std::unique_ptr<engine::HeadlessHost> host;
    engine::Engine* run = nullptr;
    engine::Resources* resources = nullptr;
};

} // namespace scenery_testing
