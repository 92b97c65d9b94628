// A fresh data folder per test, and the hand-built pieces of the island save stream.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/DataFolder.h"
#include "engine/SaveWriter.h"
#include "framework/SaveLoadSystem.h"
#include "island/save/MainSaveLoad.h"
#include "tests/nrbf/ByteBuilder.h"

// Takes TMPDIR, or /tmp when it is unset or empty. mkdtemp replaces the six X's in the string
// itself and creates the folder, which is why it gets the writable data() and why `pattern` is the
// real path afterwards. The caller has to delete the folder.
inline std::filesystem::path MakeTempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/ice-save-test-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// A file that cannot be opened gives an empty vector, the same as an empty file. Tests that care
// about the difference check exists() or Named().
inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the content in place, without the writer's temporary file or backup, so tests can plant
// any bytes. The parent folder must exist.
inline void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class SaveFolder : public ::testing::Test {
protected:
    // The static instances outlive a test, so they are cleared here; otherwise one test's record
    // could satisfy the checks of the next.
    void SetUp() override {
        dir = MakeTempFolder();
        eng::DataFolder::SetOverride(dir);
        MainSaveLoad::instance.reset();
        SaveLoadSystem::instance.reset();
    }
    void TearDown() override {
        // Writes still queued in the shared writer point into `dir`, so they must finish before
        // the folder is removed.
        eng::SaveWriter::Default().Flush();
        eng::DataFolder::SetOverride({});
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path main() const { return dir / "MainSaveLoad.dat"; }
    std::filesystem::path score() const { return dir / "QuarnCore.dat"; }
    // Names in the folder starting with `prefix`.
    std::vector<std::string> Named(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            const std::string n = e.path().filename().string();
            // Matches at the start of the name; searching from position 0 keeps rfind from looking
            // further in.
            if (n.rfind(prefix, 0) == 0) out.push_back(n);
        }
        // Directory order is unspecified, and the tests compare whole lists.
        std::sort(out.begin(), out.end());
        return out;
    }

    std::filesystem::path dir;
};

// ---- the island save, record by record ---------------------------------------------------------

namespace golden {

inline const std::string kLib = "IceIsland, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

// For "IgloReferences" this gives a generic list over MainSaveLoad+IgloReferences; the plus sign
// is how .NET writes a nested class. The library name is part of the type name.
inline std::string ListOf(const std::string& record) {
    return "System.Collections.Generic.List`1[[MainSaveLoad+" + record + ", " + kLib + "]]";
}

// `members` stands in stream order. RecordClass relies on its shape: first a string, then
// integers, and last either an enum or one more integer.
struct Kind {
    const char* record;  // nested class name
    std::vector<const char*> members;
    const char* state;  // enum class of the last member, or null
};
inline const Kind kIglo{"IgloReferences",
                        {"ID", "remainingCost", "spawnedMoneyCount", "iceCubeCount", "currentLevel", "state"},
                        "E_IgloStates"};
inline const Kind kMine{"IceMineReferences",
                        {"ID", "remainingCost", "iceCubeCount", "speedLevel", "speedCost", "storageLevel", "storageCost"},
                        nullptr};
inline const Kind kDock{"IceDockReferences", {"ID", "remainingCost", "spawnedMoneyCount", "state"}, "E_IceDockStates"};
inline const Kind kRock{"PenguinRockReferences", {"ID", "remainingCost", "spawnedMoneyCount", "state"},
                        "E_BuildingStates"};

// Writes the root's class record up to, but not including, its values. The library record with id
// 2 must come before it in the stream.
inline void Root(ByteBuilder& b) {
    b.u8({5}).i32(1).lps("MainSaveLoad").i32(8);
    for (auto n : {"SAVEVERSION", "currentPlayerMoney", "stackUpgradeLevel", "speedUpgradeLevel", "igloReferences",
                   "iceMineReferences", "iceDockReferences", "penguinRockReferences"})
        b.lps(n);
    // One type byte per member comes first, then the details in the same order: an 8 for each of
    // the four integers and a type name for each of the four lists.
    b.u8({0, 0, 0, 0, 3, 3, 3, 3}).u8({8, 8, 8, 8});
    b.lps(ListOf("IgloReferences")).lps(ListOf("IceMineReferences")).lps(ListOf("IceDockReferences"));
    b.lps(ListOf("PenguinRockReferences")).i32(2);
}

// Starts a list object and stops before its three values. The first 2 belongs to the array type of
// _items; the list class itself is a system class and names no library.
inline void ListRecord(ByteBuilder& b, int32_t id, const Kind& k) {
    b.u8({4}).i32(id).lps(ListOf(k.record)).i32(3).lps("_items").lps("_size").lps("_version");
    b.u8({4, 0, 0}).lps(std::string("MainSaveLoad+") + k.record + "[]").i32(2).u8({8, 8});
}

// Starts a one-dimensional array; the caller appends exactly `length` elements.
inline void ArrayRecord(ByteBuilder& b, int32_t id, int32_t length, const Kind& k) {
    b.u8({7}).i32(id).u8({0}).i32(1).i32(length).u8({4}).lps(std::string("MainSaveLoad+") + k.record).i32(2);
}

// ClassWithMembersAndTypes of a record class, up to its values.
inline void RecordClass(ByteBuilder& b, int32_t id, const Kind& k) {
    b.u8({5}).i32(id).lps(std::string("MainSaveLoad+") + k.record).i32(static_cast<int32_t>(k.members.size()));
    for (auto m : k.members) b.lps(m);
    // First and last members are written apart, so both loops start at 2. For the six igloo
    // members that gives 1, four 0s and 4, then four 8s and the enum's name. The string needs no
    // detail, so there is one fewer detail than types.
    b.u8({1});
    for (size_t i = 2; i < k.members.size(); ++i) b.u8({0});
    b.u8({k.state ? 4 : 0});
    for (size_t i = 2; i < k.members.size(); ++i) b.u8({8});
    if (k.state)
        b.lps(k.state).i32(2);
    else
        b.u8({8});
    b.i32(2);
}

// Writes an enum value where its class appears for the first time, so the definition with its
// single value__ field comes along.
inline void EnumFirst(ByteBuilder& b, int32_t id, const char* name, int32_t value) {
    b.u8({5}).i32(id).lps(name).i32(1).lps("value__").u8({0, 8}).i32(2).i32(value);
}

}  // namespace golden

namespace golden {

// An island save whose root lacks penguinRockReferences.
inline std::vector<uint8_t> SevenMemberRoot() {
    // Apart from the absent member the stream is complete, so the loader can refuse it just for
    // the count.
    ByteBuilder b;
    b.header().library(2, kLib);
    b.u8({5}).i32(1).lps("MainSaveLoad").i32(7);
    for (auto n : {"SAVEVERSION", "currentPlayerMoney", "stackUpgradeLevel", "speedUpgradeLevel", "igloReferences",
                   "iceMineReferences", "iceDockReferences"})
        b.lps(n);
    b.u8({0, 0, 0, 0, 3, 3, 3}).u8({8, 8, 8, 8}).lps(ListOf("IgloReferences")).lps(ListOf("IceMineReferences"));
    // The values follow the library id 2: version 1, money 26, both levels 1, three null lists and
    // the end record.
    b.lps(ListOf("IceDockReferences")).i32(2).i32(1).i32(26).i32(1).i32(1).u8({0x0A, 0x0A, 0x0A, 0x0B});
    return b.bytes;
}

}  // namespace golden
