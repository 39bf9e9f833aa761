#include <gtest/gtest.h>

#include <harfbuzz/hb.h>

#include "UiFixture.h"
#include "engine/platform/Utf8.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"

namespace engine::ui::testing {
namespace {

class TextTest : public UiTest {
protected:
    void SetUp() override {
        if (!ui.fonts().Available()) GTEST_SKIP() << "no system font";
    }
    // Skips when no installed face covers the script (a machine without the Noto packages).
    bool Covered(const std::string& utf8) {
        for (char32_t c : DecodeUtf8(utf8))
            if (c != ' ' && !ui.fonts().FaceHasChar(ui.fonts().FaceFor(kDefaultFont, c), c)) return false;
        return true;
    }
    TextLayout Lay(const std::string& s, float wrap = 0) {
        TextStyle style;
        style.size = 40;
        return LayoutText(ui.fonts(), s, style, {0, -400, 4000, 400}, wrap);
    }
};

TEST_F(TextTest, EveryScriptOfTheGameShapesToRealGlyphs) {
    struct Case {
        const char* script;
        const char* text;
    };
    // The game's twelve languages' scripts, plus Arabic for right-to-left shaping.
    const Case cases[] = {{"Simplified Chinese", "涂色游戏"},
                          {"Traditional Chinese", "塗色遊戲"},
                          {"Japanese", "ぬりえ ゲーム"},
                          {"Korean", "색칠 놀이"},
                          {"Thai", "ระบายสี"},
                          {"Vietnamese", "Tô màu theo số"},
                          {"Russian", "Раскраска"},
                          {"French", "Coloriez à l'œil"},
                          {"Arabic", "مرحبا بالعالم"}};
    std::string missing;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        if (!Covered(c.text)) {
            missing += std::string(" ") + c.script;
            continue;
        }
        TextLayout layout = Lay(c.text);
        ASSERT_FALSE(layout.glyphs.empty());
        for (const LaidGlyph& g : layout.glyphs)
            EXPECT_NE(g.glyph, 0u) << "missing glyph (.notdef)";
        EXPECT_GT(layout.width, 40);
        EXPECT_EQ(layout.lines, 1);
        // Every glyph rasterises into the atlas, spaces excepted.
        int drawn = 0, spaces = 0;
        for (const LaidGlyph& g : layout.glyphs)
            drawn += ui.fonts().Glyph(g.face, g.glyph, 40).page >= 0;
        for (char32_t ch : DecodeUtf8(c.text))
            spaces += ch == ' ';
        EXPECT_EQ(drawn, int(layout.glyphs.size()) - spaces);
    }
    // Machines without the Noto packages (scripts/setup installs them) skip what they cannot show.
    if (!missing.empty()) GTEST_SKIP() << "no font for" << missing;
}

TEST_F(TextTest, ArabicJoinsAndRunsRightToLeft) {
    const std::string word = "سلم"; // three letters that join
    if (!Covered(word)) GTEST_SKIP() << "no Arabic font";
    TextLayout joined = Lay(word);
    TextLayout isolated = Lay("س");
    ASSERT_EQ(joined.glyphs.size(), 3u);
    ASSERT_EQ(isolated.glyphs.size(), 1u);
    // Contextual shaping: the initial form of the first letter is not its isolated form.
    const LaidGlyph* first = &joined.glyphs[0];
    for (const LaidGlyph& g : joined.glyphs)
        if (g.origin.x > first->origin.x) first = &g; // the rightmost glyph is the first letter
    EXPECT_NE(first->glyph, isolated.glyphs[0].glyph);
    // Right-to-left: the first letter sits at the right end of the word.
    EXPECT_GT(first->origin.x, joined.glyphs[0].origin.x - 1e-3f);
}

TEST_F(TextTest, NumbersInsideArabicReadLeftToRight) {
    const std::string text = "بالأرقام 123";
    if (!Covered(text)) GTEST_SKIP() << "no Arabic font";
    TextLayout layout = Lay(text);
    // The digits (characters 9 to 11) come last in reading order, so they sit at the left end,
    // in their own order.
    ASSERT_EQ(DecodeUtf8(text)[9], U'1');
    std::vector<float> digitX(3);
    int found = 0;
    for (const LaidGlyph& g : layout.glyphs)
        if (g.character >= 9 && g.character <= 11) {
            digitX[g.character - 9] = g.origin.x;
            ++found;
        }
    ASSERT_EQ(found, 3);
    EXPECT_LT(digitX[0], digitX[1]);
    EXPECT_LT(digitX[1], digitX[2]);
    for (const LaidGlyph& g : layout.glyphs)
        EXPECT_GE(g.origin.x, digitX[0] - 1e-3f);
}

TEST_F(TextTest, WrapsAtSpacesAndFitsBest) {
    TextLayout one = Lay("Colour the whole model by numbers");
    TextLayout wrapped = Lay("Colour the whole model by numbers", 300);
    EXPECT_EQ(one.lines, 1);
    EXPECT_GT(wrapped.lines, 1);
    EXPECT_LE(wrapped.width, 300 + 1e-3f);
    // CJK breaks between characters.
    if (Covered("涂色游戏涂色游戏")) {
        EXPECT_EQ(Lay("涂色游戏涂色游戏", 170).lines, 2);
    }

    Node* root = Root("UI");
    RectTransform* rt = Box("Label", root, {}, {300, 60});
    auto* text = rt->node()->AddComponent<Text>();
    text->SetText("Gallery of every model");
    text->bestFit = true;
    text->minSize = 10;
    text->maxSize = 80;
    text->wrap = false;
    ui.Layout();
    const TextLayout& fit = text->CurrentLayout();
    EXPECT_LE(fit.width, 300 + 0.01f);
    EXPECT_LT(fit.size, 80);
    EXPECT_GE(fit.size, 10);
    // One size larger would not fit.
    TextStyle bigger = text->style;
    bigger.size = fit.size + 1;
    TextLayout over = LayoutText(ui.fonts(), text->text(), bigger, rt->rect(), 0);
    EXPECT_TRUE(over.width > 300 || over.height > 60);
    EXPECT_NEAR(text->preferredWidth(), Lay("Gallery of every model").width, 1e-3);
}

// The characters that open and close each laid line, read from where the glyphs sit (left to
// right text: a new line starts where the baseline drops).
std::vector<std::pair<char32_t, char32_t>> LineEnds(const TextLayout& layout, const std::u32string& text) {
    std::vector<std::pair<char32_t, char32_t>> lines;
    float baseline = 0;
    for (size_t i = 0; i < layout.glyphs.size(); ++i) {
        const LaidGlyph& g = layout.glyphs[i];
        char32_t c = text[g.character];
        if (i == 0 || g.origin.y < baseline - 1e-3f) lines.push_back({c, c});
        lines.back().second = c;
        baseline = g.origin.y;
    }
    return lines;
}

TEST_F(TextTest, NoLineStartsWithClosingPunctuationOrEndsWithAnOpeningBracket) {
    const std::u32string kNoStart = U"。、，．！？」』）】〉》!?;:", kNoEnd = U"「『（【〈《";
    struct Case {
        const char* text;
        const char* widest; // the widest piece that may not be broken, which any line must hold
    };
    const Case cases[] = {
        {"请给我们一点鼓励吧，谢谢！暂时没有可播放的视频，请稍后再试。喜欢我们的游戏吗？", "吗？"},
        {"「応援してもらえるとうれしいです。」ありがとう！このゲーム、気に入りましたか？（ぜひ評価を）",
         "す。」"},
        {"Vous aimez notre jeu ? Donnez-lui une note ! Réessayez plus tard : merci !", "Réessayez"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (!Covered(c.text)) continue;
        std::u32string text = DecodeUtf8(c.text);
        int wrapped = 0;
        // Every width up to twelve em, so that a break falls next to every character.
        for (float width = Lay(c.widest).width + 1; width <= 480; width += 5) {
            TextLayout layout = Lay(c.text, width);
            wrapped += layout.lines > 1;
            for (const auto& [first, last] : LineEnds(layout, text)) {
                EXPECT_EQ(kNoStart.find(first), std::u32string::npos)
                    << "a line starts with U+" << std::hex << uint32_t(first) << " at " << width;
                EXPECT_EQ(kNoEnd.find(last), std::u32string::npos)
                    << "a line ends with U+" << std::hex << uint32_t(last) << " at " << width;
            }
        }
        EXPECT_GT(wrapped, 0);
    }
}

TEST_F(TextTest, KoreanWrapsBetweenWordsNotInsideThem) {
    const std::string utf8 = "저희에게 응원 한마디 부탁드려요. 감사합니다!";
    if (!Covered(utf8)) GTEST_SKIP() << "no Korean font";
    std::u32string text = DecodeUtf8(utf8);
    float widestWord = std::max(Lay("부탁드려요.").width, Lay("감사합니다!").width);
    for (float width = widestWord + 1; width <= 480; width += 5) {
        TextLayout layout = Lay(utf8, width);
        float baseline = 0;
        for (size_t i = 0; i < layout.glyphs.size(); ++i) {
            const LaidGlyph& g = layout.glyphs[i];
            if (i > 0 && g.origin.y < baseline - 1e-3f) {
                EXPECT_EQ(text[g.character - 1], U' ') << "a word split at " << width;
            }
            baseline = g.origin.y;
        }
    }
    EXPECT_GT(Lay(utf8, 300).lines, 1);
}

// A label whose window pops in (scale 0 to 1) must not rasterise its glyphs at every
// intermediate size: the atlas would grow with every frame of the animation.
TEST_F(TextTest, ScaledLabelsReuseTheirGlyphs) {
    Node* root = Root("UI");
    RectTransform* panel = Box("Panel", root, {}, {600, 200});
    RectTransform* rt = Box("Label", panel->node(), {}, {600, 200});
    rt->node()->AddComponent<Text>()->SetText("Do you like our game?");
    DrawList list;
    ui.BuildDrawList(list);
    size_t glyphs = ui.fonts().GlyphCount();
    ASSERT_GT(glyphs, 0u);
    for (int i = 0; i <= 20; ++i) {
        panel->node()->SetLocalScale(Vec3::One() * (float(i) / 20));
        ui.BuildDrawList(list);
    }
    EXPECT_EQ(ui.fonts().GlyphCount(), glyphs);
}

} // namespace
} // namespace engine::ui::testing
