/*
 * Checks that save records and level maps survive being written and read back, and that damaged
 * input is handled in a known way. Record tests go through JsonHelper in a text and a binary form,
 * or call recordjson directly where the list of unreadable members matters. The two readers differ
 * in strictness: a record keeps the default for a member of the wrong type and reads on, while one
 * bad value makes a whole level map fail with a reason. The level map parser is also compared with
 * a DOM reference, which decides the expected outcome for each text.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/core/Log.h"

#include "fuzz/LevelMapDomReference.h"
#include "savedata/JsonHelper.h"
#include "savedata/LevelMapParser.h"
#include "savedata/Records.h"

using JsonUtil::JsonHelper;
using JsonUtil::JsonLib;

namespace {

// Writes the record and reads it back in the same form. If the read fails, the test is marked
// failed and a default record is returned, so the caller's comparisons still run and show which
// members differ.
template <class T>
T RoundTrip(const T& rec, JsonLib lib) {
    auto text = JsonHelper::ToJson(&rec, lib);
    EXPECT_TRUE(text.has_value());
    auto back = JsonHelper::ToObject<T>(*text, lib);
    EXPECT_TRUE(back.has_value());
    return back.value_or(T{});
}

TEST(RecordJson, EveryRecordRoundTripsInBothForms) {
    UserDate u;
    u.Level = "小狗";
    // One third has no exact short decimal, so the equality check below fails if the writer drops
    // a digit that the float needs.
    u.pro = 1.0f / 3.0f;
    u.pros = {{"螺旋桨飞机", 0.1f}, {"b", 1.0f}};
    u.curentState = CurentState::GamingState;
    u.tagforCustoms_clearance15 = true;
    GameDate g;
    g.Level = 2;
    g.SceneMap = {{"17", 1}, {"3", 0}};
    g.userPoints = {{"0", {5, 6, 7}}};
    CreatModel c;
    c.usingNames = {"tree", "car"};
    c.models["tree"] = ModelEnmy{"tree", 1.5f, -2.25f, 0.1f, 0, 0.7071068f, 0, 0.7071068f, 1, 1, 1, 3000};
    c.Times = 4;
    TimeforGame t;
    t.gameStartTime = "2026-12-22";
    t.stepnumber = 2900;
    GlobalDate gd;
    gd.completion_lowerLimit = 0.35f;
    for (JsonLib lib : {JsonLib::Text, JsonLib::Binary}) {
        UserDate u2 = RoundTrip(u, lib);
        EXPECT_EQ(u2.Level, u.Level);
        EXPECT_EQ(u2.pro, u.pro) << "floats read back to the same value";
        EXPECT_EQ(u2.pros, u.pros);
        EXPECT_EQ(u2.curentState, CurentState::GamingState);
        EXPECT_TRUE(u2.tagforCustoms_clearance15);
        GameDate g2 = RoundTrip(g, lib);
        EXPECT_EQ(g2.SceneMap, g.SceneMap);
        EXPECT_EQ(g2.userPoints, g.userPoints);
        CreatModel c2 = RoundTrip(c, lib);
        EXPECT_EQ(c2.usingNames, c.usingNames);
        EXPECT_EQ(c2.models["tree"].Localpoint_Y, -2.25f);
        EXPECT_EQ(c2.models["tree"].rota_w, 0.7071068f);
        EXPECT_EQ(c2.models["tree"].XRenderQueue, 3000);
        TimeforGame t2 = RoundTrip(t, lib);
        EXPECT_EQ(t2.gameStartTime, t.gameStartTime);
        // StepTime was never set on the source record, so it must come back as absent and not as
        // an empty text.
        EXPECT_FALSE(t2.StepTime.has_value());
        EXPECT_EQ(RoundTrip(gd, lib).completion_lowerLimit, 0.35f);
    }
}

TEST(RecordJson, TextFormUsesTheStoredNamesAndPlainNumbers) {
    UserDate u;
    u.pro = 0.1f;
    u.curentState = CurentState::GamOverState;
    std::string text = *JsonHelper::ToJson(&u);
    EXPECT_NE(text.find("\"curentState\":2"), std::string::npos) << text;
    EXPECT_NE(text.find("\"pro\":0.1"), std::string::npos) << "no widened-float digits: " << text;
    // Widened to double, 0.1f is 0.10000000149011612. That text would still pass the search for
    // 0.1 above, so the run of zeros is looked for separately.
    EXPECT_EQ(text.find("0.100000"), std::string::npos) << text;
    TimeforGame t;
    // An unset optional is written out as null under its name; the member is not left out of the
    // text.
    EXPECT_NE(JsonHelper::ToJson(&t)->find("\"gameStartTime\":null"), std::string::npos);
}

// Stored texts are compared and read by older versions: the direct writer gives exactly the bytes
// of the tree writer, for keys and texts that need escapes, bad UTF-8, odd numbers and empties.
TEST(RecordJson, TextWriterGivesTheTreeWritersBytes) {
    // Takes any record type and compares the two writers byte for byte. The log is captured
    // because some records below hold NaN or broken UTF-8, and writing such values reports errors.
    auto same = [](const auto& rec) {
        engine::LogCapture log;
        const std::string tree = recordjson::Dump(recordjson::ToValue(rec));
        EXPECT_EQ(recordjson::Write(rec), tree);
    };
    GameDate g;
    g.Level = -3;
    g.Index_Hight = 2147483647;
    // The smallest int is spelled as -2147483647 - 1 because the literal 2147483648 does not fit
    // in an int. In the bad key, 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is a plain bracket
    // and cannot continue it.
    g.SceneMap = {{"0", 1},         {"10", 0},
                  {"9", 1},         {"65535", -2147483647 - 1},
                  {"q\"uote\\", 1}, {"tab\t\x01\x1f", 0},
                  {"小狗", 1},      {"bad \xC3\x28", 0},
                  {"", 1},          {"\x7f", 0}};
    g.userPoints = {{"0", {5, -6, 7}}, {"1", {}}, {"Z", {0}}};
    same(g);
    same(GameDate{});
    UserDate u;
    u.Level = "螺旋桨飞机";
    u.pro = 1.0f / 3.0f;
    // These values cover the forms where two number writers most easily part: large and small
    // exponents, the sign of negative zero, a whole number, and NaN, which JSON cannot express.
    u.pros = {{"a", 0.1f}, {"b", 1e20f}, {"c", -0.0f},
              {"d", 1.0f}, {"e", 1e-7f}, {"nan", std::numeric_limits<float>::quiet_NaN()}};
    u.LastGMap = "fine \xFF";
    u.curentState = CurentState::GamOverState;
    same(u);
    CreatModel c;
    c.usingNames = {"tree", "car \"x\""};
    c.models["tree"] = ModelEnmy{"tree", 1.5f, -2.25f, 0.1f, 0, 0.7071068f, 0, 0.7071068f, 1, 1, 1, 3000};
    same(c);
    TimeforGame t;
    t.StepTime = "2026-12-22 10:00";
    same(t);
    same(GlobalDate{});
    same(Currency{});
    same(Guide{});
}

TEST(RecordJson, MissingMembersKeepDefaults) {
    // Only one member is present. The others must keep the values the record type gives them,
    // including defaults that are not zero or empty, such as Level and PropGuide.
    auto u = JsonHelper::ToObject<UserDate>(R"({"Gametimes": 4})");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->Gametimes, 4);
    EXPECT_EQ(u->Level, "螺旋桨飞机");
    EXPECT_TRUE(u->PropGuide);
    EXPECT_EQ(u->curentState, CurentState::NUll);
}

TEST(RecordJson, TextsThatAreNotTheRecordGiveNone) {
    // Balanced brackets, so the text is well formed and only its depth can be the reason for
    // refusing it.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    const char* cases[] = {
        "",                      // empty: absent
        "{\"Gametimes\": ",      // truncated
        "not json",              //
        "[1, 2]",                // not an object
        "{\"Gametimes\": 4} {}", // trailing text
    };
    for (const char* c : cases)
        EXPECT_FALSE(JsonHelper::ToObject<UserDate>(c).has_value()) << c;
    EXPECT_FALSE(JsonHelper::ToObject<UserDate>(deep).has_value()) << "deep nesting is refused";
    // The same nesting under a name the record does not have: skipping an unknown member must be
    // bounded too, or a deep value could exhaust the stack.
    EXPECT_FALSE(JsonHelper::ToObject<UserDate>("{\"x\":" + deep + "}").has_value());
    EXPECT_FALSE(JsonHelper::ToObjectFromBinary<UserDate>({}).has_value());
    EXPECT_FALSE(JsonHelper::ToObjectFromBinary<UserDate>({0xff, 0x00, 0x13}).has_value());
    std::vector<uint8_t> deepCbor(100000, 0x81); // arrays of one, nested 100,000 deep
    EXPECT_FALSE(JsonHelper::ToObjectFromBinary<UserDate>(deepCbor).has_value());
    // The claimed length is far beyond what the nine bytes given could hold, so the reader must
    // fail on the missing items and not reserve memory for the count.
    EXPECT_FALSE(
        JsonHelper::ToObjectFromBinary<UserDate>({0x9b, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}))
        << "an array claiming 2^64 items";
}

TEST(RecordJson, MembersOfTheWrongTypeKeepTheirDefaultsAndTheRestIsRead) {
    struct Case {
        const char* text;
        const char* problem; // the member the read names
    };
    // Each text puts a good completcount after the bad member, which proves that reading went on.
    // 99999999999 is beyond a 32-bit int, and 1e39 and -1e300 fit a double but not a float, whose
    // limit is about 3.4e38. 4.5 must be refused, not cut to 4.
    const Case cases[] = {
        {R"({"Gametimes": "four", "completcount": 7})", "\"Gametimes\""},
        {R"({"Gametimes": 4.5, "completcount": 7})", "\"Gametimes\""},
        {R"({"Gametimes": 99999999999, "completcount": 7})", "\"Gametimes\""},
        {R"({"IsGuide": 1, "completcount": 7})", "\"IsGuide\""},
        {R"({"pro": null, "completcount": 7})", "\"pro\""},
        {R"({"pro": 1e39, "completcount": 7})", "\"pro\""},
        {R"({"pro": -1e300, "completcount": 7})", "\"pro\""},
        {R"({"pros": [], "completcount": 7})", "\"pros\""},
    };
    for (const Case& c : cases) {
        recordjson::Problems problems;
        UserDate u;
        // Read returns true although a member was refused: false is for a text that is not the
        // record at all. What was skipped is told only through the problems list.
        ASSERT_TRUE(recordjson::Read(c.text, u, &problems)) << c.text;
        EXPECT_EQ(u.completcount, 7) << c.text;
        EXPECT_EQ(u.Gametimes, 0) << c.text;
        EXPECT_FALSE(u.IsGuide) << c.text;
        EXPECT_EQ(u.pro, 0.0f) << c.text;
        EXPECT_EQ(problems.count, 1u) << c.text;
        EXPECT_EQ(problems.Describe(), c.problem) << c.text;
        EXPECT_TRUE(JsonHelper::ToObject<UserDate>(c.text).has_value()) << c.text;
    }
    // One bad entry of a map costs only that entry.
    recordjson::Problems problems;
    UserDate u;
    ASSERT_TRUE(recordjson::Read(R"({"pros": {"a": 0.5, "b": "x", "c": null, "d": 1}})", u, &problems));
    // The outer parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ(u.pros, (std::map<std::string, float>{{"a", 0.5f}, {"d", 1.0f}}));
    // Problems inside a map are named by their path, member and key joined with a dot, and are
    // listed in the order of the text.
    EXPECT_EQ(problems.Describe(), "\"pros.b\", \"pros.c\"");
    // The largest float is written as a decimal a little above it, and must read back.
    UserDate largest;
    // The largest float is about 3.40282347e38, and a short decimal for it such as 3.4028235e38 is
    // slightly more. A range check that compares the parsed double with the float limit directly
    // would refuse the writer's own output.
    largest.pro = std::numeric_limits<float>::max();
    largest.pros = {{"a", -std::numeric_limits<float>::max()}};
    // Start from an empty list, so that the two names left by the read above cannot count against
    // this one.
    problems = {};
    UserDate largestBack;
    ASSERT_TRUE(recordjson::Read(*JsonHelper::ToJson(&largest), largestBack, &problems));
    EXPECT_TRUE(problems.empty()) << problems.Describe();
    EXPECT_EQ(largestBack.pro, largest.pro);
    EXPECT_EQ(largestBack.pros, largest.pros);
    // A binary record can hold NaN itself; no save could write it back, so it keeps the default.
    const std::vector<uint8_t> cbor = {0xa2, 0x63, 'p', 'r', 'o', 0xf9, 0x7e, 0x00, 0x69, 'G',
                                       'a',  'm',  'e', 't', 'i', 'm',  'e',  's',  0x03};
    auto fromCbor = JsonHelper::ToObjectFromBinary<UserDate>(cbor);
    ASSERT_TRUE(fromCbor);
    EXPECT_EQ(fromCbor->pro, 0.0f);
    // Gametimes comes after the refused member in the bytes, so the value 3 shows that the binary
    // reader also carries on.
    EXPECT_EQ(fromCbor->Gametimes, 3);
    // Nested records and lists the same way.
    GameDate g;
    ASSERT_TRUE(recordjson::Read(R"({"userPoints": {"0": [1, "x", 3]}, "BoxHight": true, "Layer": 4})", g));
    // A refused list item is dropped, not replaced by zero, so later items move up: the 3 at index
    // 2 of the text ends at index 1.
    EXPECT_EQ(g.userPoints.at("0"), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(g.BoxHight, 1);
    EXPECT_EQ(g.Layer, 4);
    CreatModel c;
    ASSERT_TRUE(recordjson::Read(R"({"models": {"tree": {"rota_x": "?", "rota_y": 0.5}}})", c));
    EXPECT_EQ(c.models.at("tree").rota_y, 0.5f);
}

TEST(RecordJson, NonFiniteFloatsAreWrittenAsZeroAndTheTextReadsBack) {
    UserDate u;
    u.pro = std::numeric_limits<float>::quiet_NaN();
    u.pros = {{"a", std::numeric_limits<float>::infinity()}, {"b", 0.5f}};
    u.Gametimes = 3;
    ModelEnmy m;
    m.rota_w = -std::numeric_limits<float>::infinity();
    for (JsonLib lib : {JsonLib::Text, JsonLib::Binary}) {
        // A fresh capture for each form, so the text pass cannot satisfy the error check for the
        // binary pass.
        engine::LogCapture log;
        auto text = JsonHelper::ToJson(&u, lib);
        ASSERT_TRUE(text);
        // The reader refuses null for a float, as the wrong-type cases show, so a null here would
        // make the writer's output unreadable for that member.
        EXPECT_EQ(text->find("null"), std::string::npos) << *text;
        EXPECT_TRUE(log.HasErrors()) << "a value that cannot be saved is reported";
        recordjson::Problems problems;
        auto back = JsonHelper::ToObject<UserDate>(*text, lib);
        ASSERT_TRUE(back) << "a write never gives a text its reader refuses";
        EXPECT_EQ(back->pro, 0.0f);
        EXPECT_EQ(back->pros, (std::map<std::string, float>{{"a", 0.0f}, {"b", 0.5f}}));
        EXPECT_EQ(back->Gametimes, 3);
        auto mBack = JsonHelper::ToObject<ModelEnmy>(*JsonHelper::ToJson(&m, lib), lib);
        ASSERT_TRUE(mBack);
        EXPECT_EQ(mBack->rota_w, 0.0f);
    }
    recordjson::Problems problems;
    UserDate strict;
    // ToObject succeeds even when members are refused, so a successful read alone proves little.
    // The empty problems list shows that the zeros were really written and are not defaults
    // standing in for skipped members.
    ASSERT_TRUE(recordjson::Read(*JsonHelper::ToJson(&u), strict, &problems));
    EXPECT_TRUE(problems.empty()) << problems.Describe();
}

TEST(RecordJson, InvalidUtf8IsReplacedWhenWritingInsteadOfThrowing) {
    UserDate u;
    u.Level = "bad \xC3\x28 name \xFF";
    // The key ends in the middle of a three-byte sequence, so map keys need the same repair as
    // values.
    u.pros = {{"key \xE2\x82", 0.5f}};
    u.LastGMap = "fine 小狗";
    engine::LogCapture log;
    std::optional<std::string> text;
    // The result is declared outside because the macro runs its statement in a scope of its own.
    ASSERT_NO_THROW(text = JsonHelper::ToJson(&u));
    ASSERT_TRUE(text);
    EXPECT_TRUE(log.HasErrors());
    auto back = JsonHelper::ToObject<UserDate>(*text);
    ASSERT_TRUE(back);
    // Only the broken byte is replaced, by U+FFFD (EF BF BD). The 0x28 after 0xC3 is a valid
    // character by itself and stays as the opening bracket.
    EXPECT_EQ(back->Level, "bad \xEF\xBF\xBD( name \xEF\xBF\xBD");
    EXPECT_EQ(back->pros.size(), 1u);
    EXPECT_EQ(back->LastGMap, "fine 小狗");
}

TEST(RecordJson, NestingIsBoundedWhileParsing) {
    // With the enclosing object, this text is 101 levels deep and the one below is 51. The limit
    // must lie between them, and a change to it has to keep both results.
    std::string deepValue = std::string(100, '[') + std::string(100, ']');
    EXPECT_FALSE(recordjson::ParseUntrusted("{\"x\": " + deepValue + "}").has_value());
    std::string fine = std::string(50, '[') + std::string(50, ']');
    EXPECT_TRUE(recordjson::ParseUntrusted("{\"x\": " + fine + "}").has_value());
}

TEST(RecordJson, NoObjectGivesNoTextAndFilesRoundTrip) {
    EXPECT_FALSE(JsonHelper::ToJson<UserDate>(nullptr).has_value());
    EXPECT_FALSE(JsonHelper::ToJsonFile<Guide>(nullptr, "/tmp/x"));
    Guide g{true};
    EXPECT_FALSE(JsonHelper::ToJsonFile(&g, ""));
    std::string path = testing::TempDir() + "/guide.json";
    // Both passes use one path, so the binary pass also checks that writing replaces the text file
    // already there. The reader must be given the form that was written.
    for (JsonLib lib : {JsonLib::Text, JsonLib::Binary}) {
        ASSERT_TRUE(JsonHelper::ToJsonFile(&g, path, lib));
        auto back = JsonHelper::ToObjectWithPath<Guide>(path, lib);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->CreatSceneGuide);
    }
    EXPECT_FALSE(JsonHelper::ToObjectWithPath<Guide>(testing::TempDir() + "/none.json").has_value());
    EXPECT_FALSE(JsonHelper::ToObjectWithPath<Guide>("").has_value());
}

TEST(LevelMapParser, KeepsLevelsInTextOrderAndCellsInFileOrder) {
    auto map = ParseLevelMap(R"({"2":[{"x":1,"y":2,"z":3,"Index":4,"ISdyeing":0,"r":255,"g":0,"b":7,"id":9}],
        "10":[{"id":5,"x":0,"y":0,"z":0,"Index":1,"ISdyeing":1,"r":1,"g":2,"b":3,"extra":[1]},{"id":6}]})");
    ASSERT_TRUE(map);
    ASSERT_EQ(map->size(), 2u);
    // Levels are keyed by text, not by number, so "10" sorts before "2" although it comes second
    // in the input.
    EXPECT_EQ(map->begin()->first, "10");
    const auto& ten = map->at("10");
    ASSERT_EQ(ten.size(), 2u);
    EXPECT_EQ(ten[0].id, 5);
    EXPECT_EQ(ten[0].ISdyeing, 1);
    // This cell gives only its id, so absent members are allowed, and the unknown "extra" array in
    // the cell before it was skipped without losing its place.
    EXPECT_EQ(ten[1].id, 6);
    const VoxelInfo& v = map->at("2")[0];
    EXPECT_EQ((std::tuple{v.x, v.y, v.z, v.Index, v.r, v.g, v.b, v.id}),
              (std::tuple{1, 2, 3, 4, 255, 0, 7, 9}));
}

TEST(LevelMapParser, RejectsMalformedMapsWithAReason) {
    // Colours must be 0 to 255, so 256 and -1 fail, 1.5 is not a whole number, and 3000000000 is
    // above the 32-bit limit of 2147483647. Other cases have the wrong shape, stop early or carry
    // text after the map.
    const char* cases[] = {
        "",
        "[]",
        R"({"0": {}})",
        R"({"0": [1]})",
        R"({"0": [{"x": "1"}]})",
        R"({"0": [{"r": 256}]})",
        R"({"0": [{"g": -1}]})",
        R"({"0": [{"x": 1.5}]})",
        R"({"0": [{"id": 3000000000}]})",
        R"({"0": [{"x": 1}])",
        R"({"0": []} trailing)",
        R"({"0": []} {"1": []})",
        // Broken values in members nobody reads still make the text invalid.
        R"({"0": [{"x": 1, "extra": [1,]}]})",
        R"({"0": [{"x": 1, "note": "bad \q escape"}]})",
        R"({"0": [{"x": 1, "flag": tru}]})",
        R"({"0": [{"x": 01}]})",
    };
    for (const char* c : cases) {
        std::string error;
        EXPECT_FALSE(ParseLevelMap(c, &error).has_value()) << c;
        EXPECT_FALSE(error.empty()) << c;
    }
    const std::string deep = std::string(1100, '[') + std::string(1100, ']');
    EXPECT_FALSE(ParseLevelMap(R"({"0": [{"deep": )" + deep + "}]}").has_value()) << "nesting is bounded";
    EXPECT_TRUE(ParseLevelMap(R"({})").has_value()) << "an empty map is a valid map";
    // The escapes spell "0" and "id", so names must be compared after unescaping. The value 1.0 is
    // accepted because it is whole, unlike the 1.5 refused above.
    auto spaced = ParseLevelMap(" {\"\\u0030\" : [ { \"i\\u0064\" : 8 , \"x\" : 1.0 } ] } \n");
    ASSERT_TRUE(spaced) << "white space, escaped names and whole floats";
    EXPECT_EQ(spaced->at("0")[0].id, 8);
    EXPECT_EQ(spaced->at("0")[0].x, 1);
}

TEST(LevelMapParser, ReadsWhatItWrites) {
    LevelMap m;
    // Cell i has y = 2 * i and id = 1000 + i, so index 49 must come back with y 98 and id 1049. A
    // lost or reordered cell would change them.
    for (int i = 0; i < 50; ++i)
        m["0"].push_back({i, i * 2, 0, i % 20, i % 2, 10, 20, 30, 1000 + i});
    m["1"].push_back({1, 1, 1, 1, 0, 0, 0, 0, 7});
    auto back = ParseLevelMap(WriteLevelMap(m));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->at("0").size(), 50u);
    EXPECT_EQ(back->at("0")[49].id, 1049);
    EXPECT_EQ(back->at("0")[49].y, 98);
}

// Texts in and around the writers' plain layout, which has a reader of its own: each must be read,
// or refused, as the DOM parser the game's parser replaced reads it, with the text copied or in place.
void ExpectReadAsReference(const std::string& text) {
    LevelMap expected;
    const bool ok = levelmap_reference::ParseWithDom(text, expected, nullptr);
    // The in-place parser gets a view of the text alone, with kLevelMapPadding zero bytes behind
    // it in the same buffer. The padding is not part of the text and must not be counted in the
    // view's length.
    const std::string padded = text + std::string(kLevelMapPadding, '\0');
    std::string error;
    // Both parses finish before the loop body starts. Only the copying one is given the error
    // text, so the check at the end speaks for that one alone.
    for (const auto& map :
         {ParseLevelMap(text, &error), ParseLevelMapInPlace(std::string_view(padded.data(), text.size()))}) {
        // A failed ASSERT leaves only this helper, so the calling test still goes on to its next
        // text.
        ASSERT_EQ(map.has_value(), ok) << text;
        if (!ok) continue;
        ASSERT_EQ(map->size(), expected.size()) << text;
        for (const auto& [level, cells] : expected) {
            // Equal map sizes together with each expected level being found mean that the two maps
            // have the same levels and no extra ones.
            ASSERT_EQ(map->count(level), 1u) << text;
            const auto& got = map->at(level);
            ASSERT_EQ(got.size(), cells.size()) << text;
            for (size_t i = 0; i < cells.size(); ++i) {
                const VoxelInfo &a = got[i], &b = cells[i];
                EXPECT_EQ((std::tuple{a.x, a.y, a.z, a.Index, a.ISdyeing, a.r, a.g, a.b, a.id}),
                          (std::tuple{b.x, b.y, b.z, b.Index, b.ISdyeing, b.r, b.g, b.b, b.id}))
                    << text;
            }
        }
    }
    if (!ok) {
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(LevelMapParser, ReadsTheWritersLayoutAsTheDomParserDoes) {
    // One cell per line, with ids of seven digits and a negative zero. The final newline matters
    // to the cuts below: dropping only that leaves a complete map, so the reference decides each
    // cut and no fixed result is assumed.
    const std::string levelgen = "{\"0\":[\n{\"x\":7,\"y\":-3,\"z\":0,\"Index\":12,\"ISdyeing\":0,\"r\":255,"
                                 "\"g\":0,\"b\":9,\"id\":1234567},\n{\"x\":-0,\"id\":9999999}\n]}\n";
    // No case states whether it is valid; the reference decides, so a text can be added without
    // working that out. Repeated members and levels, names one letter off and ids around eight
    // digits sit near the plain layout. The two texts with a zero byte pass their length of 16,
    // since a plain C string would end at that byte.
    const std::string cases[] = {
        levelgen,
        R"({"1":[{"ISdyeing":1,"Index":2,"b":3,"g":4,"id":5,"r":6,"x":7,"y":8,"z":9}],"0":[]})",
        "\r\n\t {\t\"0\" : [ { \"x\" :\n1 , \"id\" : 2 } , { } ] } \n",
        R"({"0":[{"x":1,"x":2}],"0":[{"y":3}],"a b":[{}]})",
        R"({"0":[{"id":12345678}]})",
        R"({"0":[{"id":-1234567}]})",
        R"({"0":[{"id":123456789}]})",
        R"({"0":[{"r":256}]})",
        R"({"0":[{"b":-1}]})",
        R"({"0":[{"x":00}]})",
        R"({"0":[{"x":-}]})",
        R"({"0":[{"x":1.0,"y":2e1}]})",
        R"({"0":[{"x":1x}]})",
        R"({"0":[{"x":1 2}]})",
        R"({"0":[{"x":1,}]})",
        R"({"0":[{"x":1},]})",
        R"({"0":[],})",
        R"({"0":[{"i":1,"Indexx":2,"Inde":3,"ISdyeingg":4,"xx":5,"X":6}]})",
        R"({"0":[{"x":1,"note":"ok"}]})",
        R"({"\u0030":[{"\u0078":1}]})",
        "{\"\xc3\xa9\":[{\"x\":1}]}",
        "{\"\xff\":[{\"x\":1}]}",
        "{\"\t\":[{\"x\":1}]}",
        std::string("{\"0\":[{\"x\":1}]}\0", 16),
        std::string("{\"0\":[{\"x\":1\0}]}", 16),
        R"({"0":[{"x":1}]}})",
        R"({"0":[{"x":1}]} [])",
        R"({"0":[{"x":1}]] )",
        R"([{"x":1}])",
    };
    for (const std::string& c : cases)
        ExpectReadAsReference(c);
    // A text cut anywhere is refused, as a whole map it is read.
    for (size_t n = 0; n <= levelgen.size(); ++n)
        ExpectReadAsReference(levelgen.substr(0, n));
}

} // namespace
