/*
 * Turns the guide's progress into a small JSON text and back, and keeps it in the data folder
 * through the save reader and writer. Decode is strict about the version and about the type of
 * each field it finds, while an absent field keeps its default. Load uses Decode both to judge a
 * candidate file and to build the value it returns.
 */
#include "island/guide/GuideProgress.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/DataFolder.h"
#include "engine/SaveWriter.h"

namespace guide {

namespace {
// Decode refuses every other number, so raising this makes players' existing files fail to load
// unless Decode also learns the old layout.
constexpr int kVersion = 1;
}

bool GuideProgress::Has(const std::string& step) const {
    return std::find(reached.begin(), reached.end(), step) != reached.end();
}

std::filesystem::path GuideProgress::FilePath() { return eng::DataFolder::Path() / "guide.json"; }

std::vector<uint8_t> GuideProgress::Encode() const {
    const nlohmann::json j = {{"version", kVersion}, {"moved", moved}, {"reached", reached}};
    const std::string text = j.dump(1) + "\n";
    return {text.begin(), text.end()};
}

std::optional<GuideProgress> GuideProgress::Decode(const std::vector<uint8_t>& bytes, std::string& error) {
    // The last argument turns parse exceptions off: broken text comes back as a discarded value,
    // which the next test catches.
    const nlohmann::json j = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    // The order of the tests matters: on a const json, operator[] with an absent key is undefined,
    // and get on a wrong type throws.
    if (!j.contains("version") || !j["version"].is_number_integer() || j["version"].get<int>() != kVersion) {
        error = "\"version\" is not " + std::to_string(kVersion);
        return std::nullopt;
    }
    GuideProgress p;
    if (j.contains("moved")) {
        if (!j["moved"].is_boolean()) {
            error = "\"moved\" is not true or false";
            return std::nullopt;
        }
        p.moved = j["moved"].get<bool>();
    }
    if (j.contains("reached")) {
        if (!j["reached"].is_array()) {
            error = "\"reached\" is not a list";
            return std::nullopt;
        }
        for (const auto& s : j["reached"]) {
            if (!s.is_string()) {
                error = "\"reached\" holds something other than a step name";
                return std::nullopt;
            }
            p.reached.push_back(s.get<std::string>());
        }
    }
    return p;
}

GuideProgress GuideProgress::Load() {
    // The data folder's one way in: a damaged file is moved aside and said on stderr, its backup tried.
    const eng::SaveRead read = eng::ReadSave(FilePath(), [](std::span<const uint8_t> bytes) {
        // The reader's check speaks in strings: empty accepts the bytes, anything else is the
        // reason for refusing them.
        std::string error;
        return Decode({bytes.begin(), bytes.end()}, error) ? std::string() : error;
    });
    if (read.source == eng::SaveSource::Fresh) return {};
    std::string error;
    GuideProgress p = Decode(read.bytes, error).value_or(GuideProgress{});
    // Read from the backup: write the file back at once so it no longer leans on the backup.
    if (read.source == eng::SaveSource::Backup) p.Save();
    return p;
}

void GuideProgress::Save() const { eng::SaveWriter::Default().Submit(FilePath(), Encode()); }

}  // namespace guide
