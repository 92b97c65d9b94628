#include "island/level/IslandCheck.h"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/World.h"
#include "island/save/MainSaveLoad.h"

// ---- save totals ------------------------------------------------------------------------------

namespace {

template <class T, class F>
void Each(const std::optional<nrbf::List<T>>& list, F&& f) {
    if (list)
        for (const T& r : *list) f(r);
}

bool ReadBytes(const std::filesystem::path& file, std::vector<uint8_t>& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

// The figures of a whole record, with the hash of the bytes it came from.
IslandTotals TotalsOfBytes(std::span<const uint8_t> bytes) {
    MainSaveLoad record = MainSaveLoad::Decode(bytes);
    record.Sanitize();  // as the game does before it uses a record
    IslandTotals t = IslandTotals::Of(record);
    t.sha256 = eng::Sha256Hex(bytes);
    return t;
}

}  // namespace

IslandTotals IslandTotals::Of(const MainSaveLoad& s) {
    IslandTotals t;
    t.money = s.currentPlayerMoney;
    t.levels = (s.stackUpgradeLevel - 1) + (s.speedUpgradeLevel - 1);
    Each(s.igloReferences, [&](const MainSaveLoad::IgloReferences& r) {
        t.notes += r.spawnedMoneyCount;
        t.purchases += r.remainingCost <= 0;
        t.levels += r.currentLevel;
        t.cubes += r.iceCubeCount;
    });
    Each(s.iceMineReferences, [&](const MainSaveLoad::IceMineReferences& r) {
        t.purchases += r.remainingCost <= 0;
        t.levels += (r.speedLevel - 1) + (r.storageLevel - 1);
        t.cubes += r.iceCubeCount;
    });
    Each(s.penguinRockReferences, [&](const MainSaveLoad::PenguinRockReferences& r) {
        t.notes += r.spawnedMoneyCount;
        t.purchases += r.remainingCost <= 0;
    });
    Each(s.iceDockReferences, [&](const MainSaveLoad::IceDockReferences& r) {
        t.notes += r.spawnedMoneyCount;
        t.purchases += r.remainingCost <= 0;
    });
    return t;
}

std::string IslandTotals::Line() const {
    return "check: saved money=" + std::to_string(money) + " notes=" + std::to_string(notes) +
           " purchases=" + std::to_string(purchases) + " levels=" + std::to_string(levels) +
           " cubes=" + std::to_string(cubes) + " sha256=" + sha256;
}

std::optional<IslandTotals> IslandTotals::Parse(std::string_view line) {
    constexpr std::string_view kHead = "check: saved ";
    const size_t at = line.find(kHead);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = line.substr(at + kHead.size());
    IslandTotals t;
    // Each field in its place, so a line cut short by a kill never passes for a whole one.
    auto number = [&](std::string_view key, int64_t& v) {
        if (rest.substr(0, key.size()) != key) return false;
        rest.remove_prefix(key.size());
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), v);
        if (ec != std::errc{} || end == rest.data()) return false;
        rest.remove_prefix(static_cast<size_t>(end - rest.data()));
        if (rest.empty() || rest.front() != ' ') return false;
        rest.remove_prefix(1);
        return true;
    };
    if (!number("money=", t.money) || !number("notes=", t.notes) || !number("purchases=", t.purchases) ||
        !number("levels=", t.levels) || !number("cubes=", t.cubes))
        return std::nullopt;
    constexpr std::string_view kSha = "sha256=";
    if (rest.substr(0, kSha.size()) != kSha) return std::nullopt;
    rest.remove_prefix(kSha.size());
    const std::string_view hex = rest.substr(0, 64);
    if (hex.size() != 64 || hex.find_first_not_of("0123456789abcdef") != std::string_view::npos) return std::nullopt;
    if (rest.size() > 64 && rest[64] != '\n' && rest[64] != '\r' && rest[64] != ' ') return std::nullopt;
    t.sha256 = std::string(hex);
    return t;
}

SavedTotals ReadTotals(const std::filesystem::path& dataDir) {
    SavedTotals out;
    const std::filesystem::path file = dataDir / MainSaveLoad::kFileName;
    const std::pair<std::filesystem::path, eng::SaveSource> candidates[] = {
        {file, eng::SaveSource::Main}, {eng::SaveWriter::BackupPath(file), eng::SaveSource::Backup}};
    std::vector<uint8_t> bytes;
    for (const auto& [path, source] : candidates) {
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) continue;
        std::string why;
        if (!ReadBytes(path, bytes))
            why = "cannot be read";
        else
            why = MainSaveLoad::Check(bytes);
        if (why.empty()) {
            out.totals = TotalsOfBytes(bytes);
            out.source = source;
            return out;
        }
        out.problems += (out.problems.empty() ? "" : "; ") + path.filename().string() + ": " + why;
    }
    MainSaveLoad fresh;
    fresh.Sanitize();
    out.totals = IslandTotals::Of(fresh);
    out.source = eng::SaveSource::Fresh;
    return out;
}

void IslandCheck::ListSaves() {
    const std::filesystem::path file = MainSaveLoad::FilePath();
    // The writer has one thread: these are only ever touched there.
    auto last = std::make_shared<std::string>();
    eng::SaveWriter::SetAfterWrite([file, last] {
        std::vector<uint8_t> bytes;
        if (!ReadBytes(file, bytes)) return;  // not written yet: the write was of another file
        std::string line;
        try {
            IslandTotals t = TotalsOfBytes(bytes);
            if (t.sha256 == *last) return;
            *last = t.sha256;
            line = t.Line();
        } catch (const std::exception& e) {
            // The writer published what the game cannot read back: say so where the totals go.
            line = "check: saved " + file.filename().string() + " unreadable: " + e.what();
        }
        line += '\n';
        // One write call, so the line is never split by other stderr output.
        for (size_t done = 0; done < line.size();) {
            const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
    });
}

// ---- the per-frame rules ----------------------------------------------------------------------

struct IslandCheck::State {};

IslandCheck::IslandCheck() : s_(std::make_unique<State>()) {}
IslandCheck::~IslandCheck() = default;

std::string IslandCheck::Check(eng::World&) { return {}; }
