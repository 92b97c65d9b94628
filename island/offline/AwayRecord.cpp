/*
 * Turns the away record into JSON bytes and back, and turns seconds away into coins. Save encodes
 * the record and hands the bytes to the background writer. Load gives Decode to the save reader as
 * its check, then decodes the accepted bytes again to get the record itself. Decode returns a
 * complete record or none, so a half-filled one never reaches a caller.
 */
#include "island/offline/AwayRecord.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/DataFolder.h"
#include "engine/SaveWriter.h"
#include "island/money/MoneyUiMovement.h"

namespace offline {

std::filesystem::path AwayRecord::FilePath() { return eng::DataFolder::Path() / kFileName; }

std::vector<uint8_t> AwayRecord::Encode() const {
    nlohmann::json j = {{"savedAt", savedAt}, {"notesPerSecond", notesPerSecond}, {"rateSeconds", rateSeconds},
                        {"pending", pending}};
    const std::string text = j.dump() + "\n";
    return {text.begin(), text.end()};
}

std::optional<AwayRecord> AwayRecord::Decode(std::span<const uint8_t> bytes, std::string* why) {
    auto fail = [&](std::string reason) -> std::optional<AwayRecord> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    // The last argument turns exceptions off: malformed text comes back as a discarded value,
    // tested on the next line.
    nlohmann::json j = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
    AwayRecord r;
    const auto integer = [&](const char* key, int64_t& out) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number_integer()) return false;
        out = it->get<int64_t>();
        return true;
    };
    const auto number = [&](const char* key, double& out) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number()) return false;
        // is_number also accepts integers, so a rate written as 2 loads as 2.0.
        out = it->get<double>();
        return std::isfinite(out);
    };
    if (!integer("savedAt", r.savedAt)) return fail("\"savedAt\" is not a whole number");
    if (!number("notesPerSecond", r.notesPerSecond) || r.notesPerSecond < 0)
        return fail("\"notesPerSecond\" is not a number of at least 0");
    if (!number("rateSeconds", r.rateSeconds) || r.rateSeconds < 0)
        return fail("\"rateSeconds\" is not a number of at least 0");
    if (!integer("pending", r.pending) || r.pending < 0) return fail("\"pending\" is not a whole number of at least 0");
    return r;
}

std::optional<AwayRecord::Loaded> AwayRecord::Load() {
    const eng::SaveRead read = eng::ReadSave(FilePath(), [](std::span<const uint8_t> bytes) {
        std::string why;
        // Empty for bytes that decode, otherwise the reason they don't.
        return Decode(bytes, &why) ? std::string() : why;
    });
    if (read.source == eng::SaveSource::Fresh) return std::nullopt;
    auto record = Decode(read.bytes);
    if (!record) return std::nullopt;
    return Loaded{*record, read.source == eng::SaveSource::Backup};
}

void AwayRecord::Save() const { eng::SaveWriter::Default().Submit(FilePath(), Encode()); }

int64_t AwayEarnings(int64_t seconds, double notesPerSecond) {
    // Written as !(x > 0) so that a NaN rate earns nothing too.
    if (seconds <= 0 || !(notesPerSecond > 0)) return 0;
    // The rate is measured over float frame steps: a note short by their rounding still counts.
    const double notes = std::floor(static_cast<double>(std::min(seconds, kMaxAwaySeconds)) * notesPerSecond * (1 + 1e-6));
    // For example, 60 s at 0.2499999 notes per second is 14.999994, which the factor above lifts
    // to 15.000009: 15 notes, so 90 coins.
    const double coins = notes * MoneyUiMovement::kNoteValue;
    constexpr double kMax = static_cast<double>(std::numeric_limits<int32_t>::max());
    // Capped while still a double, because casting one too large for int64_t is undefined.
    return static_cast<int64_t>(std::min(coins, kMax));
}

}  // namespace offline
