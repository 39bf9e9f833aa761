// The finish window's Share: offered for a finished model only, the files written off the main
// thread into the pictures folder's "Tessera/" with a toast naming them, and the folder opened.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <thread>

#include "WindowsFixture.h"
#include "engine/ui/Text.h"
#include "savedata/DateManager.h"
#include "windows/Panel_GameFinish.h"
#include "windows/ShareModel.h"

namespace windowstest {
namespace {

constexpr const char* kLamp = "路灯"; // a shipped model of the scenery "Dream Town"

class ShareWindowTest : public WindowsTest {
protected:
    // The progress goes into the save before the window is shown, so the window opens on it: 0.5
    // is an unfinished model, 1 a finished one. The share folder is moved into the test's own data
    // folder before a press can write anything.
    Panel_GameFinish* Open(float progress) {
        Start();
        game->CurrentName = kLamp;
        DateManager::Instance()->userDate.pros[kLamp] = progress;
        DateManager::Instance()->SaveUserDate();
        auto* w = Show<Panel_GameFinish>("Dream Town");
        w->shareFolder = data / "Pictures" / "Tessera";
        return w;
    }
    // Frames until the worker's answer arrived (real time: the export is real work).
    bool WaitForShare(Panel_GameFinish* w) {
        // A steady-clock deadline makes a stuck worker fail the test after thirty seconds instead
        // of hanging it; callers assert the result.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (w->sharing() && std::chrono::steady_clock::now() < until) {
            Frames(1);
            // Frames run faster than real time, so the short sleep gives the worker thread time to
            // get on.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return !w->sharing();
    }
    // The path must name an existing node, because Find's result is used unchecked; a node without
    // a Text gives an empty string.
    std::string Shown(Panel_GameFinish* w, std::string_view path) {
        auto* text = w->node()->Find(path)->GetComponent<engine::ui::Text>();
        return text ? text->text() : std::string();
    }
};

TEST_F(ShareWindowTest, AnUnfinishedModelOffersNoShare) {
    Panel_GameFinish* w = Open(0.5f);
    EXPECT_TRUE(Active(w, "btn_next"));
    EXPECT_FALSE(Active(w, "btn_share"));
    EXPECT_FALSE(Active(w, "btn_openfolder"));
}

TEST_F(ShareWindowTest, ShareWritesTheGifAndPosterAndToastsThePathThenTheFolderOpens) {
    Panel_GameFinish* w = Open(1);
    ASSERT_TRUE(Active(w, "btn_share"));
    ASSERT_TRUE(Active(w, "btn_openfolder"));
    Press(w, "btn_share");
    ASSERT_TRUE(WaitForShare(w));
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(w->shareFolder))
        files.push_back(e.path());
    // Directory order is unspecified. Once sorted, two names that differ just in the extension put
    // .gif before .png, which the indices below rely on.
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].extension(), ".gif");
    EXPECT_EQ(files[1].extension(), ".png");
    // rfind with position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(files[0].filename().string().rfind(std::string(kLamp) + " ", 0), 0u) << files[0];
    EXPECT_TRUE(Active(w, "ShareToast"));
    EXPECT_EQ(Shown(w, "ShareToast/Path"), files[0].string());
    EXPECT_EQ(w->node()->Find("ShareToast/Text")->GetComponent<LocalizationText>()->keyString(),
              Panel_GameFinish::kSharedKey);
    Seconds(Panel_GameFinish::kShareToastSeconds + 0.5f);
    EXPECT_FALSE(Active(w, "ShareToast"));

    Press(w, "btn_openfolder");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], engine::FolderUrl(w->shareFolder));
    EXPECT_TRUE(w->IsShown()) << "the window stays";
}

TEST_F(ShareWindowTest, AFolderThatCannotBeMadeIsToldAndLeavesNothing) {
    Panel_GameFinish* w = Open(1);
    // A regular file takes the parent's name, so no directory can be created beneath it.
    std::ofstream(data / "blocked") << "not a folder";
    w->shareFolder = data / "blocked" / "Tessera";
    Press(w, "btn_share");
    ASSERT_TRUE(WaitForShare(w));
    EXPECT_TRUE(Active(w, "ShareToast"));
    EXPECT_EQ(w->node()->Find("ShareToast/Text")->GetComponent<LocalizationText>()->keyString(),
              Panel_GameFinish::kNotSharedKey);
    EXPECT_NE(Shown(w, "ShareToast/Path").find("cannot make the folder"), std::string::npos);
}

TEST(ShareModelName, NamesByModelAndLocalTimeWithoutFolderCharacters) {
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so 127 and 0 mean January 2027; -1 lets mktime
    // work out daylight saving.
    t.tm_year = 127, t.tm_mon = 0, t.tm_mday = 2, t.tm_hour = 20, t.tm_min = 37, t.tm_sec = 5,
    t.tm_isdst = -1;
    // mktime reads the fields as local time, so the expected names hold in whatever zone the test
    // runs.
    const auto when = std::chrono::system_clock::from_time_t(std::mktime(&t));
    EXPECT_EQ(ShareModel::FileName("风车", when), "风车 2027-01-02 20-37-05.gif");
    EXPECT_EQ(ShareModel::FileName("a/b:c", when), "a_b_c 2027-01-02 20-37-05.gif");
    // A name made of dots gets a leading underscore, so it cannot stand for the parent folder.
    EXPECT_EQ(ShareModel::FileName("..", when), "_.. 2027-01-02 20-37-05.gif");
}

} // namespace
} // namespace windowstest
