/*
 * Pins down the binary format of the combined table file by writing small files and reading them
 * back. A header of magic, version, build id and MD5 digest comes before a body of tagged rows,
 * each a length-prefixed struct of tagged fields. TableStream keeps the position and the truncated
 * flag, and TableReader moves it along, so CheckHeader has to succeed before Deserialize can start
 * at the first body byte. Damage in the header gives a result code; damage in the body ends the
 * read and keeps the rows already finished.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "config/Table.h"
#include "engine/platform/Md5.h"
#include "tests/config/TableFixtures.h"

namespace config_testing {
namespace {

using table::HeaderResult;

// A header written by hand, each part replaceable, followed by a body of one mapinfo row.
struct HeaderParts {
    std::string magic = "TT";
    int32_t version = 4;
    std::string buildId = std::string(table::Table::GetBuildID());
    bool corruptChecksum = false;
    bool upperCaseChecksum = false;
    bool corruptBody = false;
};

// The digest is taken from the intact body before anything is altered, so corrupting either the
// body or the digest makes the two disagree. The corruptions keep every length, so the header's
// layout stays the same and only the checksum can fail.
std::vector<uint8_t> FileWith(const HeaderParts& p) {
    BodyWriter body;
    AppendRow(body, kMapinfo, StringField(2, "小汽车"));
    std::vector<uint8_t> bodyBytes = body.bytes();
    std::string digest = engine::Md5Hex(bodyBytes.data(), bodyBytes.size());
    // Always yields a different digit: '0' becomes '1' and anything else becomes '0'.
    if (p.corruptChecksum) digest[0] = digest[0] == '0' ? '1' : '0';
    if (p.upperCaseChecksum)
        for (char& c : digest)
            c = char(std::toupper(c));
    // Flips the lowest bit of the last byte, the smallest possible change. It lands inside the
    // row's name, but the checksum fails before the name is decoded.
    if (p.corruptBody) bodyBytes.back() ^= 0x01;
    BodyWriter header;
    header.Bytes(p.magic);
    header.Int32(p.version);
    header.Bytes(p.buildId);
    header.Bytes(digest);
    std::vector<uint8_t> file = header.bytes();
    file.insert(file.end(), bodyBytes.begin(), bodyBytes.end());
    return file;
}

HeaderResult Check(const std::vector<uint8_t>& file) {
    table::TableStream stream(file);
    table::TableReader reader(stream);
    return reader.CheckHeader(table::Table::GetBuildID());
}

// The cases with two faults fix the order magic, version, build id, checksum: the earlier check's
// code wins. "TTT" shows that the whole magic is compared and not just its first two characters.
TEST(TableHeaderTest, EachCheckGivesItsCodeAndTheChecksRunInOrder) {
    struct Case {
        const char* what;
        HeaderParts parts;
        HeaderResult expected;
    } cases[] = {
        {"unchanged", {}, HeaderResult::Valid},
        {"magic TX", {.magic = "TX"}, HeaderResult::WrongMagic},
        {"magic TTT", {.magic = "TTT"}, HeaderResult::WrongMagic},
        {"magic tt", {.magic = "tt"}, HeaderResult::WrongMagic},
        {"version 3", {.version = 3}, HeaderResult::WrongVersion},
        {"version 5", {.version = 5}, HeaderResult::WrongVersion},
        {"other build id", {.buildId = "00000000000000000000000000000000"}, HeaderResult::WrongBuildId},
        {"empty build id", {.buildId = ""}, HeaderResult::WrongBuildId},
        {"one body byte changed", {.corruptBody = true}, HeaderResult::ChecksumMismatch},
        {"stored digest changed", {.corruptChecksum = true}, HeaderResult::ChecksumMismatch},
        {"digest in upper case", {.upperCaseChecksum = true}, HeaderResult::ChecksumMismatch},
        {"wrong version and checksum", {.version = 3, .corruptBody = true}, HeaderResult::WrongVersion},
        {"wrong magic and build id", {.magic = "XX", .buildId = "x"}, HeaderResult::WrongMagic},
        {"wrong build id and checksum",
         {.buildId = "x", .corruptChecksum = true},
         HeaderResult::WrongBuildId},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Check(FileWith(c.parts)), c.expected) << c.what;
}

TEST(TableHeaderTest, BuildIdIsComparedOnlyWhenExpected) {
    // This id has 13 characters where the usual one has 32, so the digest is found by the stored
    // length and not at a fixed offset.
    const std::vector<uint8_t> file = FileWith({.buildId = "another build"});
    table::TableStream stream(file);
    table::TableReader reader(stream);
    EXPECT_EQ(reader.CheckHeader(std::nullopt), HeaderResult::Valid);
}

TEST(TableHeaderTest, ValidHeaderLeavesTheStreamAtTheFirstBodyByte) {
    const std::vector<uint8_t> file = FileWith({});
    table::TableStream stream(file);
    table::TableReader reader(stream);
    ASSERT_EQ(reader.CheckHeader(table::Table::GetBuildID()), HeaderResult::Valid);
    // Each string carries a four-byte length: 4 + 2 for the magic, 4 for the version, then 4 + 32
    // each for the build id and the digest.
    EXPECT_EQ(stream.position(), 82u); // 6 + 4 + 36 + 36
    EXPECT_EQ(reader.ReadTag(), table::MakeTag(FieldType::TableRow, kMapinfo));
}

TEST(TableHeaderTest, TruncatedHeadersFailWithoutReadingPastTheData) {
    const std::vector<uint8_t> whole = FileWith({});
    // The cuts fall in different parts: 0 and 3 in the magic's length, 5 in its text, 8 in the
    // version, 20 in the build id, 50 right after the digest's length, and 81 one byte short of a
    // whole header.
    for (size_t n : {0u, 3u, 5u, 8u, 20u, 50u, 81u}) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + n);
        EXPECT_NE(Check(cut), HeaderResult::Valid) << n << " bytes";
    }
}

TEST(TableReaderTest, EmptyBodyYieldsNineEmptyLists) {
    table::HeaderResult result;
    const table::Table t = ReadAll(tablegen::WriteTableFile(std::vector<uint8_t>{}), &result);
    EXPECT_EQ(result, HeaderResult::Valid);
    EXPECT_EQ(t, table::Table{});
    // With no gameProps row there is nothing to point at, so callers have to expect null.
    EXPECT_EQ(t.GetgameProps(), nullptr);
}

TEST(TableReaderTest, AbsentFieldsKeepTheirDefaults) {
    BodyWriter fields;
    fields.Tag(FieldType::Int32, 0x10); // Power_topLimit
    fields.Int32(3000);
    BodyWriter body;
    AppendRow(body, kGameProps, fields);
    const table::Table t = ReadAll(tablegen::WriteTableFile(body.bytes()));
    ASSERT_EQ(t.gameProps.size(), 1u);
    // Starts from a default row and changes one field, so the comparison also covers every field
    // the file left out.
    table::gamePropsDefine expected;
    expected.Power_topLimit = 3000;
    EXPECT_EQ(t.gameProps[0], expected);
}

// Each occurrence of a field overwrites the one before, even with another field between them; a
// repeat is not an error.
TEST(TableReaderTest, RepeatedFieldKeepsTheLaterValue) {
    BodyWriter fields = StringField(2, "first");
    fields.Tag(FieldType::Int32, 3); // ListIndex between the two names
    fields.Int32(7);
    fields.Tag(FieldType::String, 2);
    fields.Bytes("second");
    BodyWriter body;
    AppendRow(body, kMapinfo, fields);
    const table::Table t = ReadAll(tablegen::WriteTableFile(body.bytes()));
    ASSERT_EQ(t.mapinfo.size(), 1u);
    EXPECT_EQ(t.mapinfo[0].ModleNamne, "second");
    EXPECT_EQ(t.mapinfo[0].ListIndex, 7);
}

TEST(TableReaderTest, EveryFieldTypeReadsAtItsTag) {
    BodyWriter fields;
    fields.Tag(FieldType::Int32, 0); // Level
    fields.Int32(-12);
    fields.Tag(FieldType::Float, 2); // Recovery_speed
    fields.Float(0.25f);
    fields.Tag(FieldType::Int32, 3); // Consume_speed
    fields.Int32(2147483647);
    fields.Tag(FieldType::Float, 4); // Fall_speed
    fields.Float(-1.5f);
    BodyWriter body;
    // List 8 is voxelData. Field 1 is left out on purpose, so the second member below stays 0.
    AppendRow(body, 8, fields);
    const table::Table t = ReadAll(tablegen::WriteTableFile(body.bytes()));
    ASSERT_EQ(t.voxelData.size(), 1u);
    // 0.25 and -1.5 have exact binary forms, so comparing the floats for equality is sound here.
    EXPECT_EQ(t.voxelData[0], (table::voxelDataDefine{-12, 0, 0.25f, 2147483647, -1.5f}));
}

// Rows need not be grouped by list, as each row's tag names its list. Order is kept within a list,
// so mapinfo reads A, B, C although other rows lie between them.
TEST(TableReaderTest, InterleavedRowsLandInTheirOwnListsInFileOrder) {
    BodyWriter body;
    AppendRow(body, kMapinfo, StringField(2, "A"));
    AppendRow(body, kSceneinfo, StringField(2, "Dream Town"));
    AppendRow(body, kMapinfo, StringField(2, "B"));
    AppendRow(body, kDateSequence, StringField(1, "1,2"));
    AppendRow(body, kSceneinfo, StringField(2, "Dream Island"));
    AppendRow(body, kMapinfo, StringField(2, "C"));
    const table::Table t = ReadAll(tablegen::WriteTableFile(body.bytes()));
    ASSERT_EQ(t.mapinfo.size(), 3u);
    EXPECT_EQ(t.mapinfo[0].ModleNamne, "A");
    EXPECT_EQ(t.mapinfo[1].ModleNamne, "B");
    EXPECT_EQ(t.mapinfo[2].ModleNamne, "C");
    ASSERT_EQ(t.sceneinfo.size(), 2u);
    EXPECT_EQ(t.sceneinfo[0].SceneName, "Dream Town");
    EXPECT_EQ(t.sceneinfo[1].SceneName, "Dream Island");
    ASSERT_EQ(t.DateSequence.size(), 1u);
    EXPECT_EQ(t.DateSequence[0].ModelSequence, "1,2");
}

// A tag takes four bytes, so one to three left over cannot form one. The reader stops before them
// and does not count this as truncation, unlike a length or value that is cut short.
TEST(TableReaderTest, OneToThreeStrayTrailingBytesAreAcceptedAndNotRead) {
    for (size_t stray = 1; stray <= 3; ++stray) {
        BodyWriter body;
        AppendRow(body, kMapinfo, StringField(2, "A"));
        body.Raw(std::string(stray, '\x0A'));
        const std::vector<uint8_t> file = tablegen::WriteTableFile(body.bytes());
        table::TableStream stream(file);
        table::TableReader reader(stream);
        ASSERT_EQ(reader.CheckHeader(table::Table::GetBuildID()), HeaderResult::Valid);
        table::Table t;
        table::Deserialize(t, reader);
        ASSERT_EQ(t.mapinfo.size(), 1u) << stray;
        EXPECT_EQ(stream.length() - stream.position(), stray) << "the stray bytes stay unread";
        EXPECT_FALSE(stream.truncated());
    }
}

// An unknown tag is passed over by its own four bytes only, as nothing is skipped for a value.
// Both unknown tags here are followed directly by a real tag, so reading falls back into step.
TEST(TableReaderTest, UnknownTagsAreCountedAndTheNextFourBytesAreTheNextTag) {
    BodyWriter fields = StringField(2, "A");
    fields.Tag(FieldType::Int32, 99); // no such mapinfo field: its "value" is read as the next tag
    fields.Tag(FieldType::Int32, 3);
    fields.Int32(5);
    BodyWriter body;
    body.Tag(FieldType::TableRow, 9); // no tenth list
    AppendRow(body, kMapinfo, fields);
    size_t unknown = 0;
    const table::Table t = ReadAll(tablegen::WriteTableFile(body.bytes()), nullptr, &unknown);
    ASSERT_EQ(t.mapinfo.size(), 1u);
    EXPECT_EQ(t.mapinfo[0].ModleNamne, "A");
    EXPECT_EQ(t.mapinfo[0].ListIndex, 5);
    // One from the body and one from inside the struct: both levels add to the same counter.
    EXPECT_EQ(unknown, 2u);
}

TEST(TableReaderTest, InvalidUtf8DecodesToTheReplacementCharacter) {
    BodyWriter body;
    // The byte 0xFF never occurs in UTF-8, so it alone becomes U+FFFD, written EF BF BD, and its
    // neighbours stay. The literal is split because "\xFFb" would read the b as another hex digit.
    AppendRow(body, kMapinfo,
              StringField(2, "a\xFF"
                             "b"));
    const table::Table t = ReadAll(tablegen::WriteTableFile(body.bytes()));
    ASSERT_EQ(t.mapinfo.size(), 1u);
    EXPECT_EQ(t.mapinfo[0].ModleNamne, "a\xEF\xBF\xBD"
                                       "b");
}

// The value is not checked against its struct's bound, but the row ends there and the body goes
// on from where the value stopped.
TEST(TableReaderTest, ValueCrossingItsStructBoundEndsTheRow) {
    BodyWriter body;
    body.Tag(FieldType::TableRow, kMapinfo);
    // The struct's bound lies 10 bytes in, but the name ends at 12. The next row's tag starts at
    // 12, so going back to the bound would read the last two letters as part of a tag.
    body.Int32(8 + 2); // the body claims the tag, the length and two of the name's four bytes
    body.Tag(FieldType::String, 2);
    body.Bytes("ABCD");
    AppendRow(body, kMapinfo, StringField(2, "next"));
    const table::Table t = ReadAll(tablegen::WriteTableFile(body.bytes()));
    ASSERT_EQ(t.mapinfo.size(), 2u);
    EXPECT_EQ(t.mapinfo[0].ModleNamne, "ABCD");
    EXPECT_EQ(t.mapinfo[1].ModleNamne, "next");
}

// Bytes 1, 0, 0, 0 give 1, since numbers are stored with the low byte first. Three bytes remain,
// too few for a tag, so the result is -1 and the position stays at 4.
TEST(TableReaderTest, TagReadStopsAtTheBoundWithoutConsuming) {
    const uint8_t bytes[] = {1, 0, 0, 0, 9, 9, 9};
    table::TableStream stream(bytes);
    table::TableReader reader(stream);
    EXPECT_EQ(reader.ReadTag(), 1);
    EXPECT_EQ(reader.ReadTag(), -1);
    EXPECT_EQ(stream.position(), 4u);
}

// Lengths that run past the data end the read like the end of the data; nothing past the buffer is
// touched (the sanitizer build would catch it) and nothing is allocated for the claimed size.
TEST(TableReaderTest, LengthsRunningPastTheDataEndTheRead) {
    struct Case {
        const char* what;
        BodyWriter tail; // appended after one good row
    };
    std::vector<Case> cases;
    {
        BodyWriter fields;
        fields.Tag(FieldType::String, 2);
        // AppendRow writes the struct's true length of 8, so only the string's own length is
        // false.
        fields.Int32(0x7FFFFFFF); // a 2^31-byte name
        BodyWriter w;
        AppendRow(w, kMapinfo, fields);
        cases.push_back({"string of 2^31 - 1 bytes", w});
    }
    {
        BodyWriter fields;
        fields.Tag(FieldType::String, 2);
        // A negative length must neither move the position backwards nor turn into a huge unsigned
        // size.
        fields.Int32(-5);
        BodyWriter w;
        AppendRow(w, kMapinfo, fields);
        cases.push_back({"negative string length", w});
    }
    {
        BodyWriter w;
        w.Tag(FieldType::TableRow, kMapinfo);
        // Only three bytes follow, so here the struct's bound itself lies past the data.
        w.Int32(0x7FFFFFFF); // struct body past the end
        w.Raw("abc");
        cases.push_back({"struct longer than the data", w});
    }
    {
        BodyWriter w;
        w.Tag(FieldType::TableRow, kMapinfo);
        w.Int32(-1);
        cases.push_back({"negative struct length", w});
    }
    {
        BodyWriter w;
        w.Tag(FieldType::TableRow, kMapinfo);
        w.Raw("\x05\x00"); // half a length
        cases.push_back({"cut inside the struct length", w});
    }
    {
        BodyWriter fields;
        fields.Tag(FieldType::Int32, 3);
        BodyWriter w;
        w.Tag(FieldType::TableRow, kMapinfo);
        // Four bytes of tag plus two of value make 6, which is true to the data. The bound is
        // therefore met, and it is the four-byte Int32 that runs out.
        w.Int32(int32_t(fields.bytes().size() + 2)); // claims the two bytes of a cut value
        w.Raw(std::string(fields.bytes().begin(), fields.bytes().end()));
        w.Raw("\x01\x02");
        cases.push_back({"cut inside a value", w});
    }
    for (Case& c : cases) {
        BodyWriter body;
        // A whole row comes first, so each case also shows that finished rows survive a later
        // break.
        AppendRow(body, kMapinfo, StringField(2, "good"));
        body.Raw(std::string(c.tail.bytes().begin(), c.tail.bytes().end()));
        const std::vector<uint8_t> file = tablegen::WriteTableFile(body.bytes());
        table::TableStream stream(file);
        table::TableReader reader(stream);
        ASSERT_EQ(reader.CheckHeader(table::Table::GetBuildID()), HeaderResult::Valid) << c.what;
        table::Table t;
        table::Deserialize(t, reader);
        EXPECT_TRUE(stream.truncated()) << c.what;
        // The position goes to the end of the data, so no leftover bytes are taken for further
        // tags.
        EXPECT_EQ(stream.position(), stream.length()) << c.what;
        ASSERT_EQ(t.mapinfo.size(), 1u) << c.what << ": the good row stays, the broken one is dropped";
        EXPECT_EQ(t.mapinfo[0].ModleNamne, "good") << c.what;
    }
}

} // namespace
} // namespace config_testing
