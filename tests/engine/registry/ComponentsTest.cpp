/*
 * Builds node trees from JSON through the Resources service and checks that engine components load
 * their fields, write them back in a snapshot and survive cloning. The shared fixture registers
 * the component types and fills a temporary folder with assets before a tree is built, because the
 * trees refer to those assets by path. One large tree goes through build, snapshot and clone in
 * turn; the other tests cover objects that have no path, field values that are rejected, and
 * lookup of types by name. The captured log is part of the result: a clean load leaves no
 * warnings, and a bad field leaves exactly one.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Node.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/platform/Png.h"
#include "engine/registry/EngineComponents.h"
#include "engine/render/BuiltinMesh.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/res/ComponentRegistry.h"
#include "tests/engine/res/ResFixture.h"

namespace engine::testing {
namespace {

using nlohmann::json;

// Adds registered component types and a small set of assets to the resource fixture. The files go
// into the fixture's own temp folder, so a test may change them without affecting another.
class ComponentsTest : public ResFixture {
protected:
    void SetUp() override {
        // Creates the run and the Resources service. Build and the tests go through these
        // pointers, which are null until this has run.
        ResFixture::SetUp();
        RegisterEngineComponents();
        Write("Materials/Red.json", R"({"shader": "Unlit/Color", "colors": {"_Color": "#FF0000FF"}})");
        Write("Materials/Blue.json", R"({"shader": "Standard"})");
        // One opaque white RGBA pixel, enough for a real PNG that LoadTexture can decode.
        const uint8_t pixel[4] = {255, 255, 255, 255};
        Write("Icons/dot.png", *EncodePng(1, 1, pixel));
        AudioClip beep;
        // 800 samples at 8000 per second last 800 / 8000 = 0.1 seconds, the clip length the
        // round-trip test expects.
        beep.sampleRate = 8000;
        beep.samples.assign(800, 1000);
        auto wav = EncodeWav(beep);
        Write("Sounds/beep.wav", std::string(wav.begin(), wav.end()));
    }

    // Goes straight from a JSON value to nodes, so a tree needs no file of its own; just the
    // assets it names must exist under the root.
    Node* Build(const json& tree) { return res->InstantiateJson(tree, nullptr, "test"); }
    // Warnings pile up in the log until it is cleared, so a test that counts them per case has to
    // call log.Clear() before each build.
    std::vector<std::string> Warnings() const { return log.Texts(LogLevel::Warning); }
};

// Every field of every type set away from its default, so a loader or saver that drops one shows.
const json kEveryType = json::parse(R"({
  "name": "Rig",
  "components": [
    {"type": "MeshRenderer", "mesh": "cube", "materials": ["Materials/Red", "Materials/Blue"],
     "sortingOrder": 7, "shadowCasting": "ShadowsOnly", "receiveShadows": false, "enabled": false,
     "properties": {"floats": {"_Alpha": 0.5}, "colors": {"_Color": [0, 1, 0, 1]}, "textures": {}}},
    {"type": "BoxCollider", "center": [1, 2, 3], "size": [4, 5, 6], "enabled": false},
    {"type": "AudioSource", "clip": "Sounds/beep", "volume": 0.25, "loop": true, "playOnAwake": false,
     "spatialBlend": 1, "enabled": false}
  ],
  "children": [
    {"name": "Camera", "tag": "MainCamera", "components": [
      {"type": "Camera", "orthographic": true, "orthographicSize": 12, "fieldOfView": 40,
       "nearClipPlane": 0.5, "farClipPlane": 300, "clearFlags": "SolidColor",
       "backgroundColor": [0.25, 0.5, 0.75, 1], "depth": 3, "rect": [0.25, 0, 0.5, 1], "enabled": false}
    ]},
    {"name": "Sun", "components": [
      {"type": "Light", "lightType": "Point", "color": [1, 0.5, 0.25, 1], "intensity": 2, "range": 30,
       "shadows": "Soft", "shadowStrength": 0.5, "enabled": false}
    ]},
    {"name": "Face", "components": [
      {"type": "MeshRenderer", "mesh": "quad", "material": "Materials/Red"},
      {"type": "MeshCollider", "mesh": "plane", "enabled": false}
    ]}
  ]
})");

// The snapshot of a component of the node, by registered type name.
json FieldsOf(const json& node, const std::string& type) {
    // The first match wins, so a node with two components of one type would show just the first.
    // The trees here use a type at most once per node.
    for (const json& c : node["components"])
        if (c["type"] == type) return c;
    // Becomes a JSON null. That is not an object, so expectFields reports the component as missing
    // instead of reading fields from it.
    return nullptr;
}

// Gives a pointer into the JSON passed in, valid while that value lives, or null when no child has
// the name. The node must have a "children" entry, because operator[] on a const json does not add
// a missing key.
const json* ChildNamed(const json& node, const std::string& name) {
    for (const json& c : node["children"])
        if (c["name"] == name) return &c;
    return nullptr;
}

// Checks the built components through their C++ members first, then compares the snapshot with the
// JSON that was written, and last compares the clone's snapshot with the original's. A field that
// loads but is not saved fails the second step, and one that is lost in copying fails the third.
TEST_F(ComponentsTest, EveryTypeBuildsItsFieldsAndTheyRoundTripThroughSnapshotAndClone) {
    Node* rig = Build(kEveryType);
    ASSERT_NE(rig, nullptr);
    // The message is evaluated only when the check fails, and then there is at least one warning,
    // so front() has something to return.
    EXPECT_TRUE(Warnings().empty()) << Warnings().front();

    auto* r = rig->GetComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    // Compares pointers: a built-in mesh is shared within a run, so equality shows that the
    // renderer holds that very mesh and not a lookalike.
    EXPECT_EQ(r->sharedMesh, BuiltinMesh("cube"));
    ASSERT_EQ(r->materialCount(), 2u);
    // LoadMaterial answers from the cache, so the same pointer proves that the template's path led
    // to the shared material, in the order of the array.
    EXPECT_EQ(r->GetSharedMaterial(0), res->LoadMaterial("Materials/Red"));
    EXPECT_EQ(r->GetSharedMaterial(1), res->LoadMaterial("Materials/Blue"));
    EXPECT_EQ(r->sortingOrder, 7);
    EXPECT_EQ(r->shadowCasting, ShadowCasting::ShadowsOnly);
    EXPECT_FALSE(r->receiveShadows);
    EXPECT_FALSE(r->enabled());
    float alpha = 0;
    EXPECT_TRUE(r->propertyBlock().TryGetFloat("_Alpha", &alpha));
    EXPECT_EQ(alpha, 0.5f);
    auto* box = rig->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->center(), Vec3(1, 2, 3));
    EXPECT_EQ(box->size(), Vec3(4, 5, 6));
    auto* audio = rig->GetComponent<AudioSource>();
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(audio->clip, nullptr);
    EXPECT_NEAR(audio->clip->length(), 0.1f, 1e-4f);
    EXPECT_TRUE(audio->loop);
    auto* cam = rig->Find("Camera")->GetComponent<Camera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_TRUE(cam->orthographic);
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
    EXPECT_EQ(cam->rect, (ViewportRect{0.25f, 0, 0.5f, 1}));
    auto* sun = rig->Find("Sun")->GetComponent<Light>();
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->type, LightType::Point);
    EXPECT_EQ(sun->shadows, LightShadows::Soft);
    auto* faceCollider = rig->Find("Face")->GetComponent<MeshCollider>();
    ASSERT_NE(faceCollider, nullptr);
    EXPECT_EQ(faceCollider->sharedMesh(), BuiltinMesh("plane"));

    // Each field the template set comes back in the snapshot with the value it was given.
    const json snap = res->Snapshot(*rig);
    // Walks the keys that were written, not the keys that were saved, so the snapshot may hold
    // extra fields such as defaults. Exact comparison works because the fractions in the tree are
    // 0.25, 0.5 and 0.75, which a float stores without rounding, and because json compares 12 and
    // 12.0 as equal.
    auto expectFields = [&](const json& written, const json& saved) {
        ASSERT_TRUE(saved.is_object()) << written;
        for (const auto& [key, value] : written.items()) {
            // FieldsOf has already matched the type.
            if (key == "type") continue;
            // A key that was not saved compares as null and fails with its type and name in the
            // message; calling at() on it directly would throw and end the test.
            EXPECT_EQ(saved.contains(key) ? saved.at(key) : json(), value) << written["type"] << "." << key;
        }
    };
    for (const json& c : kEveryType["components"])
        expectFields(c, FieldsOf(snap, c["type"]));
    // Children are found by name, not by position, so this check does not depend on the order in
    // which the snapshot lists them.
    for (const json& child : kEveryType["children"])
        for (const json& c : child["components"]) {
            expectFields(c, FieldsOf(*ChildNamed(snap, child["name"]), c["type"]));
        }

    Node* copy = res->Clone(rig);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(Warnings().empty()) << Warnings().front();
    // Comparing whole snapshots also covers what expectFields skips: node names and any saved
    // field that the template never set.
    EXPECT_EQ(res->Snapshot(*copy), snap);
    EXPECT_EQ(copy->GetComponent<AudioSource>()->clip, audio->clip); // decoded once per run
}

// A mesh, material, texture or clip made in code has no file to load again, so a clone has to end
// up with the same object. The checks therefore compare pointers, not contents.
TEST_F(ComponentsTest, ObjectsWithoutAPathAreSharedByACopy) {
    Node* node = run->scene().CreateNode("Built");
    auto* r = node->AddComponent<MeshRenderer>();
    r->sharedMesh = std::make_shared<Mesh>();
    r->SetSharedMaterial(res->LoadMaterial("Materials/Red"));
    MaterialPtr tinted = r->material(); // the renderer's own copy keeps the file's name
    // The copy now differs from the red file material whose name it carries. A clone that trusted
    // the name would bring back the file's material and fail the comparison with tinted below.
    tinted->SetColor("_Color", Color::White());
    auto tex = std::make_shared<Texture>(2, 2);
    r->EditPropertyBlock().SetTexture("_MainTex", tex);
    // _Detail comes from a file and _MainTex does not, so one property block exercises both ways
    // of writing a texture.
    r->EditPropertyBlock().SetTexture("_Detail", res->LoadTexture("Icons/dot"));
    auto* source = node->AddComponent<AudioSource>();
    source->clip = std::make_shared<AudioClip>();

    Node* copy = res->Clone(node);
    ASSERT_NE(copy, nullptr);
    auto* cr = copy->GetComponent<MeshRenderer>();
    EXPECT_EQ(cr->sharedMesh, r->sharedMesh);
    EXPECT_EQ(cr->sharedMaterial(), tinted);
    EXPECT_EQ(cr->propertyBlock().GetTexture("_MainTex"), tex);
    EXPECT_EQ(copy->GetComponent<AudioSource>()->clip, source->clip);
    EXPECT_TRUE(Warnings().empty()) << Warnings().front();

    // A material and a texture that are what their path loads are written as the path.
    r->SetSharedMaterial(res->LoadMaterial("Materials/Red"));
    // FieldsOf returns a copy, so the temporary snapshot may go away at the end of this statement.
    const json saved = FieldsOf(res->Snapshot(*node), "MeshRenderer");
    EXPECT_EQ(saved["material"], "Materials/Red");
    EXPECT_EQ(saved["properties"]["textures"]["_Detail"], "Icons/dot");
    // A texture without a path is written as a tagged reference. Only the prefix is checked,
    // because the test has no fixed value to expect after it.
    EXPECT_TRUE(saved["properties"]["textures"]["_MainTex"].get<std::string>().starts_with("#texture:"));
}

TEST_F(ComponentsTest, BadFieldsWarnOnceAndKeepTheirDefaults) {
    // One component with a single bad field, and a piece of the one warning it must cause.
    // Matching a piece leaves the rest of the wording free to change.
    struct Case {
        const char* component;
        const char* warning;
    } cases[] = {
        {R"({"type": "MeshRenderer", "mesh": "sphere"})", "no built-in mesh \"sphere\""},
        {R"({"type": "MeshRenderer", "mesh": "#mesh:999"})", "is no mesh of this run"},
        {R"({"type": "MeshRenderer", "mesh": 3})", "field \"mesh\" must be a name or a path"},
        {R"({"type": "MeshRenderer", "material": "Materials/None"})", "could not be loaded"},
        {R"({"type": "MeshRenderer", "materials": "Materials/Red"})", "must be an array"},
        {R"({"type": "MeshRenderer", "shadowCasting": "Sometimes"})", "unknown value \"Sometimes\""},
        {R"({"type": "MeshRenderer", "properties": []})", "field \"properties\" must be an object"},
        {R"({"type": "Camera", "clearFlags": "Fog"})", "unknown value \"Fog\""},
        {R"({"type": "Camera", "rect": [0, 0, 1]})", "must be [x, y, width, height]"},
        {R"({"type": "Light", "lightType": "Spot"})", "unknown value \"Spot\""},
        {R"({"type": "BoxCollider", "size": [1, 1]})", "field \"size\""},
        {R"({"type": "MeshCollider", "mesh": "#material:1"})", "is no mesh of this run"},
        {R"({"type": "AudioSource", "clip": "Sounds/none"})", "could not be loaded"},
        {R"({"type": "AudioSource", "clip": "Materials/Red"})", "is not a playable WAV file"},
        {R"({"type": "AudioSource", "volume": "loud"})", "field \"volume\""},
    };
    for (const Case& c : cases) {
        // Clearing here makes the count below belong to this case alone.
        log.Clear();
        json tree = {{"name", "Bad"}, {"components", json::array({json::parse(c.component)})}};
        Node* node = Build(tree);
        ASSERT_NE(node, nullptr) << c.component;
        auto warnings = Warnings();
        // Stops the test when the count is wrong, so warnings[0] below is there to read. Two
        // warnings fail as well as none.
        ASSERT_EQ(warnings.size(), 1u) << c.component;
        EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        // The bad field is skipped, but the component that carries it must still be added.
        EXPECT_EQ(node->components().size(), 1u) << c.component;
    }
    // The defaults survived the bad values.
    log.Clear();
    // Covers values of the wrong JSON type, a string for a vector and a number for an enum, along
    // with an unknown mesh name. All three sit on one node, so a bad field in one component must
    // not stop the next from loading.
    Node* node = Build(json::parse(R"({"components": [{"type": "BoxCollider", "size": "big"},
        {"type": "Camera", "clearFlags": 2}, {"type": "MeshRenderer", "mesh": "sphere"}]})"));
    EXPECT_EQ(node->GetComponent<BoxCollider>()->size(), Vec3(1, 1, 1));
    EXPECT_EQ(node->GetComponent<Camera>()->clearFlags, CameraClearFlags::Skybox);
    EXPECT_EQ(node->GetComponent<MeshRenderer>()->sharedMesh, nullptr);
}

// Looks for names and not for a total, so registering further types does not break it. A missing
// type is printed by name.
TEST_F(ComponentsTest, RegistersTheUiTypesToo) {
    for (const char* type : {"MeshRenderer", "Camera", "Light", "BoxCollider", "MeshCollider", "AudioSource",
                             "RectTransform", "Image", "Text", "Button"})
        EXPECT_NE(ComponentRegistry::Find(type), nullptr) << type;
}

} // namespace
} // namespace engine::testing
