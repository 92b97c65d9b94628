// The player's settings: haptics on/off, the frame-rate cap and mute, kept in "settings.json" in
// the data folder. The file goes through the crash-safe save writer like the saves do; a file that
// does not read is moved aside ("settings.json.damaged-<UTC time>"), reported once on stderr, and
// the backup or else the defaults are used.
//
//   {"haptics": true, "frameRateCap": 60, "mute": false}     frameRateCap: 30, 60 or 0 (uncapped)
//
// Keys a file lacks keep their defaults, so an older file still reads.
#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Quarn::Core {

enum class FrameRateCap : int { Uncapped = 0, Fps30 = 30, Fps60 = 60 };
// 30 -> 60 -> uncapped -> 30.
FrameRateCap NextFrameRateCap(FrameRateCap cap);
// "30", "60", "Uncapped".
const char* FrameRateCapName(FrameRateCap cap);

class GameSettings {
public:
    static constexpr std::string_view kFileName = "settings.json";

    bool haptics = true;
    FrameRateCap frameRateCap = FrameRateCap::Fps60;
    bool mute = false;

    bool operator==(const GameSettings&) const = default;

    // The settings of this run: read from the data folder on first use (and applied).
    static GameSettings& Current();
    // Reads the file again (the backup, or the defaults, when it does not read) and applies it.
    static void Load();
    // Forgets the loaded settings (tests; the next Current() reads the file).
    static void Reset();
    static std::filesystem::path FilePath();

    // Each change takes effect at once and is written.
    void SetHaptics(bool on);
    void SetFrameRateCap(FrameRateCap cap);
    void SetMute(bool on);

    // Hands the settings to the haptics front, the frame loop and the sound front.
    void Apply() const;
    // Submits the file to the save writer.
    void Save() const;

    std::string ToJson() const;
    // "" when `bytes` is a settings file, else why it is not.
    static std::string Check(std::span<const uint8_t> bytes);
    // A file that passed Check.
    static GameSettings Parse(std::span<const uint8_t> bytes);
};

}  // namespace Quarn::Core
