// Screens a player must always be able to leave, played by scripts as a player would tap them:
// the first finish of a model without a scenery, and a model that fails to open from a
// scenery's card.
#include "tests/e2e/play/PlayFixture.h"

namespace {

using namespace play;

class DeadEndPlayTest : public ScriptedPlay {
protected:
    std::vector<nlohmann::json> Play(const std::string& script,
                                     const std::string& resources = TESSERA_RESOURCES_DIR) {
        Result r = Run({"--script", Write("script.txt", script).string()}, resources);
        err_ = r.err;
        EXPECT_EQ(r.status, 0) << r.out << err_;
        return r.states();
    }
    std::string err_;
};

// The birthday cake has no scenery: its finish window shows only Next, and the scenery guide,
// which has nothing to point at, must not cover it.
TEST_F(DeadEndPlayTest, TheFirstFinishOfAModelWithoutASceneryLeadsBackToTheMenu) {
    const std::vector<nlohmann::json> states =
        Play("play birthday_cake\nuntil layout\npaint-all\n"
             "until window Panel_Settlement 15\nwait 1\nclick get_ad\nwait 1.5\nclick giveup\n"
             "until window Panel_GameFinish 5\nwait 1\nstate\n"
             "click btn_next\nuntil scene MainUIScene 10\n"
             "until window Panle_Menu 5\nstate\n");
    ASSERT_EQ(states.size(), 2u) << err_;
    EXPECT_EQ(states[0]["windows"], nlohmann::json::array({"Panel_GameFinish", "Panel_Time"}));
    EXPECT_EQ(states[1]["scene"], "MainUIScene");
    EXPECT_FLOAT_EQ(states[1]["saved"].get<float>(), 1.0f);
    // The guide was never shown, so it is still to come with the first scenery model.
    const nlohmann::json user = nlohmann::json::parse(Store()["userdate"], nullptr, false);
    ASSERT_TRUE(user.is_object());
    EXPECT_EQ(user.value("SceneGuide", true), false);
}

// A level file that does not read behind an unfinished card: the player is back in the scenery
// with its tray, told why, and what they do there next touches nothing of the terrain that went.
TEST_F(DeadEndPlayTest, AModelThatFailsToOpenFromASceneryCardLeavesThePlayerInTheScenery) {
    const fs::path resources = dir_ / "resources";
    fs::copy(TESSERA_RESOURCES_DIR, resources, fs::copy_options::recursive);
    std::ofstream(resources / "2d_X" / "路灯.json") << "{not json";
    const std::vector<nlohmann::json> states =
        Play("until state UIState 10\nclick Scenes\nwait 1\nclick Dream Town\n"
             "until window Panel_CreateScenery 5\nwait 1\nplace street_lamp\n"
             "until hidden Panel_CreateScenery 5\nuntil window Panel_CreateScenery 10\nwait 1\nstate\n"
             "drag 300 900 700 900 0.3\nwait 0.2\ntap 540 1000\nwheel 540 900 2\n"
             "pinch 540 900 200 400 0.3\ndrag 700 900 300 700 0.3\nwait 1\nstate\n",
             resources.string());
    ASSERT_EQ(states.size(), 2u) << err_;
    for (const nlohmann::json& s : states) {
        EXPECT_EQ(s["scene"], "CreatScene");
        EXPECT_EQ(s["scenery"], "Dream Town");
        EXPECT_EQ(s["windows"], nlohmann::json::array({"Panel_CreateScenery", "Panel_Time"}));
    }
    EXPECT_NE(states[0]["error"].get<std::string>().find("路灯"), std::string::npos) << states[0].dump();
    EXPECT_NE(err_.find("路灯"), std::string::npos) << "the reason is logged";
}

} // namespace
