/*
 * Holds seven 32-bit player values and moves them to and from disk as one binary record. Load
 * reads, checks and repairs the file, then replaces the shared instance; Save encodes that
 * instance and submits the bytes to the save writer. Shape, EncodeTo and Decode rely on the same
 * field order and must change together.
 */
#include "framework/SaveLoadSystem.h"

#include "engine/DataFolder.h"
#include "engine/SaveWriter.h"
#include "nrbf/Reader.h"
#include "nrbf/Writer.h"

namespace {

const nrbf::ClassShape& Shape() {
    static const nrbf::ClassShape shape{"SaveLoadSystem",
                                        false,
                                        false,
                                        {{"LevelIndex"},
                                         {"RandomLevelIndex"},
                                         {"_currentPlayerMoney"},
                                         {"_PlayerMoney"},
                                         {"_ingameScore"},
                                         {"MaxScore"},
                                         {"TotalScore"}}};
    return shape;
}

// A value of -5 with low 0 becomes 0 and leaves a note; a value equal to low leaves none.
void AtLeast(int32_t& v, int32_t low, const char* what, std::vector<std::string>& notes) {
    if (v >= low) return;
    notes.push_back(std::string(what) + " " + std::to_string(v) + " -> " + std::to_string(low));
    v = low;
}

}  // namespace

void SaveLoadSystem::CurrentPlayerMoney(int32_t value) {
    _currentPlayerMoney = value;
    if (moneyChanged) moneyChanged();
}

void SaveLoadSystem::PlayerMoney(int32_t value) {
    _PlayerMoney = value;
    if (moneyChanged) moneyChanged();
}

// MaxScore only rises here: from 50, a score of 70 lifts it to 70, and a later 20 leaves it there.
void SaveLoadSystem::IngameScore(int32_t value) {
    _ingameScore = value;
    if (value > MaxScore) MaxScore = value;
}

void SaveLoadSystem::EncodeTo(std::vector<uint8_t>& out) const {
    out.clear();
    nrbf::GraphWriter w(out, kLibraryName);
    w.WriteStream(Shape(), this, [](nrbf::GraphWriter& w, const void* p) {
        const auto& s = *static_cast<const SaveLoadSystem*>(p);
        for (int32_t v : {s.LevelIndex, s.RandomLevelIndex, s._currentPlayerMoney, s._PlayerMoney, s._ingameScore,
                          s.MaxScore, s.TotalScore})
            w.Int32(v);
    });
}

std::vector<uint8_t> SaveLoadSystem::Encode() const {
    std::vector<uint8_t> out;
    EncodeTo(out);
    return out;
}

SaveLoadSystem SaveLoadSystem::Decode(std::span<const uint8_t> bytes) {
    const nrbf::Graph g = nrbf::Read(bytes, Shape());
    const auto& r = g.root();
    SaveLoadSystem s;
    s.LevelIndex = g.member(r, 0).v;
    s.RandomLevelIndex = g.member(r, 1).v;
    s._currentPlayerMoney = g.member(r, 2).v;
    s._PlayerMoney = g.member(r, 3).v;
    s._ingameScore = g.member(r, 4).v;
    s.MaxScore = g.member(r, 5).v;
    s.TotalScore = g.member(r, 6).v;
    return s;
}

// An empty result means the bytes decode; only nrbf::Error becomes text, other exceptions pass
// through.
std::string SaveLoadSystem::Check(std::span<const uint8_t> bytes) {
    try {
        Decode(bytes);
        return {};
    } catch (const nrbf::Error& e) {
        return e.what();
    }
}

// _ingameScore is repaired before MaxScore because it is the floor: -3 and -8 both end at 0, while
// the reverse order would leave MaxScore at -3.
std::vector<std::string> SaveLoadSystem::Sanitize() {
    std::vector<std::string> notes;
    AtLeast(LevelIndex, 0, "LevelIndex", notes);
    AtLeast(RandomLevelIndex, 0, "RandomLevelIndex", notes);
    AtLeast(_currentPlayerMoney, 0, "_currentPlayerMoney", notes);
    AtLeast(_PlayerMoney, 0, "_PlayerMoney", notes);
    AtLeast(_ingameScore, 0, "_ingameScore", notes);
    AtLeast(TotalScore, 0, "TotalScore", notes);
    // The best score is never below the current one: the score setter keeps it so.
    AtLeast(MaxScore, _ingameScore, "MaxScore", notes);
    return notes;
}

std::filesystem::path SaveLoadSystem::FilePath() { return eng::DataFolder::Path() / kFileName; }

void SaveLoadSystem::Load() {
    eng::SaveWriter::Default().Flush();
    const auto read = eng::ReadSave(FilePath(), &SaveLoadSystem::Check);
    SaveLoadSystem record;
    // A fresh start skips decoding and keeps the member defaults.
    if (read.source != eng::SaveSource::Fresh) record = Decode(read.bytes);
    eng::ReportRepairs(kFileName, record.Sanitize());
    instance = std::make_unique<SaveLoadSystem>(record);
    // Data from any source but the main file is written back at once; repairs to main-file data
    // stay in memory until the next Save.
    if (read.source != eng::SaveSource::Main) Save();
}

void SaveLoadSystem::Save() {
    // Before the first Load there is no instance, so nothing is written.
    if (!instance) return;
    std::vector<uint8_t> bytes;
    bytes.reserve(256);
    instance->EncodeTo(bytes);
    eng::SaveWriter::Default().Submit(FilePath(), std::move(bytes));
}
