// What the island needs to pay for time away, kept in "AwayTime.json" beside the island save (whose
// format stays as it is): the wall-clock time of the last save, the island's measured income rate
// and any welcome-back sum not collected yet.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace offline {

struct AwayRecord {
    int64_t savedAt = 0;           // seconds since 1970, UTC
    double notesPerSecond = 0;     // notes the buildings dropped per second of recent play
    double rateSeconds = 0;        // the seconds of play that rate was measured over
    int64_t pending = 0;           // coins offered in the panel and not collected yet

    static constexpr std::string_view kFileName = "AwayTime.json";
    static std::filesystem::path FilePath();

    std::vector<uint8_t> Encode() const;
    // The record in `bytes`, or nothing with why in `why`.
    static std::optional<AwayRecord> Decode(std::span<const uint8_t> bytes, std::string* why = nullptr);

    // Reads the file through the save path (a damaged or non-regular file is moved aside); nothing
    // when there is no good copy. `fromBackup`: the file was missing or damaged and its backup was read.
    struct Loaded;
    static std::optional<Loaded> Load();
    // Hands the record to the background save writer.
    void Save() const;
};

struct AwayRecord::Loaded {
    AwayRecord record;
    bool fromBackup = false;
};

// Time away that pays: nothing for a clock that went backwards, at most this much.
constexpr int64_t kMaxAwaySeconds = 2 * 60 * 60;

// The coins `seconds` away earn at `notesPerSecond`, whole notes only, capped at kMaxAwaySeconds.
int64_t AwayEarnings(int64_t seconds, double notesPerSecond);

}  // namespace offline
