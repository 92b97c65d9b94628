// The island save and the score file against streams built by hand from the format's rules.
#include <gtest/gtest.h>

#include "nrbf/Format.h"
#include "tests/save/SaveFixture.h"

using namespace golden;
using Iglo = MainSaveLoad::IgloReferences;
using Mine = MainSaveLoad::IceMineReferences;
using Dock = MainSaveLoad::IceDockReferences;
using Rock = MainSaveLoad::PenguinRockReferences;

namespace {

// Pins the byte form of the two save records and the repairs made to damaged ones. The stream
// tests build expected bytes by hand with ByteBuilder, compare them with what Encode writes, and
// hand such bytes to Decode, so a mistake shared by writer and reader still shows. OneOfEach and
// OneOfEachStream describe the same data, as do Igloos and IglooStream, so the two of a pair must
// change together. The Sanitize tests damage a sound record, then check the repaired value and the
// exact text of the note.
std::vector<uint8_t> FreshMainStream() {
    ByteBuilder b;
    b.header().library(2, kLib);
    Root(b);
    // Save version 1, money 26 and both upgrade levels 1, then one null for each of the four lists
    // and the end record. These are the values of a default-constructed record, so a changed
    // default has to be changed here as well.
    b.i32(1).i32(26).i32(1).i32(1).u8({0x0A, 0x0A, 0x0A, 0x0A}).u8({0x0B});
    return b.bytes;
}

// Money and both levels differ from the defaults 26, 1 and 1, so a field that is skipped on
// writing or reading cannot pass by keeping its default.
MainSaveLoad OneOfEach() {
    MainSaveLoad m;
    m.currentPlayerMoney = 1234;
    m.stackUpgradeLevel = 3;
    m.speedUpgradeLevel = 2;
    // The igloo constructor does not follow stream order: the 2 in third place here is the last of
    // the four integers in OneOfEachStream, which writes 0, 5, 0, 2. The mine, dock and rock
    // arguments do follow it.
    m.igloReferences.emplace().Add(Iglo("Iglo_1", 0, 2, 5, 0, E_IgloStates::InService));
    m.iceMineReferences.emplace().Add(Mine("Mine_1", -4, 7, 3, 2, 4, 3));
    m.iceDockReferences.emplace().Add(Dock("Dock_1", 150, 0, E_IceDockStates::UnBuildable));
    m.penguinRockReferences.emplace().Add(Rock("Rock_1", 0, 9, E_BuildingStates::Melted));
    return m;
}

// Ids: root 1, library 2, lists 3..6, their arrays 7..10, records 11..14, then strings and inline
// enums as each record is written (15, -16; 17; 18, -19; 20, -21).
std::vector<uint8_t> OneOfEachStream() {
    ByteBuilder b;
    b.header().library(2, kLib);
    Root(b);
    // After version, money and the two levels, each list is only a reference: a 9 and the id of a
    // list record that comes later in the stream.
    b.i32(1).i32(1234).i32(3).i32(2).u8({9}).i32(3).u8({9}).i32(4).u8({9}).i32(5).u8({9}).i32(6);
    ListRecord(b, 3, kIglo);
    // The list refers to its array, 7, and then gives _size and _version. Both are 1 because a
    // single Add stores one record and counts one change.
    b.u8({9}).i32(7).i32(1).i32(1);
    ListRecord(b, 4, kMine);
    b.u8({9}).i32(8).i32(1).i32(1);
    ListRecord(b, 5, kDock);
    b.u8({9}).i32(9).i32(1).i32(1);
    ListRecord(b, 6, kRock);
    b.u8({9}).i32(10).i32(1).i32(1);
    ArrayRecord(b, 7, 4, kIglo);
    // Slot 0 refers to record 11 and a run of 3 nulls fills the rest, 1 + 3 = 4 slots. The run
    // must agree with the capacity 4 given to ArrayRecord.
    b.u8({9}).i32(11).u8({0x0D, 3});
    ArrayRecord(b, 8, 4, kMine);
    b.u8({9}).i32(12).u8({0x0D, 3});
    ArrayRecord(b, 9, 4, kDock);
    b.u8({9}).i32(13).u8({0x0D, 3});
    ArrayRecord(b, 10, 4, kRock);
    b.u8({9}).i32(14).u8({0x0D, 3});
    RecordClass(b, 11, kIglo);
    // The ID string is written in place and takes id 15, then come the four integers. The state
    // follows as a small class record of its own, id -16, with the value 2 for InService.
    b.u8({6}).i32(15).lps("Iglo_1").i32(0).i32(5).i32(0).i32(2);
    EnumFirst(b, -16, "E_IgloStates", 2);
    RecordClass(b, 12, kMine);
    // A mine has no state, so it uses up one id, 17, and the dock's string goes on with 18. Its
    // six integers stand in the order of the constructor arguments.
    b.u8({6}).i32(17).lps("Mine_1").i32(-4).i32(7).i32(3).i32(2).i32(4).i32(3);
    RecordClass(b, 13, kDock);
    b.u8({6}).i32(18).lps("Dock_1").i32(150).i32(0);
    EnumFirst(b, -19, "E_IceDockStates", 0);
    RecordClass(b, 14, kRock);
    b.u8({6}).i32(20).lps("Rock_1").i32(0).i32(9);
    EnumFirst(b, -21, "E_BuildingStates", 3);
    b.u8({0x0B});
    return b.bytes;
}

// Igloos only, `capacity` slots for `ids.size()` records, the other lists absent. The second record
// of the kind is a ClassWithId, and so is its enum value (metadata id negative).
std::vector<uint8_t> IglooStream(const std::vector<std::string>& ids, int32_t capacity, int32_t size, int32_t version) {
    ByteBuilder b;
    b.header().library(2, kLib);
    Root(b);
    b.i32(1).i32(26).i32(1).i32(1).u8({9}).i32(3).u8({0x0A, 0x0A, 0x0A});
    ListRecord(b, 3, kIglo);
    // size and version are written as given and not derived from ids, so that a test can build a
    // list that contradicts its own array.
    b.u8({9}).i32(4).i32(size).i32(version);
    ArrayRecord(b, 4, capacity, kIglo);
    const auto n = static_cast<int32_t>(ids.size());
    // Records are numbered from 5 without a gap, since 3 is the list and 4 the array. All
    // references come before the first record is defined.
    for (int32_t i = 0; i < n; ++i) b.u8({9}).i32(5 + i);
    if (capacity - n == 1) b.u8({0x0A});
    // Spare slots are one run with its length in a byte. With 1 record in 4 slots that is 0D 03,
    // with 3 records it is the single 0A above, and with a full array nothing is written.
    if (capacity - n > 1) b.u8({0x0D, capacity - n});
    // Strings and enums share one counter that starts after the last record. For two igloos the
    // records are 5 and 6, the strings 7 and 9, the enums -8 and -10.
    int32_t next = 5 + n;
    int32_t enumMeta = 0;
    for (int32_t i = 0; i < n; ++i) {
        // The first record carries the class description and the later ones point back to id 5 for
        // it, so the first must be written in full before the others can be read.
        if (i == 0)
            RecordClass(b, 5, kIglo);
        else
            b.u8({1}).i32(5 + i).i32(5);
        // These are the values Igloos gives its records, already in stream order: 100 * i, i, 0
        // and then i % 2, which is the third constructor argument there. A change in one place
        // needs the same change in the other.
        b.u8({6}).i32(next++).lps(ids[i]).i32(100 * i).i32(i).i32(0).i32(i % 2);
        const int32_t enumId = -(next++);
        if (i == 0) {
            EnumFirst(b, enumId, "E_IgloStates", i % 4);
            enumMeta = enumId;
        } else {
            // A later enum names its own id and then the id of the first enum, whose description
            // it shares. For the second of two igloos that is -10 and then -8.
            b.u8({1}).i32(enumId).i32(enumMeta).i32(i % 4);
        }
    }
    b.u8({0x0B});
    return b.bytes;
}

// Records go in through Add and not into the storage directly, so capacity and version come out as
// the list itself counts them; that is what the comparison with IglooStream checks.
MainSaveLoad Igloos(int n) {
    MainSaveLoad m;
    m.igloReferences.emplace();
    for (int i = 0; i < n; ++i)
        m.igloReferences->Add(Iglo("I" + std::to_string(i), 100 * i, i % 2, i, 0, static_cast<E_IgloStates>(i % 4)));
    return m;
}

// Each value here must be one that Sanitize accepts. The repair table damages a copy of this
// record and expects exactly one note, or none, so an impossible value added here would fail all
// of its cases.
MainSaveLoad FortyBuildings() {
    MainSaveLoad m;
    m.currentPlayerMoney = 987654;
    m.stackUpgradeLevel = 7;
    m.speedUpgradeLevel = 5;
    auto& ig = m.igloReferences.emplace();
    auto& mi = m.iceMineReferences.emplace();
    auto& dk = m.iceDockReferences.emplace();
    auto& rk = m.penguinRockReferences.emplace();
    for (int i = 0; i < 10; ++i) {
        const std::string n = std::to_string(i);
        // The remaining cost runs from 500 down to -400, so overpaid buildings are covered. The ü
        // takes more than one byte in UTF-8, which shows whether string lengths count bytes or
        // characters.
        ig.Add(Iglo("Iglü_" + n, 500 - 100 * i, i % 3, i * 2, 0, static_cast<E_IgloStates>(i % 4)));
        mi.Add(Mine("Mine_" + n, 300 - 70 * i, i, 1 + i % 4, i % 5, 1 + i % 3, i % 4));
        // The state starts at a different offset for igloos, docks and rocks, so at the same index
        // the three kinds hold different states and a mix-up between them would show.
        dk.Add(Dock("Dock_" + n, 1000 * (i % 2), i, static_cast<E_IceDockStates>((i + 1) % 4)));
        rk.Add(Rock("Rock_" + n, -i, 3 * i, static_cast<E_BuildingStates>((i + 2) % 4)));
    }
    return m;
}

}  // namespace

TEST(IslandSaveStream, FreshRecordIsFourIntsAndFourNulls) {
    const MainSaveLoad fresh;
    EXPECT_EQ(Hex(fresh.Encode()), Hex(FreshMainStream()));
    const MainSaveLoad read = MainSaveLoad::Decode(FreshMainStream());
    EXPECT_EQ(read, fresh);
    EXPECT_EQ(read.saveVersion(), 1);
    // A null must come back as an absent list, not as a present list with no records.
    EXPECT_FALSE(read.igloReferences || read.iceMineReferences || read.iceDockReferences || read.penguinRockReferences);
}

TEST(IslandSaveStream, OneRecordOfEachKind) {
    EXPECT_EQ(Hex(OneOfEach().Encode()), Hex(OneOfEachStream()));
    EXPECT_EQ(MainSaveLoad::Decode(OneOfEachStream()), OneOfEach());
}

TEST(IslandSaveStream, AbsentListsStayAbsentBesidePresentOnes) {
    MainSaveLoad m = OneOfEach();
    // One absent list between present ones shows that the reader matches each reference to its own
    // member and does not merely count the lists that exist.
    m.iceDockReferences.reset();
    const MainSaveLoad read = MainSaveLoad::Decode(m.Encode());
    EXPECT_FALSE(read.iceDockReferences);
    EXPECT_TRUE(read.igloReferences && read.iceMineReferences && read.penguinRockReferences);
    EXPECT_EQ(read, m);
}

TEST(IslandSaveStream, ItemsLongerThanSizeKeepTheirCapacityAndVersion) {
    struct Case {
        int records;
        int32_t capacity;
    };
    // Capacity follows the list's growth: 1..4 records in 4 slots, 5 in 8; one spare slot is a
    // single null, more a null run.
    for (const Case c : {Case{1, 4}, Case{2, 4}, Case{3, 4}, Case{4, 4}, Case{5, 8}}) {
        SCOPED_TRACE(c.records);
        std::vector<std::string> ids;
        for (int i = 0; i < c.records; ++i) ids.push_back("I" + std::to_string(i));
        const MainSaveLoad m = Igloos(c.records);
        ASSERT_EQ(m.igloReferences->Capacity(), c.capacity);
        // The record count serves as size and as version too, because each Add counts as one
        // change. Five records therefore give size 5, version 5 and 8 slots.
        const auto stream = IglooStream(ids, c.capacity, c.records, c.records);
        EXPECT_EQ(Hex(m.Encode()), Hex(stream));
        const MainSaveLoad read = MainSaveLoad::Decode(stream);
        EXPECT_EQ(read, m);
        EXPECT_EQ(read.igloReferences->Capacity(), c.capacity);
    }
    // A cleared list keeps its slots and counts the change.
    MainSaveLoad cleared = Igloos(3);
    cleared.igloReferences->Clear();
    // Three Adds and the Clear make version 4. The size is 0 and the 4 slots remain, now as one
    // run of 4 nulls with no igloo record in the stream.
    EXPECT_EQ(Hex(cleared.Encode()), Hex(IglooStream({}, 4, 0, 4)));
}

TEST(IslandSaveStream, RoundTripsFortyBuildings) {
    const MainSaveLoad m = FortyBuildings();
    const auto bytes = m.Encode();
    const MainSaveLoad read = MainSaveLoad::Decode(bytes);
    EXPECT_EQ(read, m);
    EXPECT_EQ(read.igloReferences->items()[3].ID, "Iglü_3");
    // Writing again and comparing bytes covers what equality of the records might pass over, such
    // as the spare slots.
    EXPECT_EQ(read.Encode(), bytes);
}

TEST(IslandSaveStream, BytesAfterTheEndRecordAreIgnored) {
    // What a longer earlier file leaves behind when written over in place.
    auto bytes = MainSaveLoad().Encode();
    const auto longer = FortyBuildings().Encode();
    // Only the tail of the longer stream is added, from the offset where the short one ends, just
    // as an overwrite in place would leave it. This needs the forty buildings to encode to more
    // bytes than the fresh record.
    bytes.insert(bytes.end(), longer.begin() + static_cast<std::ptrdiff_t>(bytes.size()), longer.end());
    EXPECT_EQ(MainSaveLoad::Decode(bytes), MainSaveLoad());
}

TEST(IslandSaveStream, ListsThatCannotBeWhatTheySayAreCutToTheirRecords) {
    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
        int records;
        int32_t capacity;
        const char* note;
    };
    // A record slot emptied inside the count: the stream defines the record but no slot refers to it.
    auto holed = IglooStream({"A", "B", "C"}, 4, 3, 3);
    {
        // A 9 followed by 6 in little-endian order is the array's reference to the second record,
        // B; with three ids the records are 5, 6 and 7.
        const std::vector<uint8_t> secondRef = {9, 6, 0, 0, 0};
        auto it = std::search(holed.begin(), holed.end(), secondRef.begin(), secondRef.end());
        // This has to stop the test when the pattern is not found, because erasing five bytes from
        // the end iterator would be undefined.
        ASSERT_NE(it, holed.end());
        it = holed.erase(it, it + 5);
        // One null takes the place of the five-byte reference, so the array still fills 4 slots:
        // A, null, C and the spare null.
        holed.insert(it, 0x0A);
    }
    // A list is cut at the first slot without a record, even if more follow. In the last case the
    // size is 3 and C still sits in slot 2, yet the null in slot 1 leaves only A. The capacity is
    // kept in all four cases.
    const std::vector<Case> cases = {
        {"size past items", IglooStream({"A", "B"}, 2, 9, 2), 2, 2, "_size 9 past the 2 slots of _items -> 2"},
        {"size past records", IglooStream({"A"}, 4, 3, 3), 1, 4, "record 1 is missing -> the list ends with 1"},
        {"negative size", IglooStream({"A"}, 4, -1, 1), 0, 4, "_size -1 -> 0"},
        {"record missing inside the count", holed, 1, 4, "record 1 is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> repairs;
        // With a second argument, Decode collects a note for each repair in it and still returns a
        // usable record instead of throwing.
        const MainSaveLoad m = MainSaveLoad::Decode(c.stream, &repairs);
        ASSERT_TRUE(m.igloReferences);
        EXPECT_EQ(m.igloReferences->Count(), c.records);
        EXPECT_EQ(m.igloReferences->Capacity(), c.capacity);
        ASSERT_FALSE(repairs.empty());
        // The expected text is only a part of the first note, so the wording around it may change
        // without breaking the test.
        EXPECT_NE(repairs[0].find(c.note), std::string::npos) << repairs[0];
        // What is left is a sound list that writes and reads back as it is.
        EXPECT_EQ(MainSaveLoad::Decode(m.Encode()), m);
    }
}

TEST(IslandSaveStream, ReadsTheOtherWriterFlavour) {
    // Short library name, positive inline ids, two nulls as 0A 0A.
    ByteBuilder b;
    b.header().library(2, "IceIsland");
    Root(b);
    b.i32(1).i32(40).i32(2).i32(3).u8({9}).i32(3).u8({0x0A, 0x0A, 0x0A});
    ListRecord(b, 3, kIglo);
    b.u8({9}).i32(4).i32(2).i32(2);
    ArrayRecord(b, 4, 4, kIglo);
    b.u8({9}).i32(5).u8({9}).i32(6).u8({0x0A, 0x0A});
    RecordClass(b, 5, kIglo);
    // The integers 1, 2, 3, 4 are all different, so two fields read in the wrong order cannot go
    // unnoticed. The constructor call below lists them as 1, 4, 2, 3.
    b.u8({6}).i32(7).lps("A").i32(1).i32(2).i32(3).i32(4);
    EnumFirst(b, 8, "E_IgloStates", 1);
    // Record 6 takes its description from record 5, and enum 10 takes its own from enum 8. The ids
    // are positive here, so the reader must not depend on the sign to tell an enum from a record.
    b.u8({1}).i32(6).i32(5).u8({6}).i32(9).lps("B").i32(5).i32(6).i32(7).i32(8).u8({1}).i32(10).i32(8).i32(3);
    b.u8({0x0B});
    const MainSaveLoad m = MainSaveLoad::Decode(b.bytes);
    ASSERT_TRUE(m.igloReferences);
    ASSERT_EQ(m.igloReferences->Count(), 2);
    EXPECT_EQ((*m.igloReferences)[0], Iglo("A", 1, 4, 2, 3, E_IgloStates::Building));
    EXPECT_EQ((*m.igloReferences)[1], Iglo("B", 5, 8, 6, 7, E_IgloStates::Melted));
}

TEST(IslandSaveStream, RejectsOtherShapes) {
    // The three streams are a root of the right class with a member too few, a valid stream of the
    // other save class, and no bytes at all.
    const std::vector<std::pair<std::vector<uint8_t>, const char*>> cases = {
        {SevenMemberRoot(), "has 7 members, expected 8"},
        {SaveLoadSystem().Encode(), "unexpected class 'SaveLoadSystem'"},
        {{}, "stream ends inside the header"},
    };
    for (const auto& [bytes, message] : cases) {
        try {
            MainSaveLoad::Decode(bytes);
            // Reached only if Decode accepts the stream. The failure is recorded without an
            // exception, so the handler below does not catch it.
            ADD_FAILURE() << message;
        } catch (const nrbf::Error& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    // Check reports the same rejection as a non-empty text where Decode throws.
    EXPECT_NE(MainSaveLoad::Check(SevenMemberRoot()), "");
}

TEST(ScoreFileStream, FreshRecordIsSevenZeros) {
    ByteBuilder b;
    b.header().library(2, kLib);
    b.u8({5}).i32(1).lps("SaveLoadSystem").i32(7);
    // The names are the stored ones, in stored order. Some begin with an underscore and differ in
    // case, unlike the accessors used below, and they must stay as they are for existing files to
    // be read.
    for (auto n : {"LevelIndex", "RandomLevelIndex", "_currentPlayerMoney", "_PlayerMoney", "_ingameScore", "MaxScore",
                   "TotalScore"})
        b.lps(n);
    // Two runs of seven bytes, one entry for each name above, and then the library id 2. A member
    // added to the list needs an entry in both runs and a higher count than 7.
    b.u8({0, 0, 0, 0, 0, 0, 0}).u8({8, 8, 8, 8, 8, 8, 8}).i32(2);
    for (int i = 0; i < 7; ++i) b.i32(0);
    b.u8({0x0B});
    EXPECT_EQ(Hex(SaveLoadSystem().Encode()), Hex(b.bytes));

    SaveLoadSystem s;
    s.LevelIndex = 4;
    s.RandomLevelIndex = 2;
    s.CurrentPlayerMoney(30);
    s.PlayerMoney(700);
    s.IngameScore(900);
    s.TotalScore = 12000;
    auto bytes = s.Encode();
    // Three stray bytes after the end record must not disturb the score file either.
    bytes.insert(bytes.end(), {1, 2, 3});
    EXPECT_EQ(SaveLoadSystem::Decode(bytes), s);
    EXPECT_NE(SaveLoadSystem::Check(MainSaveLoad().Encode()), "");
}

TEST(ScoreFile, IngameScoreRaisesTheBestAndMoneyRefreshesTheLabel) {
    SaveLoadSystem s;
    s.MaxScore = 3000;
    s.IngameScore(5000);
    EXPECT_EQ(s.MaxScore, 5000);
    // A lower score leaves the best alone: 5000 raised it from 3000, and the 0 of a new level
    // changes only the current score.
    s.IngameScore(0);
    EXPECT_EQ(s.MaxScore, 5000);
    EXPECT_EQ(s.IngameScore(), 0);

    int refreshed = 0;
    // The hook is static and captures a local by reference, so it has to be cleared before this
    // test returns; a later setter call would otherwise write to a dead variable.
    SaveLoadSystem::moneyChanged = [&] { ++refreshed; };
    s.CurrentPlayerMoney(12);
    s.PlayerMoney(40);
    SaveLoadSystem::moneyChanged = nullptr;
    // Each of the two money setters calls the hook once.
    EXPECT_EQ(refreshed, 2);
    EXPECT_EQ(s.CurrentPlayerMoney() + s.PlayerMoney(), 52);
}

// ---- impossible values ------------------------------------------------------------------------

TEST(IslandSaveSanitize, EachImpossibleValueGetsTheLeastChange) {
    struct Case {
        const char* name;
        std::function<void(MainSaveLoad&)> damage;
        std::function<bool(const MainSaveLoad&)> repaired;
        const char* note;  // null: nothing to repair
    };
    // These helpers pick the second record of a list, so a note must name index 1 and a repair
    // that touches only the first record fails.
    auto iglo = [](MainSaveLoad& m) -> Iglo& { return (*m.igloReferences)[1]; };
    auto mine = [](MainSaveLoad& m) -> Mine& { return (*m.iceMineReferences)[1]; };
    auto ciglo = [](const MainSaveLoad& m) -> const Iglo& { return (*m.igloReferences)[1]; };
    auto cmine = [](const MainSaveLoad& m) -> const Mine& { return (*m.iceMineReferences)[1]; };
    auto cdock = [](const MainSaveLoad& m) -> const Dock& { return (*m.iceDockReferences)[1]; };
    auto crock = [](const MainSaveLoad& m) -> const Rock& { return (*m.penguinRockReferences)[1]; };
    // An unknown state is settled by the remaining cost: 0 or less gives InService, as for the
    // dock with -5, and anything still owed gives UnBuildable, as for the igloo with 80. Counts
    // and price indexes have a lower bound of 0, levels of 1. The last two rows hold unusual
    // values that must pass untouched.
    const std::vector<Case> cases = {
        {"negative money", [](auto& m) { m.currentPlayerMoney = -5; },
         [](auto& m) { return m.currentPlayerMoney == 0; }, "currentPlayerMoney -5 -> 0"},
        {"stack level 0", [](auto& m) { m.stackUpgradeLevel = 0; }, [](auto& m) { return m.stackUpgradeLevel == 1; },
         "stackUpgradeLevel 0 -> 1"},
        {"speed level negative", [](auto& m) { m.speedUpgradeLevel = -3; },
         [](auto& m) { return m.speedUpgradeLevel == 1; }, "speedUpgradeLevel -3 -> 1"},
        {"save version 0", [](auto& m) { m.setSaveVersion(0); }, [](auto& m) { return m.saveVersion() == 1; },
         "SAVEVERSION 0 -> 1"},
        {"igloo notes negative", [&](auto& m) { iglo(m).spawnedMoneyCount = -2; },
         [&](auto& m) { return ciglo(m).spawnedMoneyCount == 0; }, "igloReferences[1].spawnedMoneyCount -2 -> 0"},
        {"igloo cubes negative", [&](auto& m) { iglo(m).iceCubeCount = -1; },
         [&](auto& m) { return ciglo(m).iceCubeCount == 0; }, "igloReferences[1].iceCubeCount -1 -> 0"},
        {"igloo type negative", [&](auto& m) { iglo(m).currentLevel = -1; },
         [&](auto& m) { return ciglo(m).currentLevel == 0; }, "igloReferences[1].currentLevel -1 -> 0"},
        {"unknown state of a paid-off igloo",
         [&](auto& m) { iglo(m).state = static_cast<E_IgloStates>(7), iglo(m).remainingCost = 0; },
         [&](auto& m) { return ciglo(m).state == E_IgloStates::InService; }, "igloReferences[1].state 7 -> 2"},
        {"unknown state of an unpaid igloo",
         [&](auto& m) { iglo(m).state = static_cast<E_IgloStates>(-1), iglo(m).remainingCost = 80; },
         [&](auto& m) { return ciglo(m).state == E_IgloStates::UnBuildable; }, "igloReferences[1].state -1 -> 0"},
        {"mine cubes negative", [&](auto& m) { mine(m).iceCubeCount = -9; },
         [&](auto& m) { return cmine(m).iceCubeCount == 0; }, "iceMineReferences[1].iceCubeCount -9 -> 0"},
        {"mine speed level 0", [&](auto& m) { mine(m).speedLevel = 0; },
         [&](auto& m) { return cmine(m).speedLevel == 1; }, "iceMineReferences[1].speedLevel 0 -> 1"},
        {"mine storage level 0", [&](auto& m) { mine(m).storageLevel = 0; },
         [&](auto& m) { return cmine(m).storageLevel == 1; }, "iceMineReferences[1].storageLevel 0 -> 1"},
        {"mine speed price index negative", [&](auto& m) { mine(m).speedCost = -1; },
         [&](auto& m) { return cmine(m).speedCost == 0; }, "iceMineReferences[1].speedCost -1 -> 0"},
        {"mine storage price index negative", [&](auto& m) { mine(m).storageCost = -2; },
         [&](auto& m) { return cmine(m).storageCost == 0; }, "iceMineReferences[1].storageCost -2 -> 0"},
        {"dock notes negative", [](auto& m) { (*m.iceDockReferences)[1].spawnedMoneyCount = -1; },
         [&](auto& m) { return cdock(m).spawnedMoneyCount == 0; }, "iceDockReferences[1].spawnedMoneyCount -1 -> 0"},
        {"unknown dock state",
         [](auto& m) { (*m.iceDockReferences)[1].state = static_cast<E_IceDockStates>(4), (*m.iceDockReferences)[1].remainingCost = -5; },
         [&](auto& m) { return cdock(m).state == E_IceDockStates::InService; }, "iceDockReferences[1].state 4 -> 2"},
        {"rock notes negative", [](auto& m) { (*m.penguinRockReferences)[1].spawnedMoneyCount = -3; },
         [&](auto& m) { return crock(m).spawnedMoneyCount == 0; }, "penguinRockReferences[1].spawnedMoneyCount -3 -> 0"},
        {"unknown rock state",
         [](auto& m) { (*m.penguinRockReferences)[1].state = static_cast<E_BuildingStates>(9), (*m.penguinRockReferences)[1].remainingCost = 10; },
         [&](auto& m) { return crock(m).state == E_BuildingStates::UnBuildable; }, "penguinRockReferences[1].state 9 -> 0"},
        {"overpaid building is sound", [&](auto& m) { iglo(m).remainingCost = -20; },
         [&](auto& m) { return ciglo(m).remainingCost == -20; }, nullptr},
        {"large but possible values", [&](auto& m) { m.currentPlayerMoney = 2000000000, mine(m).speedLevel = 400; },
         [&](auto& m) { return m.currentPlayerMoney == 2000000000 && cmine(m).speedLevel == 400; }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainSaveLoad m = FortyBuildings();
        c.damage(m);
        // Taken after the damage, so it is the damaged record that the checks below compare with.
        const MainSaveLoad before = m;
        const auto notes = m.Sanitize();
        EXPECT_TRUE(c.repaired(m));
        if (!c.note) {
            EXPECT_TRUE(notes.empty());
            EXPECT_EQ(m, before);
            continue;
        }
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0], c.note);
        // A second pass must find nothing, which shows that a repaired value is itself acceptable.
        EXPECT_TRUE(m.Sanitize().empty());
        // Only that field changed.
        c.damage(m);
        // The damage writes fixed values, so repeating it on the repaired record gives the damaged
        // one again only if Sanitize left all other fields alone.
        EXPECT_EQ(m, before);
    }
}

TEST(ScoreFileSanitize, EachImpossibleValueGetsTheLeastChange) {
    struct Case {
        const char* name;
        std::function<void(SaveLoadSystem&)> damage;
        const char* note;
        std::function<bool(const SaveLoadSystem&)> repaired;
    };
    // The best score is the one value judged against another: 100 is not negative, but it lies
    // below the current 250 and is raised to that.
    const std::vector<Case> cases = {
        {"level index", [](auto& s) { s.LevelIndex = -1; }, "LevelIndex -1 -> 0", [](auto& s) { return s.LevelIndex == 0; }},
        {"random level index", [](auto& s) { s.RandomLevelIndex = -4; }, "RandomLevelIndex -4 -> 0",
         [](auto& s) { return s.RandomLevelIndex == 0; }},
        {"level money", [](auto& s) { s.CurrentPlayerMoney(-1); }, "_currentPlayerMoney -1 -> 0",
         [](auto& s) { return s.CurrentPlayerMoney() == 0; }},
        {"banked money", [](auto& s) { s.PlayerMoney(-7); }, "_PlayerMoney -7 -> 0",
         [](auto& s) { return s.PlayerMoney() == 0; }},
        {"total score", [](auto& s) { s.TotalScore = -100; }, "TotalScore -100 -> 0",
         [](auto& s) { return s.TotalScore == 0; }},
        {"best below current", [](auto& s) { s.MaxScore = 100; }, "MaxScore 100 -> 250",
         [](auto& s) { return s.MaxScore == 250; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveLoadSystem s;
        // The score is set first because its setter raises MaxScore to 250; the 400 then overrides
        // that and leaves a sound record with the best above the current score.
        s.IngameScore(250);
        s.MaxScore = 400;
        s.TotalScore = 5000;
        c.damage(s);
        const auto notes = s.Sanitize();
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0], c.note);
        EXPECT_TRUE(c.repaired(s));
    }
    SaveLoadSystem negative;
    negative.IngameScore(-50);
    negative.MaxScore = -50;
    // The order matters: the current score becomes 0 first, and the best is then measured against
    // that 0. Compared with the unrepaired -50, a best of -50 would look consistent.
    EXPECT_EQ(negative.Sanitize(), (std::vector<std::string>{"_ingameScore -50 -> 0", "MaxScore -50 -> 0"}));
}
