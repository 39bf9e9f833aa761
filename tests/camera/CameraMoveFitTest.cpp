// The colouring view fits the picture into the part of the screen the controls leave free and
// centres it there; a view the player has moved keeps its framing when that part changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "game/SceneBox.h"
#include "tests/camera/CameraRig.h"

namespace camera_testing {
namespace {

class CameraFit : public CameraRig {
protected:
    // A picture of 10 × 20 cells, its bottom-left cell at the origin: boxes at two corners bound it.
    void LayOutPicture() {
        for (Vec3 at : {Vec3{0, 0, 0}, Vec3{9, 19, 0}}) {
            cells.push_back(std::make_unique<SceneBox>("1", engine::Color32{},
                                                       boxs->InverseTransformPoint(at), 0, 0, 0, Vec3{}));
            gm->SceneBoxsDir[0].push_back(cells.back().get());
        }
    }
    void TearDown() override {
        gm->SceneBoxsDir.clear();
        CameraRig::TearDown();
    }
    // The picture's box in window pixels.
    ViewRect Face() const {
        ViewRect box;
        EXPECT_TRUE(rig->FaceScreenBox(box));
        return box;
    }
    std::vector<std::unique_ptr<SceneBox>> cells;
};

// The screen is 1080 × 1920; the area is given as fractions of it.
TEST_F(CameraFit, TheOpeningViewFitsAndCentresThePictureInTheFreeArea) {
    LayOutPicture();
    for (ViewRect area : {ViewRect{}, ViewRect{0, 0.1f, 0.8f, 0.9f}, ViewRect{0.2f, 0.3f, 1, 0.7f}}) {
        SCOPED_TRACE(testing::Message() << area.x0 << " " << area.y0 << " " << area.x1 << " " << area.y1);
        rig->SetFreeArea(area);
        OpenModel(0);
        const ViewRect free{area.x0 * 1080, area.y0 * 1920, area.x1 * 1080, area.y1 * 1920};
        const ViewRect face = Face();
        EXPECT_GE(face.x0, free.x0);
        EXPECT_LE(face.x1, free.x1);
        EXPECT_GE(face.y0, free.y0);
        EXPECT_LE(face.y1, free.y1);
        EXPECT_NEAR(face.x0 - free.x0, free.x1 - face.x1, 0.5f) << "centred across";
        EXPECT_NEAR(face.y0 - free.y0, free.y1 - face.y1, 0.5f) << "centred up and down";
        // Filling the free area on the side that binds, but for a margin.
        const float fill =
            std::max((face.x1 - face.x0) / (free.x1 - free.x0), (face.y1 - face.y0) / (free.y1 - free.y0));
        EXPECT_NEAR(fill, 0.92f, 0.01f);
        EXPECT_FLOAT_EQ(rig->size, cam->orthographicSize) << "tap-to-zoom starts from the fitted view";
        EXPECT_GE(rig->MaxSize, cam->orthographicSize) << "a zoom-out never springs back inside the fit";
    }
}

TEST_F(CameraFit, AMovedViewKeepsItsFramingWhenTheAreaChangesAndTheResetFitsItAgain) {
    LayOutPicture();
    rig->SetFreeArea({0, 0.1f, 0.8f, 0.9f});
    OpenModel(0);
    const float opening = cam->orthographicSize;
    rig->SetFreeArea({0, 0.2f, 0.8f, 0.8f}); // a resize while the view is untouched: it follows
    EXPECT_GT(cam->orthographicSize, opening) << "a smaller area shows the picture smaller";

    rig->Enlarge({300, 900}, 3);
    const float zoomed = cam->orthographicSize;
    const Vec3 at = camNode->position();
    rig->SetFreeArea({0, 0.1f, 0.8f, 0.9f});
    EXPECT_EQ(cam->orthographicSize, zoomed) << "the player's zoom stays";
    EXPECT_EQ(camNode->position(), at);

    boxs->SetPosition({2, 1, 0});
    rig->Btn_Remove();
    EXPECT_FLOAT_EQ(cam->orthographicSize, opening) << "the reset view is the opening view";
    ExpectNear(boxs->position(), Vec3::Zero(), 1e-5f, "not panned");
    const ViewRect face = Face();
    EXPECT_NEAR((face.x0 + face.x1) * 0.5f, 0.4f * 1080, 0.5f);
    EXPECT_NEAR((face.y0 + face.y1) * 0.5f, 0.5f * 1920, 0.5f);
}

} // namespace
} // namespace camera_testing
