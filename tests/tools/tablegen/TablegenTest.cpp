/*
 * Follows table data from tab-separated text to the binary table file and back. Text is imported
 * into typed rows, ApplyModels adds the rows and lists that come from the models, WriteTableFile
 * puts a header in front of the written rows, and the result is read again through TableReader or
 * shown as JSON. The small tests build their input in memory; the shipped-content tests load the
 * real assets and check that they fit together. The command tests run the built tool and exist
 * only when TABLEGEN_PATH is defined. Many error texts are compared in full, so a change of
 * wording in the tools has to be repeated here.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "config/Table.h"
#include "tests/engine/platform/TempDir.h"
#include "tools/tablegen/ModelRows.h"
#include "tools/tablegen/TableJson.h"
#include "tools/tablegen/TableWriter.h"
#include "tools/tablegen/TsvImport.h"

namespace {

// Built from a source path given at compile time, so the tests find the assets whatever folder
// they are started from.
const std::filesystem::path kTables = std::filesystem::path(TESSERA_SOURCE_DIR) / "assets/tables";
const std::filesystem::path kModels = std::filesystem::path(TESSERA_SOURCE_DIR) / "assets/models";

// Imports text under the fixed name t.tsv, which is why the expected errors begin with it. Row
// can't be deduced when rows is left out, so such callers name it. The rows are handed over even
// when there were errors.
template <class Row>
std::vector<std::string> ImportErrors(std::string_view text, std::vector<Row>* rows = nullptr) {
    std::vector<Row> out;
    std::vector<std::string> errors;
    tablegen::ImportList("t.tsv", text, out, errors);
    if (rows) *rows = out;
    return errors;
}

TEST(TsvImportTest, ReadsColumnsInAnyOrderWithEscapesCommentsAndDefaults) {
    // The text holds a byte order mark, a comment line, CRLF line ends and a blank line before the
    // first row, and none of these may turn into a row or a cell. Its columns stand in another
    // order than the fields of the row.
    std::vector<table::sceneinfoDefine> rows;
    const auto errors = ImportErrors<table::sceneinfoDefine>(
        "\xEF\xBB\xBF# "
        "sceneries\r\nModelName\tSceneName\tIndex\r\n\r\nA,B\tDream\\tTown\\n\t-3\r\n\t\\\\x\t\n",
        &rows);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].ModelName, "A,B");
    // In the text this cell has a backslash followed by t and another followed by n; they become a
    // real tab and line break only after the line was split into cells.
    EXPECT_EQ(rows[0].SceneName, "Dream\tTown\n");
    EXPECT_EQ(rows[0].Index, -3);
    EXPECT_EQ(rows[0].ID, ""); // no column: default
    // The cell holds two backslashes and an x. The pair becomes one backslash, and the x after it
    // is not taken as part of an escape.
    EXPECT_EQ(rows[1].SceneName, "\\x");
    EXPECT_EQ(rows[1].Index, 0); // empty number cell
}

TEST(TsvImportTest, BadValuesAreReportedWithFileLineAndColumn) {
    struct Case {
        const char* what;
        const char* text;
        const char* error;
    } cases[] = {
        {"not an integer", "Level\tFall_speed\n1\t0.5\n2x\t1\n",
         "t.tsv:3:1: Level: \"2x\" is not a 32-bit integer"},
        {"integer out of range", "Level\n2147483648\n",
         "t.tsv:2:1: Level: \"2147483648\" is not a 32-bit integer"},
        {"not a float", "Level\tFall_speed\n1\tfast\n",
         "t.tsv:2:2: Fall_speed: \"fast\" is not a finite number"},
        {"infinite float", "Fall_speed\ninf\n", "t.tsv:2:1: Fall_speed: \"inf\" is not a finite number"},
        {"unknown column", "Level\tSpeed\n", "t.tsv:1:2: \"Speed\" is not a field of voxelData"},
        {"column twice", "Level\tLevel\n", "t.tsv:1:2: column \"Level\" appears twice"},
        {"too few cells", "Level\tFall_speed\n1\n", "t.tsv:2:2: the row has 1 cells, the header 2"},
        {"too many cells", "Level\n1\t2\n", "t.tsv:2:2: the row has 2 cells, the header 1"},
        {"no header", "# only a comment\n", "t.tsv:1:1: the file has no header line naming its columns"},
    };
    for (const Case& c : cases) {
        const auto errors = ImportErrors<table::voxelDataDefine>(c.text);
        // Exactly one error also means that a fault brings no follow-up errors with it. The check
        // is fatal because errors[0] must not be read from an empty list.
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_EQ(errors[0], c.error) << c.what;
    }
}

TEST(TsvImportTest, TextListsAndNamesAreChecked) {
    // An empty cell is a valid empty list, but an empty item between two commas is an error.
    // Spaces are not trimmed: "A, B" would name a model " B", so it is refused. The type column
    // names the row and therefore must be filled and unique.
    struct Case {
        const char* what;
        const char* text;
        const char* error; // nullptr: accepted
    } cases[] = {
        {"plain list", "type\tModelName\nAll\tA,B,C\n", nullptr},
        {"empty list", "type\tModelName\nAll\t\n", nullptr},
        {"space after comma", "type\tModelName\nAll\tA, B\n",
         "t.tsv:2:2: ModelName: list item \" B\" has surrounding spaces (items are split on \",\" only)"},
        {"empty item", "type\tModelName\nAll\tA,,B\n", "t.tsv:2:2: ModelName: the list has an empty item"},
        {"bad escape", "type\tModelName\nA\\q\tA\n",
         "t.tsv:2:1: type: unknown escape \"\\q\" (use \\n, \\t or \\\\)"},
        {"invalid UTF-8", "type\tModelName\nA\xFF\tA\n", "t.tsv:2:1: type: the text is not valid UTF-8"},
        {"empty name", "type\tModelName\n\tA\n", "t.tsv:2:1: type: the name must not be empty"},
        {"repeated name", "type\tModelName\nAll\tA\nAll\tB\n",
         "t.tsv:3:1: type: \"All\" is already the name of an earlier row"},
    };
    for (const Case& c : cases) {
        const auto errors = ImportErrors<table::sortinfoDefine>(c.text);
        // Accepted cases have to leave the loop here, since comparing a string with a null error
        // text further down is undefined.
        if (!c.error) {
            EXPECT_TRUE(errors.empty()) << c.what << ": " << errors.front();
            continue;
        }
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_EQ(errors[0], c.error) << c.what;
    }
}

TEST(TsvImportTest, EveryFaultOfAFileIsReported) {
    // The faults are x and y in the first data row and z in the third. The good row between them
    // adds none, and import goes on after the first error.
    const auto errors = ImportErrors<table::voxelDataDefine>("Level\tFall_speed\nx\ty\n1\t2\nz\t3\n");
    EXPECT_EQ(errors.size(), 3u);
}

TEST(TableWriterTest, RowsAreWrittenWithTheirTagsAndTheFileCarriesItsChecksum) {
    // WriteRow adds a row tag, the body length and then the fields. Numbers are little-endian, so
    // 07 00 0A 00 is 0x000A0007: kind 0x0A in the upper half, list 7 in the lower. A text takes 4
    // bytes of tag, 4 of length and its characters with no terminator: 11 for "All" and 9 for "A",
    // which gives the body length 20.
    tablegen::BodyWriter body;
    table::sortinfoDefine row{"All", "A"};
    body.WriteRow(row);
    const std::vector<uint8_t> expected = {
        0x07, 0x00, 0x0A, 0x00,                            // row of list 7, sortinfo
        0x14, 0x00, 0x00, 0x00,                            // body of 20 bytes
        0x00, 0x00, 0x06, 0x00, 3, 0, 0, 0, 'A', 'l', 'l', // type
        0x01, 0x00, 0x06, 0x00, 1, 0, 0, 0, 'A',           // ModelName
    };
    EXPECT_EQ(body.bytes(), expected);
    // bytes() has rows alone; the header that CheckJson needs is added here. The check then counts
    // rows for all nine lists, including those with none.
    const std::vector<uint8_t> file = tablegen::WriteTableFile(body.bytes());
    EXPECT_EQ(tablegen::OneLineJson(tablegen::CheckJson(file)),
              R"({"result": 0, "rows": {"DateSequence": 0, "gameProps": 0, "language": 0, "mapinfo": 0, )"
              R"("mapinfo_B": 0, "sceneData": 0, "sceneinfo": 0, "sortinfo": 1, "voxelData": 0}})");
}

TEST(TableJsonTest, DumpNamesEveryFieldWithNumbersAsNumbers) {
    table::Table t;
    // 0.1 has no exact binary form. Widened to double, the float would print as
    // 0.10000000149011612, so the dump has to use the shortest text that still stands for the
    // float.
    table::voxelDataDefine v{1, 2, 0.1f, 3, -0.5f};
    t.voxelData = {v};
    t.sortinfo = {{"All", "小汽车"}};
    const auto json = tablegen::DumpJson(tablegen::WriteTableFile(t));
    EXPECT_EQ(json["result"], 0);
    // Comparing the dumped text and not the values also fixes the order of the fields and the way
    // numbers are written.
    EXPECT_EQ(json["tables"]["voxelData"].dump(),
              R"([{"Level":1,"Energy_total":2,"Recovery_speed":0.1,"Consume_speed":3,"Fall_speed":-0.5}])");
    EXPECT_EQ(json["tables"]["sortinfo"][0]["ModelName"], "小汽车");
    EXPECT_EQ(json["tables"]["mapinfo"].size(), 0u);
    // Lists without rows are still present as empty arrays, so a reader of the dump can look up
    // any of the nine.
    EXPECT_EQ(json["tables"].size(), 9u);
}

TEST(TableJsonTest, AFileThatFailsItsHeaderShowsItsCodeAndNoRows) {
    table::Table t;
    t.sortinfo = {{"All", "A"}};
    std::vector<uint8_t> file = tablegen::WriteTableFile(t);
    // Flipping one bit keeps the length of the file, so the size can't give the damage away.
    file.back() ^= 1;
    const auto json = tablegen::DumpJson(file);
    // The lists stay in the dump but are empty: once the header check fails, no row is shown, not
    // even one that might still read.
    EXPECT_EQ(json["result"], 4);
    EXPECT_EQ(json["tables"]["sortinfo"].size(), 0u);
    // Input of no bytes at all has its own result code, different from the 4 of the damaged file.
    EXPECT_EQ(tablegen::CheckJson({}).at("result"), 1);
}

// A right checksum says nothing about the rows: what the game would lose is reported per list.
TEST(TableJsonTest, RowsThatDoNotReadAreReportedAsDropped) {
    // Writes one good sortinfo row, lets the case add its own bytes, and only then makes the file.
    // The checksum therefore covers the damage and the header passes, which leaves the rows as the
    // one place where a fault can show.
    auto fileOf = [](auto&& write) {
        tablegen::BodyWriter body;
        body.WriteRow(table::sortinfoDefine{"All", "A"});
        write(body);
        return tablegen::WriteTableFile(body.bytes());
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        // Expected "dropped" object as one line of JSON.
        const char* dropped; // nullptr: reads whole
        // Sortinfo rows that are still counted, including the good one that fileOf puts first.
        int sortinfoRows;
    };
    const Case cases[] = {
        {"whole", fileOf([](tablegen::BodyWriter&) {}), nullptr, 1},
        {"a mapinfo row whose body runs past the end", fileOf([](tablegen::BodyWriter& b) {
             // The row announces a body of 1000 bytes and only the 3 of "abc" follow. It counts as
             // dropped for list 3, mapinfo, while the good row before it survives.
             b.Int32(table::MakeTag(table::FieldType::TableRow, 3));
             b.Int32(1000);
             b.Raw("abc");
         }),
         R"({"mapinfo": 1})", 1},
        {"a sortinfo row cut inside a value", fileOf([](tablegen::BodyWriter& b) {
             // The row length is right: 4 bytes of tag, 4 of text length and 4 of text make 12.
             // The fault lies one level deeper, in a text length of 50 that reaches past the end
             // of the row.
             b.Int32(table::MakeTag(table::FieldType::TableRow, 7));
             b.Int32(12);
             b.Tag(table::FieldType::String, 0);
             b.Int32(50); // a 50-byte text in a 4-byte rest
             b.Raw("abcd");
         }),
         R"({"sortinfo": 1})", 1},
        {"a tag no list knows", fileOf([](tablegen::BodyWriter& b) { b.Int32(0x00420000); }),
         R"({"unknown tags": 1})", 1},
        {"a field tag the row does not know", fileOf([](tablegen::BodyWriter& b) {
             // Sortinfo has fields 0 and 1, so field 9 means nothing to it. The row is not
             // dropped: it counts as a second sortinfo row. The loss shows as two unknown tags,
             // for a body of two 32-bit values, the tag and the 5.
             tablegen::BodyWriter row;
             row.Tag(table::FieldType::Int32, 9);
             row.Int32(5);
             b.Int32(table::MakeTag(table::FieldType::TableRow, 7));
             b.Struct(row);
         }),
         R"({"unknown tags": 2})", 2},
    };
    for (const Case& c : cases) {
        // Both reports have to tell the same story about a file, so each expectation runs on the
        // check and on the dump.
        for (const auto& json : {tablegen::CheckJson(c.file), tablegen::DumpJson(c.file)}) {
            // The result stays 0 although rows were lost: it speaks for the header alone. Losses
            // are found through "dropped" or ReadsWhole.
            EXPECT_EQ(json["result"], 0) << c.name;
            if (c.dropped) {
                // Fatal, because reading a key that a constant JSON object does not have is
                // undefined.
                ASSERT_TRUE(json.contains("dropped")) << c.name;
                EXPECT_EQ(tablegen::OneLineJson(json["dropped"]), c.dropped) << c.name;
            } else {
                EXPECT_FALSE(json.contains("dropped")) << c.name;
            }
            EXPECT_EQ(tablegen::ReadsWhole(json), c.dropped == nullptr) << c.name;
        }
        // Only the check has "rows" with counts; the dump holds the rows themselves under
        // "tables".
        EXPECT_EQ(tablegen::CheckJson(c.file)["rows"]["sortinfo"], c.sortinfoRows) << c.name;
    }
}

#ifdef TABLEGEN_PATH

struct ToolRun {
    // Exit status of the command, or -1 when it could not be started or did not exit normally.
    int status;
    std::string output; // stdout and stderr together
};

// Runs the tool through the shell and waits for it. The arguments are pasted in as they are, so
// callers put paths in single quotes. 2>&1 joins the error stream to the output that is read here.
ToolRun Tablegen(const std::string& args) {
    ToolRun run{-1, {}};
    if (FILE* p = popen((std::string(TABLEGEN_PATH) + " " + args + " 2>&1").c_str(), "r")) {
        char buffer[512];
        // Reads up to the end of the output before pclose waits for the exit. In the other order,
        // a tool that fills the pipe would never finish.
        while (size_t n = fread(buffer, 1, sizeof buffer, p))
            run.output.append(buffer, n);
        int status = pclose(p);
        // An end by signal has no exit status and must not be mistaken for the status 1 of a clean
        // refusal.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}

// A folder where a file belongs is one clear line and status 1, not an abort.
TEST(TablegenCommandTest, AFolderWhereAFileBelongsIsRefused) {
    engine::testing::TempDir temp;
    const std::string dir = temp.path().string();
    for (const char* mode : {"--check", "--dump"}) {
        ToolRun run = Tablegen(std::string(mode) + " '" + dir + "'");
        EXPECT_EQ(run.status, 1) << mode << ": " << run.output;
        // The whole output is compared, so a second line or a stray warning fails the test too.
        EXPECT_EQ(run.output, "tablegen: " + dir + ": is a folder, not a table file\n") << mode;
    }
    // The table folder is a good one here, so the target is the only thing to refuse. The next run
    // turns this round: a good target, and a file where the table folder belongs.
    ToolRun run = Tablegen("--out '" + dir + "' '" + kTables.string() + "'");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output, "tablegen: " + dir + " is a folder, not a table file to write\n");
    run = Tablegen("--out '" + (temp.path() / "Config.bytes").string() + "' '" + kTables.string() +
                   "/sortinfo.tsv'");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("sortinfo.tsv is not a folder"), std::string::npos) << run.output;
    // A refused run leaves no output file behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "Config.bytes"));
}

TEST(TablegenCommandTest, CheckFailsForAFileWhoseRowsDoNotRead) {
    engine::testing::TempDir temp;
    tablegen::BodyWriter body;
    body.WriteRow(table::sortinfoDefine{"All", "A"});
    // A row head for list 3 that promises 1000 bytes, with nothing after it. WriteTableFile still
    // makes a matching checksum, so --check must look further than the header to fail.
    body.Int32(table::MakeTag(table::FieldType::TableRow, 3));
    body.Int32(1000);
    const std::vector<uint8_t> file = tablegen::WriteTableFile(body.bytes());
    const std::filesystem::path path = temp.path() / "Config.bytes";
    // The stream is a temporary that ends with this statement, so the file is flushed and closed
    // before the tool opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    ToolRun run = Tablegen("--check '" + path.string() + "'");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(R"("sortinfo": 1, "voxelData": 0}, "dropped": {"mapinfo": 1}})"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("the checksum is right but not every row reads"), std::string::npos)
        << run.output;
}

#endif

// The shipped tables, exported and read back as the game reads them, hold exactly what was authored.
TEST(ShippedTablesTest, ExportThenReadGivesBackEveryTable) {
    tablegen::ImportResult imported = tablegen::ImportTables(kTables, true);
    // LoadModels adds its errors to those of the import, so the one ok() check below covers both
    // steps. ApplyModels comes after it and before the export, because it makes the mapinfo rows
    // and fills the "*" lists.
    const std::vector<tablegen::ModelInfo> models = tablegen::LoadModels(kModels, imported.errors);
    ASSERT_TRUE(imported.ok()) << imported.errors.front();
    tablegen::ApplyModels(models, imported.tables);

    const std::vector<uint8_t> file = tablegen::WriteTableFile(imported.tables);
    table::TableStream stream(file);
    table::TableReader reader(stream);
    // The header is checked first, on the same stream that Deserialize then takes the rows from.
    ASSERT_EQ(reader.CheckHeader(table::Table::GetBuildID()), table::HeaderResult::Valid);
    table::Table read;
    table::Deserialize(read, reader);
    // Unknown tags and a truncated stream do not stop the reading, so they have to be asked for
    // separately.
    EXPECT_EQ(reader.unknownTags(), 0u);
    EXPECT_FALSE(stream.truncated());
    EXPECT_TRUE(read == imported.tables);
    EXPECT_EQ(tablegen::WriteTableFile(read), file) << "an export is the same bytes every time";
}

// Loads the shipped tables and models anew for each test, filled in the same way as for an export,
// so a test may change its copy freely.
class ShippedContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        tablegen::ImportResult imported = tablegen::ImportTables(kTables, true);
        models = tablegen::LoadModels(kModels, imported.errors);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests never run on
        // half-loaded tables.
        ASSERT_TRUE(imported.ok()) << imported.errors.front();
        tablegen::ApplyModels(models, imported.tables);
        t = imported.tables;
    }
    // In the same order as the rows of t.mapinfo, so models[i] belongs to t.mapinfo[i].
    // CameraValuesFitEachModel relies on this.
    std::vector<tablegen::ModelInfo> models;
    table::Table t;
};

TEST_F(ShippedContentTest, EveryModelHasOneRowAndEveryListNamesKnownModels) {
    ASSERT_EQ(t.mapinfo.size(), models.size());
    std::set<std::string> names;
    std::set<int> listIndices;
    for (const auto& row : t.mapinfo) {
        // insert reports false in second when the name was there already, so this line finds
        // duplicate models.
        EXPECT_TRUE(names.insert(row.ModleNamne).second) << row.ModleNamne;
        listIndices.insert(row.ListIndex);
    }
    EXPECT_TRUE(names.contains("螺旋桨飞机"));
    // Cuts at commas and trims nothing: "A,C" gives A and C. An empty text gives no items, so a
    // row with an empty list passes the loops below.
    auto split = [](const std::string& list) {
        std::vector<std::string> items;
        std::stringstream in(list);
        for (std::string item; std::getline(in, item, ',');)
            items.push_back(item);
        return items;
    };
    for (const auto& row : t.sceneinfo)
        for (const auto& name : split(row.ModelName))
            EXPECT_TRUE(names.contains(name)) << row.SceneName << ": " << name;
    for (const auto& row : t.sortinfo)
        for (const auto& name : split(row.ModelName))
            EXPECT_TRUE(names.contains(name)) << row.type << ": " << name;
    ASSERT_GE(t.DateSequence.size(), 7u);
    for (const auto& day : t.DateSequence) {
        std::set<int> seen;
        for (const auto& item : split(day.ModelSequence))
            seen.insert(std::stoi(item));
        // Compares sets, so each day may have its own order but must use the indices found in
        // mapinfo. An index no model has fails as well.
        EXPECT_EQ(seen, listIndices) << "day " << day.DateIndex << " must show every model once";
    }
    ASSERT_GE(t.sortinfo.size(), 4u);
    EXPECT_EQ(split(t.sortinfo[0].ModelName).size(), models.size()) << "the first category is every model";
    std::set<std::string> sceneries;
    for (const auto& row : t.sceneinfo)
        sceneries.insert(row.SceneName);
    EXPECT_EQ(sceneries, (std::set<std::string>{"Dream Town", "Dream Island", "Dream Home"}));
}

TEST_F(ShippedContentTest, TuningRowHoldsTheBuiltInDefaults) {
    ASSERT_EQ(t.gameProps.size(), 1u);
    const table::gamePropsDefine& p = t.gameProps[0];
    // Actual and expected value side by side. A failure can give only the position, counted from
    // 0: "int field 3" is bucket_default_amount. Adding a pair in the middle shifts the numbers
    // after it.
    const std::pair<int32_t, int32_t> ints[] = {
        {p.props_cd, 100},
        {p.unfilled_time, 20},
        {p.progressBar_time, 10},
        {p.bucket_default_amount, 3},
        {p.magnifier_default_amount, 3},
        {p.ad_fixed_bucket, 2},
        {p.ad_fixed_magnifier, 5},
        {p.ad_probability_bucket, 4},
        {p.ad_probability_magnifier, 10},
        {p.guide_amount_condition, 60},
        {p.Interstitial_Model, 2},
        {p.Interstitial_time, 100},
        {p.Panel_Model, 2},
        {p.Power_topLimit, 3000},
        {p.PowerNumber_perAD, 2000},
        {p.AddPower_CD, 360},
        {p.PowerNumber_perAdd, 100},
        {p.boom_default_amount, 3},
        {p.ad_fixed_boom, 3},
        {p.ad_probability_boom, 6},
        {p.Interstitial_CD, 0},
        {p.Brush_Limit, 10},
        {p.Brush_multiple, 10},
        {p.Power_Add, 500},
        {p.time_countdown, -1},
    };
    for (size_t i = 0; i < std::size(ints); ++i)
        EXPECT_EQ(ints[i].first, ints[i].second) << "int field " << i;
    // 0.5 is exact in binary, so plain equality is enough.
    EXPECT_EQ(p.completion_lowerLimit, 0.5f);
    EXPECT_EQ(p.props_bucket_probability, 0.5f);
    EXPECT_EQ(p.props_magnifier_probability, 0.5f);
}

// Keys that the windows look up, and the names that the category tabs and scenery cards show.
TEST_F(ShippedContentTest, EveryShownNameAndWindowKeyHasAllTwelveTexts) {
    std::set<std::string> keys = {"Gallery", "Scenes", "My Works",
                                  "Please give us some encouragement, thank you!",
                                  "Do you like our game?Please grade it~"};
    for (const auto& row : t.sceneinfo)
        keys.insert(row.SceneName);
    for (const auto& row : t.sortinfo)
        keys.insert(row.type);
    std::set<std::string> present;
    for (const auto& row : t.language) {
        present.insert(row.ID);
        // Goes through the row schema and not a written list of languages, so a column added to
        // languageDefine is checked as well. The std::get works only while each of its fields is a
        // text.
        for (const auto& f : table::RowSchema<table::languageDefine>::kFields)
            EXPECT_FALSE((row.*std::get<std::string table::languageDefine::*>(f.member)).empty())
                << row.ID << " has no " << f.name;
    }
    for (const auto& key : keys)
        EXPECT_TRUE(present.contains(key)) << key;
}

// The start view shows the whole front on a 9:16 screen; the finished view keeps the model in its
// field of view; the overview looks at the model's centre.
TEST_F(ShippedContentTest, CameraValuesFitEachModel) {
    for (size_t i = 0; i < models.size(); ++i) {
        const tablegen::ModelInfo& m = models[i];
        const table::mapinfoDefine& row = t.mapinfo[i];
        // Both ends belong to the model, hence the + 1: cells 0 to 9 are 10 wide.
        const double w = m.maxX - m.minX + 1, h = m.maxY - m.minY + 1, d = m.maxZ - m.minZ + 1;
        // Size is half of the visible height, and on a 9:16 screen the visible width is Size * 2 *
        // 9 / 16. A model 18 wide and 20 high needs 10 for its height but 16 for its width, so
        // Size must be at least 16. The upper limit below is then 16 * 1.5 + 2 = 26.
        EXPECT_GE(row.Size, h / 2) << m.name;
        EXPECT_GE(row.Size * 2 * 9.0 / 16.0, w) << m.name;
        EXPECT_LE(row.Size, std::max(h / 2, w * 8 / 9) * 1.5 + 2)
            << m.name << ": not so far out that cells vanish";
        EXPECT_LT(row.MinSize, row.Size) << m.name;
        EXPECT_GT(row.MaxSize, row.Size) << m.name;
        EXPECT_EQ(row.ResetSize, row.Size) << m.name;
        // Half the diagonal of the box: the sphere that holds the model however it is turned.
        const double radius = 0.5 * std::sqrt(w * w + h * h + d * d);
        EXPECT_LT(row.ShowZ, -2 * radius) << m.name;
        // Looking along (0.5, -0.707, 0.5) from the overview position passes the model's centre.
        const double cx = (m.minX + m.maxX) / 2.0, cy = (m.minY + m.maxY) / 2.0, cz = (m.minZ + m.maxZ) / 2.0;
        // The direction has length 1 (0.25 + 0.5 + 0.25), so k is the distance at which the line
        // of sight reaches the centre in x. With cx = 10 and ResetX = -20, k is 60; by then the
        // line has dropped about 42.4 in y and gained 30 in z, and must be within 1.5 of the
        // centre. k above the radius keeps the camera outside the model.
        const double k = (cx - row.ResetX) / 0.5;
        EXPECT_GT(k, radius) << m.name;
        EXPECT_NEAR(row.ResetY - std::sqrt(0.5) * k, cy, 1.5) << m.name;
        EXPECT_NEAR(row.ResetZ + 0.5 * k, cz, 1.5) << m.name;
        EXPECT_EQ(row.BoxTotal, std::to_string(m.cells)) << m.name;
        EXPECT_GT(m.cells, 0) << m.name;
        for (int c : {row.ColorR, row.ColorG, row.ColorB})
            EXPECT_TRUE(c >= 0 && c <= 255) << m.name;
    }
}

TEST(ModelRowsTest, PlaceholdersAreFilledFromTheModels) {
    // A and C share scenery and category, while B has no scenery, so it may appear in no list that
    // is filled by scenery.
    std::vector<tablegen::ModelInfo> models(3);
    models[0].name = "A", models[0].scenery = "Dream Town", models[0].category = "Vehicles";
    models[1].name = "B", models[1].scenery = "", models[1].category = "Animals";
    models[2].name = "C", models[2].scenery = "Dream Town", models[2].category = "Vehicles";
    table::Table t;
    // "*" asks for the matching models; a text such as "B" is a written list and stays, even where
    // it disagrees with the models.
    t.sceneinfo = {
        {0, "", "Dream Town", "", "*"}, {1, "", "Dream Home", "", "*"}, {2, "", "Dream Island", "", "B"}};
    t.sortinfo = {{"All", "*"}, {"Vehicles", "*"}, {"Animals", "A"}};
    t.DateSequence = {{1, "*", ""}, {2, "*", ""}, {3, "3,1", ""}};
    tablegen::ApplyModels(models, t);
    ASSERT_EQ(t.mapinfo.size(), 3u);
    EXPECT_EQ(t.mapinfo[2].ModleNamne, "C");
    // ListIndex counts from 1, and the day lists below use the same numbers.
    EXPECT_EQ(t.mapinfo[2].ListIndex, 3);
    EXPECT_EQ(t.sceneinfo[0].ModelName, "A,C");
    // A "*" that matches no model becomes an empty list; the star itself must not remain.
    EXPECT_EQ(t.sceneinfo[1].ModelName, "");
    EXPECT_EQ(t.sceneinfo[2].ModelName, "B") << "a written list is kept";
    EXPECT_EQ(t.sortinfo[0].ModelName, "A,B,C");
    EXPECT_EQ(t.sortinfo[1].ModelName, "A,C");
    EXPECT_EQ(t.sortinfo[2].ModelName, "A");
    EXPECT_EQ(t.DateSequence[0].ModelSequence, "1,2,3");
    // Each "*" day starts one model later than the day before: day 1 is 1,2,3 and day 2 is 2,3,1.
    EXPECT_EQ(t.DateSequence[1].ModelSequence, "2,3,1");
    EXPECT_EQ(t.DateSequence[2].ModelSequence, "3,1");
}

TEST(ModelRowsTest, ModelsThatDisagreeWithTheTablesAreReported) {
    // The second model has two faults, a repeated name and an unknown scenery, and both are
    // reported. The third has no blocks, which is an error, and an unlisted category, which is
    // only a warning. Its empty scenery is accepted.
    std::vector<tablegen::ModelInfo> models(3);
    models[0].file = "a.model", models[0].name = "A", models[0].scenery = "Dream Town", models[0].cells = 1;
    models[1].file = "b.model", models[1].name = "A", models[1].scenery = "Dream Moon", models[1].cells = 1;
    models[2].file = "c.model", models[2].name = "C", models[2].category = "Food", models[2].cells = 0;
    table::Table t;
    t.sceneinfo = {{0, "", "Dream Town", "", "*"}};
    t.sortinfo = {{"All", "*"}};
    const tablegen::ModelCheck check = tablegen::CheckModels(models, t);
    EXPECT_EQ(check.errors, (std::vector<std::string>{
                                "b.model: the name \"A\" is already the name of a.model",
                                "b.model: scenery \"Dream Moon\" has no row in sceneinfo.tsv",
                                "c.model: the model has no blocks",
                            }));
    ASSERT_EQ(check.warnings.size(), 1u);
    // Only the start of the text is fixed; what follows may be reworded.
    EXPECT_TRUE(check.warnings[0].starts_with("c.model: category \"Food\" has no row in sortinfo.tsv"));
    // t did not go through ApplyModels, so its stars are still there to be found.
    EXPECT_EQ(tablegen::UnfilledPlaceholders(t),
              (std::vector<std::string>{
                  "sceneinfo.tsv: row \"Dream Town\" has a \"*\" list, which only --models can fill",
                  "sortinfo.tsv: row \"All\" has a \"*\" list, which only --models can fill"}));
}

TEST_F(ShippedContentTest, ModelsAgreeWithTheAuthoredTables) {
    const tablegen::ModelCheck check = tablegen::CheckModels(models, t);
    EXPECT_TRUE(check.errors.empty()) << check.errors.front();
}

TEST(ImportTablesTest, MissingAndStrayFilesAreErrors) {
    engine::testing::TempDir temp;
    const std::filesystem::path dir = temp.path();
    // Works on a copy, so the shipped tables are not touched by the changes below.
    std::filesystem::copy(kTables, dir, std::filesystem::copy_options::recursive);
    std::filesystem::remove(dir / "sortinfo.tsv");
    std::ofstream(dir / "mapInfo.tsv") << "Index\n";
    // This name differs from the one above only in case, so the test needs a file system that
    // tells the two apart; otherwise one file would replace the other and an error would be
    // missing.
    std::ofstream(dir / "mapinfo.tsv") << "Index\n";
    const tablegen::ImportResult result = tablegen::ImportTables(dir, true);
    ASSERT_EQ(result.errors.size(), 3u);
    // Looks through the whole list, so the order of the errors does not matter.
    auto has = [&](std::string_view text) {
        return std::any_of(result.errors.begin(), result.errors.end(),
                           [&](const std::string& e) { return e.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has("sortinfo.tsv: missing"));
    EXPECT_TRUE(has("mapInfo.tsv: names no table list"));
    EXPECT_TRUE(has("mapinfo.tsv: the model rows come from the model sources"));
}

} // namespace
