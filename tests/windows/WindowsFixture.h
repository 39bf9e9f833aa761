// A headless run of the colouring game on the shipped resources with the windows registered, a
// fresh data folder that survives restarts within a test, a recorder in place of the analytics
// sender, a replaced URL opener, and helpers that press a window's buttons by node name.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/LocalizationText.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/host/Host.h"
#include "engine/platform/OpenUrl.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiComponents.h"
#include "game/GameManager.h"
#include "hub/EventSender.h"
#include "services/DesktopServices.h"
#include "ui/UIManager.h"
#include "windows/GameWorld.h"
#include "windows/Windows.h"

namespace windowstest {

namespace fs = std::filesystem;

struct SentEvent {
    std::string name;
    AnalyticsParams params;
};

class Recorder : public EventSender {
public:
    std::vector<SentEvent> sent;
    void SendEvent(const std::string& name, const AnalyticsParams& params) override {
        sent.push_back({name, params});
    }
    std::vector<const SentEvent*> Named(std::string_view name) const {
        std::vector<const SentEvent*> out;
        for (const SentEvent& e : sent)
            if (e.name == name) out.push_back(&e);
        return out;
    }
};

class WindowsTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.05f;

    fs::path data;
    std::unique_ptr<engine::HeadlessHost> host;
    GameManager* game = nullptr;
    Recorder events;
    std::vector<std::string> opened; // every address the URL opener was handed
    bool openerWorks = true;

    void SetUp() override {
        engine::ui::RegisterUiComponents();
        RegisterLocalizationText();
        data = fs::temp_directory_path() / ("tessera-windows-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data);
        fs::create_directories(data);
        engine::SetUrlOpener([this](std::string_view url) {
            opened.emplace_back(url);
            return openerWorks;
        });
    }
    void TearDown() override {
        host.reset();
        engine::SetUrlOpener({});
        fs::remove_all(data);
    }

    // A new run on the same data folder; rewards: the reward card (a video always plays), else
    // the plain back-end that never has one.
    void Start(bool rewards = true) {
        host.reset();
        events.sent.clear();
        engine::HostOptions options;
        options.resources = TESSERA_RESOURCES_DIR;
        options.dataDir = data;
        host = std::make_unique<engine::HeadlessHost>(options, kFrame);
        InstallDesktopServices(host->run(), {.rewards = rewards, .analytics = false, .dataDir = data});
        RegisterColouringWindows();
        game = GameWorld::Start(host->run());
        game->Event_sDK = &events;
        // The start-up's 2 s: the tables and the saved data are read at its end.
        host->RunUntil([this] { return game->StartupOver(); }, 600);
    }
    engine::Engine& run() { return host->run(); }
    void Frames(int n) { host->RunFrames(n); }
    void Seconds(float s) { Frames(int(s / kFrame + 0.5f)); }

    UIManager& Manager() { return *UIManager::Instance(); }
    template <class W>
    W* Show(const std::string& name = {}) {
        W* w = Manager().ShowWindow<W>(UIWindowContextData(name));
        Frames(2);
        return w;
    }
    template <class W>
    W* Find() {
        return Manager().FindWindow<W>();
    }
    template <class W>
    bool Shown() {
        W* w = Find<W>();
        return w && w->IsShown();
    }
    // Presses the button at a path under the window as a tap would, then lets the debounce pass.
    void Press(BaseWindow* window, std::string_view path) {
        engine::Node* n = window->node()->Find(path);
        ASSERT_NE(n, nullptr) << path;
        auto* button = n->GetComponent<engine::ui::Button>();
        ASSERT_NE(button, nullptr) << path;
        button->Click();
        Frames(3);
    }
    static bool Active(BaseWindow* window, std::string_view path) {
        engine::Node* n = window->node()->Find(path);
        return n && n->activeInHierarchy();
    }
};

} // namespace windowstest
