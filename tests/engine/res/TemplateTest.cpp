/*
 * Turns JSON templates into node trees and live trees into copies, then checks the nodes, their
 * components and the captured log. Each test writes template files through the fixture or hands
 * parsed JSON straight to the resource loader. Small component types are registered before each
 * test; their loaders pull fields through a context, and one type appends to a shared event list
 * when it wakes or is enabled. That list outlives a test, so set-up empties it, and tests
 * interested in a later stage empty it again first. Malformed parts should leave a default and a
 * warning naming the template, while an unusable file gives null and one error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/platform/Png.h"
#include "engine/res/ComponentRegistry.h"
#include "tests/engine/res/ResFixture.h"

namespace engine::testing {
namespace {

// The hooks append names instead of counting calls, so one list shows the order across several
// nodes.
std::vector<std::string> events;

// Records its lifecycle and what it could see when it woke.
class Probe : public Component {
public:
    float speed = 1;
    std::string label;
    Color tint = Color::White();
    Node* target = nullptr;
    TexturePtr sprite;
    // These three copies are taken at wake time. The live fields can still change afterwards, so
    // checking them alone would not reveal that a loader or a reference came too late.
    size_t childrenAtAwake = 0;
    float speedAtAwake = 0;
    Node* targetAtAwake = nullptr;

    // If a node woke before its children were attached or its loader had run, the copies would
    // keep 0 children, speed 1 and a null target, all different from what the panel template
    // should give.
    void Awake() override {
        events.push_back("Awake " + node()->name());
        childrenAtAwake = node()->ChildCount();
        speedAtAwake = speed;
        targetAtAwake = target;
    }
    void OnEnable() override { events.push_back("OnEnable " + node()->name()); }
};

// Registered without a loader or saver.
class Marker : public Component {};

// Registered with a loader that reads its fields carelessly.
class Careless : public Component {
public:
    int value = 0;
};

// RegisterTestTypes has no entry for this type, so cloning a node that carries one cannot rebuild
// it: the copy lacks the component and a warning names it.
class Unregistered : public Component {};

// One field of each numeric kind, read through the context.
class Numbers : public Component {
public:
    // A non-zero default tells a refused number from one that was stored as 0: after a refusal
    // this must still read 7.
    int count = 7;
    float speed = 1;
    Vec3 offset{1, 2, 3};
    Color tint = Color::White();
};

// Called from SetUp, so the same type names are registered again for every test of the fixture in
// one process.
void RegisterTestTypes() {
    ComponentRegistry::Register<Probe>(
        "Probe",
        [](Probe& p, const nlohmann::json& f, TemplateContext& ctx) {
            // The current value goes in as the fallback, so a malformed field leaves the member's
            // initialiser in force: \"speed\": \"fast\" still gives 1.
            p.speed = ctx.GetFloat(f, "speed", p.speed);
            p.label = ctx.GetString(f, "label", p.label);
            p.tint = ctx.GetColor(f, "tint", p.tint);
            // The path is taken from the root of the instance being built, and may name a node
            // that stands later in the template.
            p.target = ctx.GetNode(f, "target");
            p.sprite = ctx.GetTexture(f, "sprite");
        },
        [](const Probe& p, nlohmann::json& f, const SnapshotContext& ctx) {
            // These keys have to match the ones the loader reads, because a clone writes a live
            // component out here and reads it back through that loader.
            f["speed"] = p.speed;
            f["label"] = p.label;
            // A raw pointer would still lead to the source tree. The context turns it into a
            // reference that is resolved again in the copy, and a target outside the copied tree
            // comes back as null.
            f["target"] = ctx.NodeRef(p.target);
        });
    ComponentRegistry::Register<Numbers>("Numbers",
                                         [](Numbers& n, const nlohmann::json& f, TemplateContext& ctx) {
                                             n.count = ctx.GetInt(f, "count", n.count);
                                             n.speed = ctx.GetFloat(f, "speed", n.speed);
                                             n.offset = ctx.GetVec3(f, "offset", n.offset);
                                             n.tint = ctx.GetColor(f, "tint", n.tint);
                                         });
    // With no loader or saver a type can still be named in a template and carried over by a clone;
    // there are just no fields to move.
    ComponentRegistry::Register<Marker>("Marker");
    // The exception must not escape the build. The malformed-parts test expects a warning about
    // this type and a usable root.
    ComponentRegistry::Register<Careless>("Careless",
                                          [](Careless& c, const nlohmann::json& f, TemplateContext&) {
                                              c.value = f.at("value").get<int>(); // throws on a missing field
                                          });
}

class TemplateTest : public ResFixture {
protected:
    void SetUp() override {
        ResFixture::SetUp();
        RegisterTestTypes();
        events.clear();
    }
    // Searches every warning captured since the last log.Clear(), so a loop over cases must clear
    // the log first, or a warning from an earlier case could satisfy a later one.
    bool Warned(std::string_view part) const {
        for (const auto& w : log.Texts(LogLevel::Warning))
            if (w.find(part) != std::string::npos) return true;
        return false;
    }
};

// Three nodes carry a Probe: the root, the deeply nested Content and the inactive Hidden. The
// root's target points forward to Content, which is described later in the text, and Content's
// empty target points back to the root, so references are exercised in both directions.
constexpr const char* kPanel = R"({
  "name": "Panel_Menu", "tag": "UI",
  "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
  "components": [{"type": "Probe", "speed": 4, "label": "root", "target": "Scroll View/Viewport/Content"}],
  "children": [
    {"name": "Scroll View", "children": [
      {"name": "Viewport", "children": [
        {"name": "Content", "position": [0, -5, 0], "components": [{"type": "Probe", "target": ""}]}
      ]}
    ]},
    {"name": "Hidden", "active": false, "components": [{"type": "Probe"}]},
    {"name": "Btn_Close", "tag": "button"}
  ]
})";

TEST_F(TemplateTest, BuildsTheTreeWithNamesTagsAndPlacement) {
    Write("UIPrefabs/Common/Panel_Menu.json", kPanel);
    Node* parent = run->scene().CreateNode("UI Root");
    // Moving the parent off the origin separates local from world placement: if (1, 2, 3) were
    // applied as a world position, the local one would read (-9, 2, 3).
    parent->SetLocalPosition({10, 0, 0});
    Node* root = res->Instantiate("UIPrefabs/Common/Panel_Menu", parent);
    ASSERT_TRUE(root);
    EXPECT_FALSE(log.HasErrors());
    EXPECT_TRUE(log.Texts(LogLevel::Warning).empty());

    EXPECT_EQ(root->parent(), parent);
    EXPECT_EQ(root->name(), "Panel_Menu");
    EXPECT_EQ(root->tag(), "UI");
    EXPECT_EQ(root->localPosition(), Vec3(1, 2, 3)) << "the template's placement is local to the parent";
    EXPECT_NEAR(root->localEulerAngles().y, 90, 1e-3);
    EXPECT_EQ(root->localScale(), Vec3(2, 2, 2));
    ASSERT_EQ(root->ChildCount(), 3u);
    EXPECT_EQ(root->GetChild(0)->name(), "Scroll View");
    EXPECT_EQ(root->GetChild(2)->name(), "Btn_Close");
    EXPECT_EQ(root->GetChild(2)->tag(), "button");
    // Scroll View gives no tag in the template, so this is the default and not a tag inherited
    // from the root's \"UI\".
    EXPECT_EQ(root->GetChild(0)->tag(), "Untagged");

    Node* content = root->Find("Scroll View/Viewport/Content");
    ASSERT_TRUE(content);
    EXPECT_EQ(content->localPosition(), Vec3(0, -5, 0));
    // A lookup through the scene starts with the name of a root node, while Node::Find starts
    // below the node it is called on. Both must reach the same object.
    EXPECT_EQ(run->scene().Find("UI Root/Panel_Menu/Scroll View/Viewport/Content"), content);

    EXPECT_TRUE(root->activeInHierarchy());
    Node* hidden = root->Find("Hidden");
    EXPECT_FALSE(hidden->activeSelf());
    // An inactive node still gets its components during the build; only their waking is put off.
    EXPECT_FALSE(hidden->GetComponent<Probe>()->node()->activeInHierarchy());
}

TEST_F(TemplateTest, LoadersRunBeforeAwakeAndAwakeSeesTheWholeTree) {
    Write("P.json", kPanel);
    Node* root = res->Instantiate("P");
    ASSERT_TRUE(root);
    auto* probe = root->GetComponent<Probe>();
    ASSERT_TRUE(probe);
    // Counts direct children only: Scroll View, Hidden and Btn_Close. Viewport and Content lie
    // deeper.
    EXPECT_EQ(probe->childrenAtAwake, 3u) << "Awake ran before the children existed";
    EXPECT_FLOAT_EQ(probe->speedAtAwake, 4) << "Awake ran before the loader";
    Node* content = root->Find("Scroll View/Viewport/Content");
    EXPECT_EQ(probe->targetAtAwake, content) << "a reference to a later node must resolve";
    EXPECT_EQ(content->GetComponent<Probe>()->target, root) << "\"\" is the instance root";

    // Parent first, then children; each Awake followed by its OnEnable; the inactive child sleeps.
    EXPECT_EQ(events, (std::vector<std::string>{"Awake Panel_Menu", "OnEnable Panel_Menu", "Awake Content",
                                                "OnEnable Content"}));
    // Emptied so that the next check sees just what the activation causes: Hidden wakes for the
    // first time, and nodes already awake do not wake again.
    events.clear();
    root->Find("Hidden")->SetActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"Awake Hidden", "OnEnable Hidden"}));
}

TEST_F(TemplateTest, NothingWakesUnderAnInactiveParentOrAnInactiveRoot) {
    Write("P.json", kPanel);
    Write("Off.json", R"({"active": false, "components": [{"type": "Probe"}]})");
    Node* parent = run->scene().CreateNode("Parent");
    parent->SetActive(false);
    // The root is itself active but sits under an inactive parent, so activeSelf is true while
    // nothing below may wake yet.
    Node* a = res->Instantiate("P", parent);
    Node* b = res->Instantiate("Off");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(b->name(), "Off") << "a file's root is named after the file by default";
    // The sleeping tree wakes now, starting at its root. The node built from Off is a separate
    // root and is not touched by this.
    parent->SetActive(true);
    EXPECT_EQ(events.front(), "Awake Panel_Menu");
}

TEST_F(TemplateTest, UnknownComponentTypeWarnsAndTheRestStillBuilds) {
    Write("UIPrefabs/Odd.json",
          R"({"name": "Odd", "components": [{"type": "NoSuchWidget"}, {"type": "Marker"}],
        "children": [{"name": "Kid", "components": [{"type": "Probe"}]}]})");
    Node* root = res->Instantiate("UIPrefabs/Odd");
    ASSERT_TRUE(root);
    auto warnings = log.Texts(LogLevel::Warning);
    // Exactly one warning: the known Marker beside the unknown type and the Probe on the child
    // must add none.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("NoSuchWidget"), std::string::npos);
    EXPECT_NE(warnings[0].find("UIPrefabs/Odd"), std::string::npos) << "the warning must name the template";
    EXPECT_TRUE(root->GetComponent<Marker>());
    EXPECT_TRUE(root->Find("Kid")->GetComponent<Probe>());
}

TEST_F(TemplateTest, MalformedPartsWarnAndKeepDefaults) {
    // Each row spoils one part of a template and gives a piece of the warning it should cause. The
    // root must still be built every time.
    struct Case {
        const char* json;
        const char* warning;
    } cases[] = {
        {R"({"position": "up"})", "\"position\" must be an array of 3 numbers"},
        {R"({"children": [1, {"name": "ok"}]})", "child 0 is not a node object"},
        {R"({"children": {"name": "x"}})", "\"children\" must be an array"},
        {R"({"components": [{"speed": 1}]})", "\"type\""},
        {R"({"components": [{"type": "Probe", "speed": "fast"}]})", "\"speed\" must be a number"},
        {R"({"components": [{"type": "Probe", "tint": "#GG0000"}]})", "\"tint\" must be"},
        {R"({"components": [{"type": "Probe", "target": "No/Such"}]})", "no node \"No/Such\""},
        {R"({"components": [{"type": "Careless"}]})", "\"Careless\" could not read its fields"},
        {R"({"components": [{"type": "Probe", "sprite": "Missing/tex"}]})", "texture \"Missing/tex\""},
    };
    for (const auto& c : cases) {
        log.Clear();
        // The last argument is the name that warnings use for the template, since no file path
        // exists here.
        Node* root = res->InstantiateJson(nlohmann::json::parse(c.json), nullptr, "case");
        ASSERT_TRUE(root) << c.json;
        EXPECT_TRUE(Warned(c.warning)) << c.json;
        EXPECT_TRUE(Warned("\"case\"")) << "warnings name the template: " << c.json;
        // Holds for every row, because the only row that sets a position sets a malformed one.
        EXPECT_EQ(root->localPosition(), Vec3::Zero()) << c.json;
        // Only some rows put a Probe on the root, and each of those either spoils speed or tint or
        // leaves them out, so the defaults must survive.
        if (auto* p = root->GetComponent<Probe>()) {
            EXPECT_FLOAT_EQ(p->speed, 1) << c.json;
            EXPECT_EQ(p->tint, Color::White()) << c.json;
        }
    }
}

// Every number is checked against the range of the field it lands in before it is converted.
TEST_F(TemplateTest, NumbersOutsideTheirFieldsRangeWarnAndKeepDefaults) {
    // The spelling of a number picks the kind the JSON parser stores: 1e10 becomes floating point,
    // 10000000000 an unsigned integer and -2147483649 a signed one. Each kind needs its own way to
    // the range check. A floating-point value without a fraction, such as -3.0, still counts as
    // whole.
    struct Case {
        const char* fields;
        const char* warning; // nullptr: accepted
        // The lowest int is written as -2147483647 - 1 in the rows because 2147483648 does not fit
        // an int, so negating that literal would work in a wider type.
        int count;
        // The largest float is about 3.4e38, so 3e38 passes and 1e39 does not.
        // 18446744073709551615 is too large for count but well inside a float's range, where it is
        // rounded to 2^64.
        float speed;
    } cases[] = {
        {R"("count": 1e10)", "\"count\" is outside -2147483648..2147483647", 7, 1},
        {R"("count": 10000000000)", "\"count\" is outside", 7, 1},
        {R"("count": 18446744073709551615)", "\"count\" is outside", 7, 1},
        {R"("count": -2147483649)", "\"count\" is outside", 7, 1},
        {R"("count": -1e300)", "\"count\" is outside", 7, 1},
        {R"("count": 2.5)", "\"count\" must be a whole number", 7, 1},
        {R"("count": 2147483647)", nullptr, 2147483647, 1},
        {R"("count": -2147483648)", nullptr, -2147483647 - 1, 1},
        {R"("count": -3.0)", nullptr, -3, 1},
        {R"("speed": 1e39)", "\"speed\" is outside the range of a float", 7, 1},
        {R"("speed": -1e300)", "\"speed\" is outside the range of a float", 7, 1},
        {R"("speed": 3e38)", nullptr, 7, 3e38f},
        {R"("speed": 18446744073709551615)", nullptr, 7, 18446744073709551615.0f},
        {R"("offset": [0, 1e39, 0])", "\"offset\" holds a number outside the range of a float", 7, 1},
        {R"("tint": [1.5, 0, 0])", "\"tint\" has a colour channel outside 0..1", 7, 1},
        {R"("tint": [0, 0, 0, -0.1])", "\"tint\" has a colour channel outside 0..1", 7, 1},
    };
    for (const Case& c : cases) {
        log.Clear();
        // The fields are spliced in as text so that the numbers pass through the parser; building
        // the JSON from C++ values would fix their kinds beforehand.
        std::string json = std::string(R"({"components": [{"type": "Numbers", )") + c.fields + "}]}";
        Node* root = res->InstantiateJson(nlohmann::json::parse(json), nullptr, "numbers");
        ASSERT_TRUE(root) << json;
        auto* n = root->GetComponent<Numbers>();
        ASSERT_TRUE(n) << json;
        EXPECT_EQ(n->count, c.count) << json;
        EXPECT_EQ(n->speed, c.speed) << json;
        if (c.warning) {
            EXPECT_TRUE(Warned(c.warning)) << json;
            // One bad element discards the whole vector: [0, 1e39, 0] leaves (1, 2, 3), not (0, 2,
            // 0). The same goes for a colour with one channel out of range.
            EXPECT_EQ(n->offset, Vec3(1, 2, 3)) << json;
            EXPECT_EQ(n->tint, Color::White()) << json;
        } else {
            EXPECT_TRUE(log.Texts(LogLevel::Warning).empty()) << json;
        }
    }
    // Material files read their numbers the same way.
    Write("Mat/odd.json", R"({"shader": "S", "renderQueue": 1e10, "floats": {"_A": 1e39, "_B": 0.5}})");
    log.Clear();
    MaterialPtr m = res->LoadMaterial("Mat/odd");
    ASSERT_TRUE(m);
    // Compared with a fresh material, so the check holds whatever the default render queue is.
    EXPECT_EQ(m->renderQueue, Material("S").renderQueue);
    // The refused number reads as 0 and not as the -1 passed to GetFloat, unlike a component
    // field, which keeps its own default.
    EXPECT_EQ(m->GetFloat("_A", -1), 0.0f);
    EXPECT_EQ(m->GetFloat("_B", -1), 0.5f);
    EXPECT_TRUE(Warned("\"renderQueue\" is outside"));
    EXPECT_TRUE(Warned("\"_A\" is outside the range of a float"));
}

TEST(TemplateNumbers, FloatOfChecksTheFloatRange) {
    EXPECT_EQ(FloatOf(nlohmann::json(0.25)), 0.25f);
    EXPECT_EQ(FloatOf(nlohmann::json(-12)), -12.0f);
    EXPECT_EQ(FloatOf(nlohmann::json(1e39)), std::nullopt);
    // A string is not converted, even when its text is a number.
    EXPECT_EQ(FloatOf(nlohmann::json("1")), std::nullopt);
}

TEST_F(TemplateTest, ColoursAcceptArraysAndHex) {
    Node* root = res->InstantiateJson(nlohmann::json::parse(R"({"children": [
        {"components": [{"type": "Probe", "tint": [0.5, 0.25, 0]}]},
        {"components": [{"type": "Probe", "tint": [0, 0, 0, 0.5]}]},
        {"components": [{"type": "Probe", "tint": "#FF8000"}]},
        {"components": [{"type": "Probe", "tint": "#00000000"}]}]})"));
    ASSERT_TRUE(root);
    // Each child of the root holds one spelling of a colour, in the order of the checks below.
    auto tint = [&](size_t i) { return root->GetChild(i)->GetComponent<Probe>()->tint; };
    // Three numbers leave alpha at 1; a fourth sets it, as in the next check.
    EXPECT_EQ(tint(0), Color(0.5f, 0.25f, 0, 1));
    EXPECT_EQ(tint(1), Color(0, 0, 0, 0.5f));
    // Six hex digits give red, green and blue with full alpha: FF is 255 and 80 is 128. Eight
    // digits carry alpha last.
    EXPECT_EQ(tint(2), Color(Color32{255, 128, 0, 255}));
    EXPECT_EQ(tint(3), Color::Clear());
    EXPECT_TRUE(log.Texts(LogLevel::Warning).empty());
}

TEST_F(TemplateTest, BadTemplateFilesGiveNullAndAnError) {
    Write("Broken.json", R"({"name": )");
    Write("List.json", R"([{"name": "a"}])");
    // The first file breaks off in the middle of a value. The second is valid JSON, but its top
    // level is an array where a node object is needed.
    for (const char* path : {"Broken", "List"}) {
        log.Clear();
        EXPECT_EQ(res->Instantiate(path), nullptr) << path;
        auto errors = log.Texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << path;
        EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
    }
    // The test creates no nodes itself, so any root found here would be left over from a failed
    // build.
    EXPECT_TRUE(run->scene().roots().empty()) << "a failed build leaves nothing behind";
}

TEST_F(TemplateTest, NestedTemplatesBuildInPlaceWithOverrides) {
    Write("UIPrefabs/ColorBtton.json", R"({"name": "ColorBtton", "position": [5, 5, 0], "tag": "btn",
        "components": [{"type": "Probe", "label": "inner"}], "children": [{"name": "Text"}]})");
    // The first child overrides name and position and brings a component and a child of its own;
    // the second overrides nothing and shows the inner template as it is.
    Write("Bar.json", R"({"children": [
        {"template": "UIPrefabs/ColorBtton", "name": "Btn_1", "position": [40, 0, 0],
         "components": [{"type": "Marker"}], "children": [{"name": "Extra"}]},
        {"template": "UIPrefabs/ColorBtton"}]})");
    Node* bar = res->Instantiate("Bar");
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->ChildCount(), 2u);
    Node* first = bar->GetChild(0);
    EXPECT_EQ(first->name(), "Btn_1");
    EXPECT_EQ(first->localPosition(), Vec3(40, 0, 0));
    EXPECT_EQ(first->tag(), "btn") << "members not overridden come from the inner template";
    EXPECT_EQ(first->GetComponent<Probe>()->label, "inner");
    // Components and children listed beside the reference are added to those of the inner template
    // and do not replace them: Probe and Marker are both present, as are Text and Extra.
    EXPECT_TRUE(first->GetComponent<Marker>());
    EXPECT_TRUE(first->Find("Text"));
    EXPECT_TRUE(first->Find("Extra"));
    EXPECT_EQ(bar->GetChild(1)->name(), "ColorBtton");
    EXPECT_EQ(bar->GetChild(1)->localPosition(), Vec3(5, 5, 0));
}

TEST_F(TemplateTest, TemplateIncludingItselfStopsWithAWarning) {
    Write("Loop.json", R"({"children": [{"template": "Ping"}]})");
    Write("Ping.json", R"({"children": [{"template": "Loop"}]})");
    Node* root = res->Instantiate("Loop");
    ASSERT_TRUE(root);
    // Loop includes Ping, which includes Loop again while Loop is still being built. The build
    // stops there with a warning and keeps what it has.
    EXPECT_TRUE(Warned("includes itself"));
    // Neither file gives a name, so the included node is found under the name of its file.
    EXPECT_TRUE(root->Find("Ping"));
}

TEST_F(TemplateTest, ResourceReferencesResolveThroughTheCache) {
    const uint8_t pixel[] = {9, 9, 9, 255};
    // A single RGBA pixel is enough, since only the identity of the loaded texture matters.
    Write("Icons/star.png", *EncodePng(1, 1, pixel));
    Write("Item.json", R"({"components": [{"type": "Probe", "sprite": "Icons/star"}]})");
    Node* a = res->Instantiate("Item");
    Node* b = res->Instantiate("Item");
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->GetComponent<Probe>()->sprite);
    // Both instances must hold the same texture object, not two textures with equal pixels.
    EXPECT_EQ(a->GetComponent<Probe>()->sprite, b->GetComponent<Probe>()->sprite);
    EXPECT_EQ(res->LoadTemplate("Item"), res->LoadTemplate("Item"));
}

TEST_F(TemplateTest, InstantiatingOneTemplateTwiceGivesIndependentTrees) {
    Write("Card.json", R"({"name": "Card", "children": [{"name": "modle"}]})");
    TemplatePtr card = res->LoadTemplate("Card");
    ASSERT_TRUE(card);
    Node* a = res->Instantiate(card);
    Node* b = res->Instantiate(card);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    a->Find("modle")->SetName("changed");
    EXPECT_TRUE(b->Find("modle"));
    // Built after the rename, so this shows that the template itself was not changed, whereas the
    // line above covers an instance that already existed.
    EXPECT_EQ(res->Instantiate(card)->Find("modle")->name(), "modle");
}

TEST_F(TemplateTest, CloneCopiesTheLiveTreeThroughSavers) {
    Write("P.json", kPanel);
    Node* root = res->Instantiate("P");
    ASSERT_TRUE(root);
    // These edits exist only in the live tree. A copy made by building the template file again
    // would show \"root\" and an unscaled button.
    root->GetComponent<Probe>()->label = "edited";
    root->Find("Btn_Close")->SetLocalScale({3, 3, 3});
    root->AddComponent<Marker>();
    root->AddComponent<Unregistered>();
    Node* outside = run->scene().CreateNode("Outside");
    // Replaces the reference to the root with one that leaves the tree. The node it names also
    // becomes the copy's parent, and even so it does not belong to the copied tree.
    root->Find("Scroll View/Viewport/Content")->GetComponent<Probe>()->target = outside;
    // Drops the events of the first build, so the front of the list belongs to the copy.
    events.clear();

    Node* copy = res->Clone(root, outside);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->parent(), outside);
    EXPECT_EQ(copy->name(), "Panel_Menu");
    EXPECT_EQ(copy->tag(), "UI");
    EXPECT_EQ(copy->localPosition(), Vec3(1, 2, 3));
    EXPECT_NEAR(copy->localEulerAngles().y, 90, 1e-3);
    EXPECT_EQ(copy->Find("Btn_Close")->localScale(), Vec3(3, 3, 3));
    EXPECT_FALSE(copy->Find("Hidden")->activeSelf());
    auto* probe = copy->GetComponent<Probe>();
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->label, "edited");
    EXPECT_EQ(probe->target, copy->Find("Scroll View/Viewport/Content"))
        << "a reference inside the copied tree points into the copy";
    EXPECT_EQ(copy->Find("Scroll View/Viewport/Content")->GetComponent<Probe>()->target, nullptr)
        << "a reference outside the copied tree is dropped";
    EXPECT_TRUE(copy->GetComponent<Marker>());
    EXPECT_FALSE(copy->GetComponent<Unregistered>());
    EXPECT_TRUE(Warned("Unregistered"));
    // The copy wakes like a freshly built template, beginning with its root.
    EXPECT_EQ(events.front(), "Awake Panel_Menu");
    EXPECT_EQ(root->GetComponent<Probe>()->target, root->Find("Scroll View/Viewport/Content"))
        << "the source is untouched";
}

} // namespace
} // namespace engine::testing
