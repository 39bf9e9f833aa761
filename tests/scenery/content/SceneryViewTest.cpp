// Each scenery as the player first sees it: the colouring camera's CameraZore view of the terrain,
// bare and with every model revealed, drawn by the GL renderer on a private X server. The pictures
// are written to SCENERY_VIEWS_DIR for a person to look at; the checks catch a blank or misplaced
// terrain: sky at the top, the lit terrain filling the middle, models changing the picture.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "camera/CameraMove.h"
#include "engine/core/Node.h"
#include "engine/gl/GlRenderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Png.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "tests/e2e/screenshot/GlContext.h"
#include "tests/scenery/content/SceneryRun.h"

namespace scenery_testing {
namespace {

using engine::Vec3;

constexpr int kWidth = 540, kHeight = 960;

class SceneryView : public SceneryRun {
protected:
    static void SetUpTestSuite() {
        gl_ = new tessera::testing::GlContext(kWidth, kHeight);
        skip_ = gl_->whyNot();
    }
    static void TearDownTestSuite() {
        delete gl_;
        gl_ = nullptr;
    }

    void SetUp() override {
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        SceneryRun::SetUp();
        renderer = std::make_unique<engine::gl::GlRenderer>();
        ASSERT_TRUE(renderer->Init());
        // The colouring view's rig and ambient light as the game's scene has them.
        engine::RenderSettings::Of(*run).ambientLight = {0.62f, 0.62f, 0.66f, 1};
        engine::Scene& scene = run->scene();
        engine::Node* lightNode = scene.CreateNode("Directional Light");
        lightNode->SetLocalEulerAngles({40, 30, 0});
        auto* light = lightNode->AddComponent<engine::Light>();
        engine::Node* rigNode = scene.CreateNode("CameraRig");
        camNode = scene.CreateNode("Main Camera", rigNode);
        cam = camNode->AddComponent<engine::Camera>();
        cam->orthographic = true;
        cam->farClipPlane = 2000;
        rig = rigNode->AddComponent<CameraMove>();
        rig->MainCamera = cam;
        rig->light = light;
        rig->fogcolor2 = engine::Color(0.87f, 0.93f, 1, 1);
    }
    void TearDown() override {
        renderer.reset();
        if (skip_.empty()) SceneryRun::TearDown();
    }

    std::vector<uint8_t> Draw(const std::string& file) {
        std::vector<uint8_t> px;
        EXPECT_TRUE(renderer->ReadPixels(*cam, kWidth, kHeight, px));
        std::filesystem::create_directories(SCENERY_VIEWS_DIR);
        engine::WritePng(std::filesystem::path(SCENERY_VIEWS_DIR) / (file + ".png"), kWidth, kHeight, px);
        return px;
    }
    // Distinct colours (to 4 bits a channel) in rows y0..y1 of a bottom-up picture.
    static size_t Colours(const std::vector<uint8_t>& px, int y0, int y1) {
        std::set<int> seen;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t* p = &px[(size_t(y) * kWidth + x) * 4];
                seen.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
            }
        return seen.size();
    }
    static size_t Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        size_t n = 0;
        for (size_t i = 0; i < a.size(); i += 4)
            n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
        return n;
    }

    static inline tessera::testing::GlContext* gl_ = nullptr;
    static inline std::string skip_;
    std::unique_ptr<engine::gl::GlRenderer> renderer;
    engine::Node* camNode = nullptr;
    engine::Camera* cam = nullptr;
    CameraMove* rig = nullptr;
};

TEST_F(SceneryView, EverySceneryShowsItsLitTerrainUnderItsSkyAndItsModelsWhenRevealed) {
    for (const table::sceneinfoDefine& row : ExcelDataMgr::Instance()->Config().sceneinfo) {
        SCOPED_TRACE(row.SceneName);
        rig->CameraZore(ExcelDataMgr::Instance()->SceneIndex.at(row.SceneName));
        engine::Node* terrain = resources->Instantiate("ScenePrefab/" + row.SceneName);
        ASSERT_NE(terrain, nullptr);
        const std::vector<uint8_t> bare = Draw(row.SceneName + " bare");
        // The sky's gradient at the top (few colours), the terrain's many in the middle band.
        EXPECT_LT(Colours(bare, kHeight - 40, kHeight), 24u);
        EXPECT_GT(Colours(bare, kHeight / 3, kHeight * 2 / 3), 40u);

        engine::Node* models = terrain->GetChild(0);
        for (size_t i = 0; i < models->ChildCount(); ++i)
            models->GetChild(i)->SetActive(true);
        const std::vector<uint8_t> full = Draw(row.SceneName + " full");
        EXPECT_GT(Differences(bare, full), size_t(kWidth * kHeight / 50)) << "the models show";
        run->scene().DestroyImmediate(terrain);
    }
    EXPECT_FALSE(log.HasErrors());
}

TEST_F(SceneryView, AModelsBlobShadowDarkensTheGroundInFrontOfIt) {
    rig->CameraZore(0);
    engine::Node* terrain = resources->Instantiate("ScenePrefab/Dream Town");
    ASSERT_NE(terrain, nullptr);
    engine::Node* tree = terrain->Find("Models/大树");
    ASSERT_NE(tree, nullptr);
    tree->SetActive(true);
    engine::Node* shadow = tree->Find("Shadow");
    ASSERT_NE(shadow, nullptr);
    // Just in front of the model's base, on the ground, where the camera sees past the model.
    const Vec3 size = tree->GetComponent<engine::BoxCollider>()->size();
    const Vec3 screen = cam->WorldToScreenPoint(tree->position() + Vec3(0, 0.01f, -size.z * 0.55f));
    const float sx = screen.x / 1080 * kWidth, sy = screen.y / 1920 * kHeight;
    auto luma = [&](const std::vector<uint8_t>& px) {
        const uint8_t* p = &px[(size_t(sy) * kWidth + size_t(sx)) * 4];
        return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
    };
    const float shaded = luma(Draw("Dream Town shadow"));
    shadow->SetActive(false);
    const float plain = luma(Draw("Dream Town no shadow"));
    EXPECT_LT(shaded, plain - 10) << "at pixel " << sx << ", " << sy;
    run->scene().DestroyImmediate(terrain);
}

} // namespace
} // namespace scenery_testing
