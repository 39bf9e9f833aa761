// The back key (Escape, the phone's back button) as a player uses it: it closes what is open, goes
// back a screen, and on the menu asks before the game closes.
#include "tests/e2e/play/PlayFixture.h"

namespace {

using namespace play;

class BackKeyPlayTest : public ScriptedPlay {};

TEST_F(BackKeyPlayTest, BackClosesTheTopWindowThenLeavesTheModelAndOnTheMenuAsks) {
    Result r = RunScript("until window Panle_Menu\n"
                         "click set\nuntil window Panel_Set\nwait 0.3\n"
                         "key Escape\nframes 5\nstate\n"
                         "play propeller_plane\nuntil layout\nwait 0.5\n"
                         "key Escape\nuntil scene MainUIScene\nframes 5\nstate\n"
                         "key Escape\nframes 5\nstate\n"
                         "key Escape\nframes 5\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto states = r.states();
    ASSERT_EQ(states.size(), 4u) << r.out;
    EXPECT_FALSE(Shows(states[0], "Panel_Set")) << "settings closed";
    EXPECT_TRUE(Shows(states[0], "Panle_Menu")) << "and the game goes on";
    EXPECT_EQ(states[1]["scene"], "MainUIScene") << "the colouring screen went back to the menu";
    EXPECT_FALSE(Shows(states[1], "Panle_Game"));
    EXPECT_TRUE(Shows(states[2], "Panel_Quit")) << "the menu asks before quitting";
    EXPECT_FALSE(Shows(states[3], "Panel_Quit")) << "back again keeps playing";
    EXPECT_TRUE(Shows(states[3], "Panle_Menu"));
}

TEST_F(BackKeyPlayTest, QuitOnTheAskingWindowEndsTheRun) {
    Result r = RunScript("until window Panle_Menu\nkey Escape\nuntil window Panel_Quit\nwait 0.3\n"
                         "click quit\nframes 30\nstate\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.states().empty()) << "the run ended at the quit, before the script's end";
}

} // namespace
