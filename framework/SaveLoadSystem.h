// The framework's record of progress across levels, kept in "QuarnCore.dat" in the data folder as
// one MS-NRBF object graph of seven Int32 members.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class SaveLoadSystem {
public:
    // The record in use; set by Load.
    static inline std::unique_ptr<SaveLoadSystem> instance;
    // Refreshes the money label (the UI manager's UpdateMoneyText) when money is set; set by the UI manager.
    static inline std::function<void()> moneyChanged;

    int32_t LevelIndex = 0;
    int32_t RandomLevelIndex = 0;
    int32_t MaxScore = 0;
    int32_t TotalScore = 0;

    int32_t CurrentPlayerMoney() const { return _currentPlayerMoney; }
    void CurrentPlayerMoney(int32_t value);
    int32_t PlayerMoney() const { return _PlayerMoney; }
    void PlayerMoney(int32_t value);
    int32_t IngameScore() const { return _ingameScore; }
    // Raises MaxScore when passed.
    void IngameScore(int32_t value);

    // Reads the file into `instance`; a missing file gives seven zeros, saved at once. An unreadable
    // file is moved aside and the backup, else the fresh record, is used and saved at once.
    static void Load();
    // Writes `instance` (encoded here, written in the background).
    static void Save();

    // Names the game's code library in the stream's library record (both save files); reading
    // accepts any library name.
    static constexpr std::string_view kLibraryName = "IceIsland, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
    static constexpr std::string_view kFileName = "QuarnCore.dat";
    static std::filesystem::path FilePath();

    void EncodeTo(std::vector<uint8_t>& out) const;
    std::vector<uint8_t> Encode() const;
    // Throws nrbf::Error.
    static SaveLoadSystem Decode(std::span<const uint8_t> bytes);
    static std::string Check(std::span<const uint8_t> bytes);
    // Gives each impossible value the least change that keeps the game sound; returns what changed.
    std::vector<std::string> Sanitize();

    bool operator==(const SaveLoadSystem&) const = default;

private:
    int32_t _currentPlayerMoney = 0;
    int32_t _PlayerMoney = 0;
    int32_t _ingameScore = 0;
};
