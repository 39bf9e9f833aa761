// The window templates under "UIPrefabs/" against the code that looks nodes up in them.
#include <gtest/gtest.h>

#include <algorithm>

#include "WindowFixture.h"
#include "ui/UIWindowContentCheck.h"

namespace uitest {
namespace {

// True if a single problem both begins with start and contains text; two problems that each meet
// one condition do not count. Callers end start with a colon, so that a template path does not
// also match a longer path beginning the same way.
bool Mentions(const std::vector<std::string>& problems, std::string_view start, std::string_view text) {
    return std::any_of(problems.begin(), problems.end(), [&](const std::string& p) {
        return p.starts_with(start) && p.find(text) != std::string::npos;
    });
}

// The shipped content: every template builds cleanly and the UI root has what the manager needs.
TEST(WindowContentTest, ShippedTemplatesBuildAndTheUiRootHasWhatTheManagerLooksUp) {
    // This test uses no fixture, so it registers the component types and builds its engine itself,
    // against the real resource folder.
    engine::ui::RegisterUiComponents();
    engine::Engine run;
    auto& res = engine::InstallResources(run, TESSERA_RESOURCES_DIR);
    std::vector<std::string> templates = ListWindowTemplates(res);
    EXPECT_NE(std::find(templates.begin(), templates.end(), "UIPrefabs/UI Root"), templates.end());
    // Window classes of this module's own; the game's windows check theirs with the same call.
    std::vector<const UIWindowClass*> classes;
    // The class list is empty, so only the templates and the UI root are checked here. The last
    // argument keeps the check lenient: component types it does not know are not reported.
    std::vector<std::string> problems = CheckWindowContent(run, classes, false);
    for (const std::string& p : problems)
        ADD_FAILURE() << p;
}

// The first two paths exist in the Window template and the third does not, so exactly one of the
// three should be reported.
struct DriftWin : ProbeWindow {
    static constexpr UIResPathAttribute UIResPath{kWindow};
    static constexpr std::string_view UINodePaths[] = {"Btn_Ok", "Popup/Btn_Inner", "Btn_Gone"};
};
// SetUp writes no template at this path.
struct LostWin : ProbeWindow {
    static constexpr UIResPathAttribute UIResPath{"UIPrefabs/Test/Lost"};
};

class WindowContentDriftTest : public WindowTest {};

TEST_F(WindowContentDriftTest, TheCheckNamesEveryTemplateThatDriftedFromItsCode) {
    // Replaces the real root template that SetUp copied. This one still has its Canvas but lacks
    // the UICamera node.
    Write("UIPrefabs/UI Root", R"({"children": [{"name": "Canvas", "components": [{"type": "Canvas"}]}]})");
    // The JSON stops in the middle of the object, so it cannot be parsed.
    Write("UIPrefabs/Test/Broken", R"({"name": "Broken", )");
    Write("UIPrefabs/Test/Odd", R"({"components": [{"type": "NoSuchComponent"}]})");
    std::vector<const UIWindowClass*> classes = {&UIWindowRegistry::Register<DriftWin>(),
                                                 &UIWindowRegistry::Register<LostWin>(),
                                                 &UIWindowRegistry::Register<NoPathWin>()};
    // Strictness should change the result for unknown component types alone. Running twice on one
    // engine also shows that the first check leaves nothing behind that disturbs the second.
    for (bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "strict" : "lenient");
        std::vector<std::string> problems = CheckWindowContent(*run, classes, strict);
        EXPECT_TRUE(Mentions(problems, "UIPrefabs/UI Root:", "UICamera"));
        EXPECT_TRUE(Mentions(problems, "UIPrefabs/Test/Broken:", "does not build"));
        EXPECT_TRUE(Mentions(problems, "UIPrefabs/Test/Window:", "DriftWin looks up \"Btn_Gone\""));
        EXPECT_FALSE(Mentions(problems, "UIPrefabs/Test/Window:", "Btn_Inner"));
        EXPECT_TRUE(Mentions(problems, "UIPrefabs/Test/Lost:", "does not build"));
        // Without a path there is no template to name, so the problem starts with the class name
        // instead.
        EXPECT_TRUE(Mentions(problems, "NoPathWin:", "no template path"));
        // Compares two booleans: the unknown component must be reported in the strict round and
        // must be absent in the lenient one.
        EXPECT_EQ(Mentions(problems, "UIPrefabs/Test/Odd:", "NoSuchComponent"), strict);
        EXPECT_TRUE(run->scene().roots().empty()) << "nothing built by the check is left behind";
    }
}

} // namespace
} // namespace uitest
