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
#include <vector>

#include "framework/SaveLoadSystem.h"
#include "island/save/BuildingStates.h"
#include "nrbf/List.h"

class MainSaveLoad {
public:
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
    };

    // The record in use; set by Load.
    static inline std::unique_ptr<MainSaveLoad> instance;

    int32_t currentPlayerMoney = 26;
    int32_t stackUpgradeLevel = 1;
    int32_t speedUpgradeLevel = 1;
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
