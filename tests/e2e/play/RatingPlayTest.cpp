// The rating prompt across two finished models and their two placements: asked once, at the
// second finish, and not again after the second placement.
#include "tests/e2e/play/PlayFixture.h"

namespace {

using namespace play;

class RatingPlayTest : public ScriptedPlay {};

TEST_F(RatingPlayTest, TheRatingIsAskedOnceAcrossTwoFinishesAndTwoPlacements) {
    // Each model is painted, its settlement closed with the back key, and from the finish window
    // it goes into its scenery; the second is opened from the scenery's tray.
    const std::string finish = "paint-all\nuntil window Panel_Settlement 15\nwait 1\nkey Escape\n"
                               "until window Panel_GameFinish 5\nwait 1\nstate\n";
    const std::string place = "until window Panel_CreateScenery 5\nwait 1\nplace {}\nwait 5\nstate\n";
    auto placing = [&](const std::string& model) {
        std::string s = place;
        return s.replace(s.find("{}"), 2, model);
    };
    Result r = RunScript(OpenFirstTime("路灯") + finish + "click btn_GOTO SCENES\n" + placing("路灯") +
                         "place 邮筒\nuntil layout\n" + finish +
                         "click close\nwait 0.5\nclick btn_GOTO SCENES\n" + placing("邮筒"));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto states = r.states();
    ASSERT_EQ(states.size(), 4u) << r.out;
    EXPECT_FALSE(Shows(states[0], "Panel_Star")) << "not at the first finish";
    EXPECT_FALSE(Shows(states[1], "Panel_Star")) << "not after the first placement";
    EXPECT_TRUE(Shows(states[2], "Panel_Star")) << "at the second finish";
    EXPECT_EQ(states[3]["placed"], nlohmann::json::array({"路灯", "邮筒"}));
    EXPECT_FALSE(Shows(states[3], "Panel_Star")) << "the second placement does not ask again";
}

} // namespace
