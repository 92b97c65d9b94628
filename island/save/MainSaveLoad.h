// The island's progress: the wallet, the player's two upgrade levels and one record list per kind of
// building, kept in "MainSaveLoad.dat" in the data folder as one MS-NRBF object graph.
//
// The game never saves by itself: whatever changes the record marks it (FrameSave), and the frame's
// end encodes it once (microseconds) and hands the bytes to the background save writer; the app
// flushes the writer before it quits.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "framework/SaveLoadSystem.h"
#include "island/save/BuildingStates.h"
#include "nrbf/List.h"

// How a record's field is kept (see each record's Fields): the least value a sound record holds
// (Sanitize raises one below it) and what the island's totals count it as (a level counts its value
// above the least).
struct RecordField {
    enum class Counts : uint8_t { Nothing, Notes, Cubes, Levels };
    std::optional<int32_t> least;
    Counts counts = Counts::Nothing;
    // An enum's type name as the file gives it.
    const char* enumName = nullptr;

    static constexpr RecordField Enum(const char* typeName) {
        RecordField f;
        f.enumName = typeName;
        return f;
    }
};

// Every record of the island save describes itself the same way: its type name in the file and its
// fields in the file's order, each with how it is kept. The codec, the repairs and the totals read
// these; the fields are the file's and never change.
class MainSaveLoad {
public:
    using Counts = RecordField::Counts;

    class IgloReferences {
    public:
        IgloReferences() = default;
        IgloReferences(std::string ID, int32_t remainingCost, int32_t currentLevel, int32_t spawnedMoneyCount,
                       int32_t iceCubeCount, E_IgloStates state);
        std::string ID;
        int32_t remainingCost = 0;
        int32_t spawnedMoneyCount = 0;
        int32_t iceCubeCount = 0;
        int32_t currentLevel = 0;
        E_IgloStates state = E_IgloStates::UnBuildable;
        bool operator==(const IgloReferences&) const = default;

        static constexpr std::string_view kTypeName = "MainSaveLoad+IgloReferences";
        template <class F> static void Fields(F& f) {
            f("ID", &IgloReferences::ID);
            // remainingCost may be below 0 in play (a payment past the price): it has no least.
            f("remainingCost", &IgloReferences::remainingCost);
            f("spawnedMoneyCount", &IgloReferences::spawnedMoneyCount, {.least = 0, .counts = Counts::Notes});
            f("iceCubeCount", &IgloReferences::iceCubeCount, {.least = 0, .counts = Counts::Cubes});
            f("currentLevel", &IgloReferences::currentLevel, {.least = 0, .counts = Counts::Levels});
            f("state", &IgloReferences::state, RecordField::Enum("E_IgloStates"));
        }
    };

    class IceMineReferences {
    public:
        IceMineReferences() = default;
        IceMineReferences(std::string ID, int32_t remainingCost, int32_t iceCubeCount, int32_t speedLevel,
                          int32_t speedCost, int32_t storageLevel, int32_t storageCost);
        std::string ID;
        int32_t remainingCost = 0;
        int32_t iceCubeCount = 0;
        int32_t speedLevel = 0;
        int32_t speedCost = 0;
        int32_t storageLevel = 0;
        int32_t storageCost = 0;
        bool operator==(const IceMineReferences&) const = default;

        static constexpr std::string_view kTypeName = "MainSaveLoad+IceMineReferences";
        template <class F> static void Fields(F& f) {
            f("ID", &IceMineReferences::ID);
            f("remainingCost", &IceMineReferences::remainingCost);
            f("iceCubeCount", &IceMineReferences::iceCubeCount, {.least = 0, .counts = Counts::Cubes});
            f("speedLevel", &IceMineReferences::speedLevel, {.least = 1, .counts = Counts::Levels});
            // The upgrades' price indices.
            f("speedCost", &IceMineReferences::speedCost, {.least = 0});
            f("storageLevel", &IceMineReferences::storageLevel, {.least = 1, .counts = Counts::Levels});
            f("storageCost", &IceMineReferences::storageCost, {.least = 0});
        }
    };

    class PenguinRockReferences {
    public:
        PenguinRockReferences() = default;
        PenguinRockReferences(std::string ID, int32_t remainingCost, int32_t spawnedMoneyCount, E_BuildingStates state);
        std::string ID;
        int32_t remainingCost = 0;
        int32_t spawnedMoneyCount = 0;
        E_BuildingStates state = E_BuildingStates::UnBuildable;
        bool operator==(const PenguinRockReferences&) const = default;

        static constexpr std::string_view kTypeName = "MainSaveLoad+PenguinRockReferences";
        template <class F> static void Fields(F& f) {
            f("ID", &PenguinRockReferences::ID);
            f("remainingCost", &PenguinRockReferences::remainingCost);
            f("spawnedMoneyCount", &PenguinRockReferences::spawnedMoneyCount, {.least = 0, .counts = Counts::Notes});
            f("state", &PenguinRockReferences::state, RecordField::Enum("E_BuildingStates"));
        }
    };

    class IceDockReferences {
    public:
        IceDockReferences() = default;
        IceDockReferences(std::string ID, int32_t remainingCost, int32_t spawnedMoneyCount, E_IceDockStates state);
        std::string ID;
        int32_t remainingCost = 0;
        int32_t spawnedMoneyCount = 0;
        E_IceDockStates state = E_IceDockStates::UnBuildable;
        bool operator==(const IceDockReferences&) const = default;

        static constexpr std::string_view kTypeName = "MainSaveLoad+IceDockReferences";
        template <class F> static void Fields(F& f) {
            f("ID", &IceDockReferences::ID);
            f("remainingCost", &IceDockReferences::remainingCost);
            f("spawnedMoneyCount", &IceDockReferences::spawnedMoneyCount, {.least = 0, .counts = Counts::Notes});
            f("state", &IceDockReferences::state, RecordField::Enum("E_IceDockStates"));
        }
    };

    // The record in use; set by Load.
    static inline std::unique_ptr<MainSaveLoad> instance;

    int32_t currentPlayerMoney = 26;
    int32_t stackUpgradeLevel = 1;
    int32_t speedUpgradeLevel = 1;
    // The record lists, in the file's order (see kRecordLists below).
    std::optional<nrbf::List<IgloReferences>> igloReferences;
    std::optional<nrbf::List<IceMineReferences>> iceMineReferences;
    std::optional<nrbf::List<IceDockReferences>> iceDockReferences;
    std::optional<nrbf::List<PenguinRockReferences>> penguinRockReferences;

    // Reads the file into `instance`. A missing file gives the fresh record, saved at once; an
    // unreadable one (or one from a newer build) is moved aside and the backup, else the fresh
    // record, is used and saved at once.
    static void Load();
    // Encodes `instance` now and hands it to the writer: the frame's end (FrameSave), a load's repair,
    // tools and tests. Game code marks its change instead.
    static void Save();

    static constexpr int32_t kSaveVersion = 1;
    // The game's code library, as the score file names it.
    static constexpr std::string_view kLibraryName = SaveLoadSystem::kLibraryName;
    static constexpr std::string_view kFileName = "MainSaveLoad.dat";
    static std::filesystem::path FilePath();

    int32_t saveVersion() const { return SAVEVERSION; }
    void setSaveVersion(int32_t v) { SAVEVERSION = v; }

    void EncodeTo(std::vector<uint8_t>& out) const;
    std::vector<uint8_t> Encode() const;
    // Reads a stream as it stands; throws nrbf::Error. The only changes made here are those a list
    // needs to exist at all (a count past its array or below zero, a record missing inside the count:
    // the list ends before it), each noted in `repairs`.
    static MainSaveLoad Decode(std::span<const uint8_t> bytes, std::vector<std::string>* repairs = nullptr);
    // "" when `bytes` hold a save this build can use, else why not.
    static std::string Check(std::span<const uint8_t> bytes);
    // Gives each impossible value the least change that keeps the game sound; returns what changed.
    std::vector<std::string> Sanitize();

    bool operator==(const MainSaveLoad&) const = default;

private:
    int32_t SAVEVERSION = 1;
};

// One record list of the island save: the kind word of what it holds, its name in the file and where
// it lives in the record.
template <class R>
struct RecordList {
    using Record = R;
    std::string_view kind;
    std::string_view name;
    std::optional<nrbf::List<R>> MainSaveLoad::*member;
};

// Every record list, in the order the file holds them. Loading, saving, the repairs, the totals and
// the registries all go through this table.
inline constexpr std::tuple kRecordLists{
    RecordList<MainSaveLoad::IgloReferences>{"igloo", "igloReferences", &MainSaveLoad::igloReferences},
    RecordList<MainSaveLoad::IceMineReferences>{"mine", "iceMineReferences", &MainSaveLoad::iceMineReferences},
    RecordList<MainSaveLoad::IceDockReferences>{"dock", "iceDockReferences", &MainSaveLoad::iceDockReferences},
    RecordList<MainSaveLoad::PenguinRockReferences>{"rock", "penguinRockReferences",
                                                    &MainSaveLoad::penguinRockReferences},
};

// Calls f(list) for every entry of the table, in its order.
template <class F> constexpr void ForEachRecordList(F&& f) {
    std::apply([&](const auto&... list) { (f(list), ...); }, kRecordLists);
}

// The list a record type is kept in.
template <class R> constexpr const RecordList<R>& RecordListOf() { return std::get<RecordList<R>>(kRecordLists); }
