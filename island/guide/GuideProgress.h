// How far the first-time guide has led this player, kept beside the saves in "guide.json" (a file
// of our own: the island save's format is untouched), so a returning player is not taught again.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace guide {

struct GuideProgress {
    // The player has moved once: the "drag to move" hand is not shown again.
    bool moved = false;
    // The chain steps reached, by name, in the order reached.
    std::vector<std::string> reached;

    bool Has(const std::string& step) const;

    static std::filesystem::path FilePath();
    std::vector<uint8_t> Encode() const;
    // The progress in `bytes`, or nothing with `error` saying what is wrong.
    static std::optional<GuideProgress> Decode(const std::vector<uint8_t>& bytes, std::string& error);
    // No file: a first start. A file that cannot be read is moved aside (never overwritten) and the
    // reason goes to stderr; its backup is read instead, or the guide starts afresh.
    static GuideProgress Load();
    // Hands the bytes to the crash-safe background writer.
    void Save() const;
};

}  // namespace guide
