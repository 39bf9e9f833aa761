// The picture on the colouring screen sits in the part the controls leave free — below the top
// row and the progress bar, left of the tools, above the colour bar — and centred there, at the
// opening, after a full zoom-out and after the reset view.
#include "tests/e2e/play/PlayFixture.h"

namespace {

using namespace play;

struct Box {
    float x0, y0, x1, y1;
};

Box BoxOf(const nlohmann::json& v) {
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()};
}

bool Overlap(const Box& a, const Box& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// No control covers a cell, and the picture is as far from the free area's sides as from its
// other side on each axis (the free area: the window's left edge to the tools, the colour bar to
// the progress bar).
void ExpectFitted(const nlohmann::json& state, const std::string& when) {
    SCOPED_TRACE(when);
    ASSERT_EQ(state["face"].size(), 4u) << "a picture is laid out";
    const Box face = BoxOf(state["face"]);
    const auto& controls = state["controls"];
    for (const char* name : {"Btn_Return", "Process", "Btn_Remove", "Btn_Paintbucket", "Btn_Magnifier",
                             "Btn_Boom", "Scroll View", "StepTime", "StepTime/screenShot"}) {
        ASSERT_TRUE(controls.contains(name)) << name;
        EXPECT_FALSE(Overlap(face, BoxOf(controls[name]))) << name << " covers cells";
    }
    EXPECT_GE(face.x0, 0);
    const float right = BoxOf(controls["Btn_Paintbucket"]).x0;
    const float top = BoxOf(controls["Process"]).y0;
    const float bottom = BoxOf(controls["Scroll View"]).y1;
    EXPECT_NEAR(face.x0 - 0, right - face.x1, 2) << "centred between the left edge and the tools";
    EXPECT_NEAR(face.y0 - bottom, top - face.y1, 2) << "centred between the colour bar and the top";
}

class FitPlayTest : public ScriptedPlay {};

TEST_F(FitPlayTest, ThePictureLiesInTheFreeAreaAtTheOpeningAfterAFullZoomOutAndAfterTheResetView) {
    // A wide model and a tall one: the fit is bound by the width in one and the height in the other.
    const std::string open[] = {"play propeller_plane\nuntil layout\n", OpenFirstTime("lighthouse")};
    for (const std::string& opening : open) {
        SCOPED_TRACE(opening);
        Result r = RunScript(opening + "wait 0.5\nstate\n"
                                       "wheel 200 500 -40\nwait 2\nstate\n"
                                       "wheel 150 600 40\nwait 1\ndrag 200 500 320 420\nwait 0.5\nstate\n"
                                       "click Btn_Remove\nwait 0.3\nstate\n");
        ASSERT_EQ(r.status, 0) << r.err;
        const auto states = r.states();
        ASSERT_EQ(states.size(), 4u) << r.out;
        ExpectFitted(states[0], "at the opening");
        ExpectFitted(states[1], "after a full zoom-out");
        EXPECT_GT(states[2]["zoom"].get<float>(), states[0]["zoom"].get<float>())
            << "zoomed in before the reset";
        ExpectFitted(states[3], "after the reset view");
        EXPECT_FLOAT_EQ(states[3]["orthoSize"].get<float>(), states[0]["orthoSize"].get<float>());
    }
}

} // namespace
