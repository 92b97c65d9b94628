// ice-save: shows a save file as JSON and writes one from JSON.
//
//   ice-save [--log-saves] dump FILE        island save or score file -> JSON on stdout
//   ice-save [--log-saves] load JSON FILE   JSON ("-" for stdin) -> FILE, written crash-safe
//
//   ice-save --help                         this text on stdout, exit 0
//
// dump then load gives back the same bytes. Bad input: a message on stderr, exit 1, FILE untouched;
// load writes nothing the game's reader would refuse.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/DataFolder.h"
#include "engine/SaveWriter.h"
#include "framework/SaveLoadSystem.h"
#include "island/save/MainSaveLoad.h"
#include "nrbf/Format.h"

using Json = nlohmann::ordered_json;

namespace {

// A JSON input that does not describe a save; says where.
struct BadJson : std::runtime_error {
    // The message starts with the path of the bad value, for example
    // "/igloReferences/_items/2/state: unknown state ...".
    BadJson(const std::string& at, const std::string& what) : std::runtime_error(at + ": " + what) {}
};

// The position in this table is the number stored for the state. State() turns numbers into names
// with it and Fields::State turns names back into numbers, for the iglo, building and dock enums
// alike, so reordering it would change what existing JSON means.
const char* const kStateNames[] = {"UnBuildable", "Building", "InService", "Melted"};

// ---- to JSON ----------------------------------------------------------------------------------

template <class E>
Json State(E state) {
    const auto v = static_cast<int32_t>(state);
    // A value outside the table, such as 7, comes out as the number 7. Fields::State accepts
    // integers as well as names, so such a save can still be loaded back unchanged.
    if (v >= 0 && v <= 3) return kStateNames[v];
    return v;  // impossible values are shown as they are
}

// The member names in each of these record functions must match the list RecordKeys gives for the
// same type. Fields refuses both unknown and missing members, so a name changed in one place makes
// load reject what dump printed.
Json ToJson(const MainSaveLoad::IgloReferences& r) {
    return {{"ID", r.ID},
            {"remainingCost", r.remainingCost},
            {"spawnedMoneyCount", r.spawnedMoneyCount},
            {"iceCubeCount", r.iceCubeCount},
            {"currentLevel", r.currentLevel},
            {"state", State(r.state)}};
}
Json ToJson(const MainSaveLoad::IceMineReferences& r) {
    return {{"ID", r.ID},
            {"remainingCost", r.remainingCost},
            {"iceCubeCount", r.iceCubeCount},
            {"speedLevel", r.speedLevel},
            {"speedCost", r.speedCost},
            {"storageLevel", r.storageLevel},
            {"storageCost", r.storageCost}};
}
Json ToJson(const MainSaveLoad::PenguinRockReferences& r) {
    return {{"ID", r.ID}, {"remainingCost", r.remainingCost}, {"spawnedMoneyCount", r.spawnedMoneyCount},
            {"state", State(r.state)}};
}
Json ToJson(const MainSaveLoad::IceDockReferences& r) {
    return {{"ID", r.ID}, {"remainingCost", r.remainingCost}, {"spawnedMoneyCount", r.spawnedMoneyCount},
            {"state", State(r.state)}};
}

template <class T>
Json ToJson(const std::optional<nrbf::List<T>>& list) {
    // A list that is absent becomes null, which is not the same as a list with no records: that
    // one is an object with an empty "_items". ListFromJson keeps the two apart in the same way.
    if (!list) return nullptr;
    Json items = Json::array();
    for (const T& r : *list) items.push_back(ToJson(r));
    // Capacity and version say nothing about the records, but they belong to the list's stored
    // state. Without them load could not rebuild the list as it was.
    return {{"capacity", list->Capacity()}, {"_version", list->Version()}, {"_items", items}};
}

Json ToJson(const MainSaveLoad& m) {
    // "class" is not a field of the save. EncodeJson reads it to choose which kind of file to
    // build and which members to expect.
    return {{"class", "MainSaveLoad"},
            {"SAVEVERSION", m.saveVersion()},
            {"currentPlayerMoney", m.currentPlayerMoney},
            {"stackUpgradeLevel", m.stackUpgradeLevel},
            {"speedUpgradeLevel", m.speedUpgradeLevel},
            {"igloReferences", ToJson(m.igloReferences)},
            {"iceMineReferences", ToJson(m.iceMineReferences)},
            {"iceDockReferences", ToJson(m.iceDockReferences)},
            {"penguinRockReferences", ToJson(m.penguinRockReferences)}};
}

Json ToJson(const SaveLoadSystem& s) {
    return {{"class", "SaveLoadSystem"},
            {"LevelIndex", s.LevelIndex},
            {"RandomLevelIndex", s.RandomLevelIndex},
            {"_currentPlayerMoney", s.CurrentPlayerMoney()},
            {"_PlayerMoney", s.PlayerMoney()},
            {"_ingameScore", s.IngameScore()},
            {"MaxScore", s.MaxScore},
            {"TotalScore", s.TotalScore}};
}

// ---- from JSON, strictly ----------------------------------------------------------------------

// Reads the members of one JSON object in a fixed set of keys; every key must be there, no other.
class Fields {
public:
    // Keeps a reference to j, so the JSON value must outlive this object. Once the constructor has
    // returned, every key in the list is known to exist, and the readers below can use at() on
    // those keys without a missing-key error. A key that is read but was left out of the list does
    // not have that guarantee.
    Fields(const Json& j, std::string at, std::vector<std::string> keys) : j_(j), at_(std::move(at)) {
        if (!j.is_object()) throw BadJson(Where(), "expected an object");
        for (const auto& [k, v] : j.items())
            if (std::find(keys.begin(), keys.end(), k) == keys.end()) throw BadJson(Where(), "unknown member \"" + k + "\"");
        for (const auto& k : keys)
            if (!j.contains(k)) throw BadJson(Where(), "missing member \"" + k + "\"");
    }
    const Json& operator[](const std::string& k) const { return j_.at(k); }
    std::string At(const std::string& k) const { return at_ + "/" + k; }
    // The root has an empty path so that At("x") gives "/x" and not "//x". This spells the root as
    // "/" for messages.
    std::string Where() const { return at_.empty() ? "/" : at_; }

    // Refuses a fraction, even 3.0, because JSON stores that as a floating-point number. `low`
    // raises the smallest value allowed; a list's capacity passes 0.
    int32_t Int(const std::string& k, int32_t low = std::numeric_limits<int32_t>::min()) const {
        const Json& v = j_.at(k);
        if (!v.is_number_integer()) throw BadJson(At(k), "expected an integer");
        const auto big = v.get<int64_t>();
        // Large unsigned numbers need their own test, because get<int64_t> wraps them:
        // 18446744073709551615 would turn into -1 and pass the range check below.
        if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max()))
            throw BadJson(At(k), "out of the 32-bit range");
        if (big < low || big > std::numeric_limits<int32_t>::max())
            throw BadJson(At(k), big < low && low == 0 ? "must not be negative" : "out of the 32-bit range");
        return static_cast<int32_t>(big);
    }
    std::string Text(const std::string& k) const {
        const Json& v = j_.at(k);
        if (!v.is_string()) throw BadJson(At(k), "expected a string");
        return v.get<std::string>();
    }
    template <class E>
    E State(const std::string& k) const {
        const Json& v = j_.at(k);
        if (v.is_string()) {
            // Names must match exactly, including upper and lower case. "InService" and the
            // integer 2 give the same state.
            for (int i = 0; i < 4; ++i)
                if (v.get<std::string>() == kStateNames[i]) return static_cast<E>(i);
            throw BadJson(At(k), "unknown state \"" + v.get<std::string>() +
                                     "\" (UnBuildable, Building, InService, Melted or an integer)");
        }
        // An integer is held to the 32-bit range but not to the four known states, so odd values
        // that dump shows as numbers survive the way back.
        return static_cast<E>(Int(k));
    }

private:
    const Json& j_;
    std::string at_;
};

// One specialization per record type follows. Each expects a Fields object built with that type's
// RecordKeys, as ListFromJson does.
template <class T>
T RecordFromJson(const Fields& f);

template <>
MainSaveLoad::IgloReferences RecordFromJson(const Fields& f) {
    // These values fill the struct by position, and the order differs from the JSON: currentLevel
    // comes third here but fifth in ToJson. The counts are all integers, so two of them swapped
    // would compile and quietly store wrong values.
    return {f.Text("ID"), f.Int("remainingCost"), f.Int("currentLevel"), f.Int("spawnedMoneyCount"),
            f.Int("iceCubeCount"), f.State<E_IgloStates>("state")};
}
template <>
MainSaveLoad::IceMineReferences RecordFromJson(const Fields& f) {
    return {f.Text("ID"),         f.Int("remainingCost"), f.Int("iceCubeCount"), f.Int("speedLevel"),
            f.Int("speedCost"),   f.Int("storageLevel"),  f.Int("storageCost")};
}
template <>
MainSaveLoad::PenguinRockReferences RecordFromJson(const Fields& f) {
    return {f.Text("ID"), f.Int("remainingCost"), f.Int("spawnedMoneyCount"), f.State<E_BuildingStates>("state")};
}
template <>
MainSaveLoad::IceDockReferences RecordFromJson(const Fields& f) {
    return {f.Text("ID"), f.Int("remainingCost"), f.Int("spawnedMoneyCount"), f.State<E_IceDockStates>("state")};
}

// Lists the members a record must have, no more and no fewer. A new field has to be added here, in
// ToJson and in RecordFromJson together: if it is missing here, Fields rejects the member as
// unknown.
template <class T>
std::vector<std::string> RecordKeys();
template <>
std::vector<std::string> RecordKeys<MainSaveLoad::IgloReferences>() {
    return {"ID", "remainingCost", "spawnedMoneyCount", "iceCubeCount", "currentLevel", "state"};
}
template <>
std::vector<std::string> RecordKeys<MainSaveLoad::IceMineReferences>() {
    return {"ID", "remainingCost", "iceCubeCount", "speedLevel", "speedCost", "storageLevel", "storageCost"};
}
template <>
std::vector<std::string> RecordKeys<MainSaveLoad::PenguinRockReferences>() {
    return {"ID", "remainingCost", "spawnedMoneyCount", "state"};
}
template <>
std::vector<std::string> RecordKeys<MainSaveLoad::IceDockReferences>() {
    return {"ID", "remainingCost", "spawnedMoneyCount", "state"};
}

template <class T>
std::optional<nrbf::List<T>> ListFromJson(const Fields& root, const std::string& key) {
    // Reverses ToJson for a list: null gives no list at all, while an object with an empty
    // "_items" gives a list that is present and has no records.
    const Json& j = root[key];
    if (j.is_null()) return std::nullopt;
    const Fields f(j, root.At(key), {"capacity", "_version", "_items"});
    const Json& items = f["_items"];
    if (!items.is_array()) throw BadJson(f.At("_items"), "expected an array of records");
    std::vector<T> records;
    // Each record gets its own path with its index, so an error in the third one is reported under
    // "/_items/2".
    for (size_t i = 0; i < items.size(); ++i)
        records.push_back(RecordFromJson<T>(Fields(items[i], f.At("_items") + "/" + std::to_string(i), RecordKeys<T>())));
    // The capacity must be at least 0, at most kMaxArrayLength and no less than the number of
    // records. With 3 records, 4 passes and 2 is refused. As negatives are already out, the cast
    // to size_t below cannot turn one into a huge number.
    const int32_t capacity = f.Int("capacity", 0);
    if (capacity > nrbf::kMaxArrayLength)
        throw BadJson(f.At("capacity"), std::to_string(capacity) + " is past the " + std::to_string(nrbf::kMaxArrayLength) +
                                            " slots the game reads in a list");
    if (static_cast<size_t>(capacity) < records.size())
        throw BadJson(f.At("capacity"), std::to_string(capacity) + " is below the " + std::to_string(records.size()) +
                                            " records");
    nrbf::List<T> list;
    // The version goes in as it stood in the JSON, so that rebuilding the list does not replace it
    // with a count of its own.
    list.Restore(std::move(records), capacity, f.Int("_version"));
    return list;
}

// What is about to be written goes through the game's own reader first.
template <class Read>
void ReadBack(const std::vector<uint8_t>& bytes, Read read) {
    // The decoded result is thrown away; what counts is whether the reader throws. Its error is
    // turned into BadJson so that Load reports it against the JSON file, before anything is
    // written. Other exceptions pass through.
    try {
        read(bytes);
    } catch (const nrbf::Error& e) {
        throw BadJson("/", std::string("the game would not read this save: ") + e.what());
    }
}

// Builds the whole file in memory and touches no disk. The class is checked before the other
// members because it decides which set of keys applies, and it is itself in both sets, so Fields
// does not take it for an unknown member.
std::vector<uint8_t> EncodeJson(const Json& j) {
    if (!j.is_object() || !j.contains("class") || !j["class"].is_string())
        throw BadJson("/class", "expected \"MainSaveLoad\" or \"SaveLoadSystem\"");
    const std::string cls = j["class"].get<std::string>();
    // Every list goes through ListFromJson with its own record type. The key names the member and
    // also starts the path in error messages.
    if (cls == "MainSaveLoad") {
        const Fields f(j, "",
                       {"class", "SAVEVERSION", "currentPlayerMoney", "stackUpgradeLevel", "speedUpgradeLevel",
                        "igloReferences", "iceMineReferences", "iceDockReferences", "penguinRockReferences"});
        MainSaveLoad m;
        m.setSaveVersion(f.Int("SAVEVERSION"));
        m.currentPlayerMoney = f.Int("currentPlayerMoney");
        m.stackUpgradeLevel = f.Int("stackUpgradeLevel");
        m.speedUpgradeLevel = f.Int("speedUpgradeLevel");
        m.igloReferences = ListFromJson<MainSaveLoad::IgloReferences>(f, "igloReferences");
        m.iceMineReferences = ListFromJson<MainSaveLoad::IceMineReferences>(f, "iceMineReferences");
        m.iceDockReferences = ListFromJson<MainSaveLoad::IceDockReferences>(f, "iceDockReferences");
        m.penguinRockReferences = ListFromJson<MainSaveLoad::PenguinRockReferences>(f, "penguinRockReferences");
        std::vector<uint8_t> bytes = m.Encode();
        ReadBack(bytes, [](std::span<const uint8_t> b) { (void)MainSaveLoad::Decode(b); });
        return bytes;
    }
    if (cls == "SaveLoadSystem") {
        const Fields f(j, "",
                       {"class", "LevelIndex", "RandomLevelIndex", "_currentPlayerMoney", "_PlayerMoney", "_ingameScore",
                        "MaxScore", "TotalScore"});
        SaveLoadSystem s;
        s.LevelIndex = f.Int("LevelIndex");
        s.RandomLevelIndex = f.Int("RandomLevelIndex");
        s.CurrentPlayerMoney(f.Int("_currentPlayerMoney"));
        s.PlayerMoney(f.Int("_PlayerMoney"));
        s.IngameScore(f.Int("_ingameScore"));
        s.MaxScore = f.Int("MaxScore");  // after the score, whose setter would raise it
        s.TotalScore = f.Int("TotalScore");
        std::vector<uint8_t> bytes = s.Encode();
        ReadBack(bytes, [](std::span<const uint8_t> b) { (void)SaveLoadSystem::Decode(b); });
        return bytes;
    }
    throw BadJson("/class", "\"" + cls + "\" is neither \"MainSaveLoad\" nor \"SaveLoadSystem\"");
}

// ---- the commands -----------------------------------------------------------------------------

int Fail(const std::string& message) {
    // Returns the exit code, so a caller can report and leave in one statement: return Fail(...).
    std::cerr << "ice-save: " << message << "\n";
    return 1;
}

// "" and the file's bytes in `out`, else why it cannot be read. Only a regular file is opened, so a
// folder, a FIFO or a device never blocks or throws.
std::string ReadAll(const std::string& path, std::string& out) {
    // Both commands read through here, so "-" stands for stdin in dump as well as in load.
    if (path == "-") {
        out.assign(std::istreambuf_iterator<char>(std::cin), {});
        return std::cin.bad() ? "cannot read stdin" : "";
    }
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file is accepted. The type is tested
    // before the open, since opening a FIFO could wait for a writer.
    if (::stat(path.c_str(), &st) != 0) return "cannot read " + path + ": " + std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "cannot read " + path + ": it is a folder, expected a file";
    if (!S_ISREG(st.st_mode)) return "cannot read " + path + ": not a regular file";
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot read " + path;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return in.bad() ? "cannot read " + path : "";
}

// The kind of file is found by trying: first as an island save, then as a score file. Just
// nrbf::Error leads on to the next attempt; any other exception goes up to main.
int Dump(const std::string& file) {
    std::string text;
    if (const std::string why = ReadAll(file, text); !why.empty()) return Fail(why);
    // This is a view into text and not a copy, so text must stay alive and unchanged through both
    // attempts.
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    std::string asIsland, asScore;
    try {
        std::vector<std::string> repairs;
        const MainSaveLoad m = MainSaveLoad::Decode(bytes, &repairs);
        // Repairs are reported on stderr so that stdout holds nothing but JSON and can be piped
        // into load.
        for (const auto& r : repairs) std::cerr << "ice-save: " << file << ": list repaired: " << r << "\n";
        // dump(2) builds the complete text before any of it is printed. If it throws, as it does
        // for a string that is not valid UTF-8, no half-written JSON reaches stdout.
        std::cout << ToJson(m).dump(2) << "\n";
        return 0;
    } catch (const nrbf::Error& e) {
        asIsland = e.what();
    }
    try {
        std::cout << ToJson(SaveLoadSystem::Decode(bytes)).dump(2) << "\n";
        return 0;
    } catch (const nrbf::Error& e) {
        asScore = e.what();
    }
    // When both readers give the same reason it is printed once. Otherwise both are shown, since
    // it is not known which kind of file was meant.
    if (asIsland == asScore) return Fail(file + " is not a save file: " + asIsland);
    return Fail(file + " is not a save file: as an island save: " + asIsland + "; as a score file: " + asScore);
}

// Everything that can be wrong with the input is found before the target folder is looked at:
// read, parse, encode and read back come first, then the lock, then the write.
int Load(const std::string& jsonPath, const std::string& file) {
    std::string text;
    if (const std::string why = ReadAll(jsonPath, text); !why.empty()) return Fail(why);
    std::vector<uint8_t> bytes;
    try {
        bytes = EncodeJson(Json::parse(text));
    } catch (const Json::parse_error& e) {
        return Fail(jsonPath + ": not JSON: " + e.what());
    } catch (const BadJson& e) {
        return Fail(jsonPath + ": " + e.what());
    }
    try {
        // A game's data folder (it has the game's lock file) is written only while no copy plays in it,
        // or the running game's next save would undo this one.
        std::optional<eng::FolderLock> held;
        // The path is made absolute first because a bare file name has an empty parent path. This
        // way it gives the current folder.
        const std::filesystem::path folder = std::filesystem::absolute(file).parent_path();
        std::error_code ec;
        // symlink_status looks at the entry itself and does not follow it, so even a lock name
        // that is a dangling link counts as present. With no such entry the folder is taken for an
        // ordinary one and no lock is needed.
        if (std::filesystem::exists(std::filesystem::symlink_status(folder / eng::FolderLock::kFileName, ec))) {
            // The lock is kept in `held`, declared outside this block, so that it lasts until
            // after WriteFile. Declared in here, it would be gone before the write began.
            held = eng::FolderLock::TryAcquire(folder);
            if (!held)
                return Fail("nothing written: " + folder.string() +
                            " is in use by a running copy of the game; close it first");
        }
        eng::SaveWriter::WriteFile(file, bytes);
    } catch (const std::exception& e) {
        return Fail(std::string("nothing written: ") + e.what());
    }
    return 0;
}

constexpr const char* kUsage =
    "usage: ice-save [--log-saves] dump FILE\n"
    "       ice-save [--log-saves] load JSON FILE   (JSON may be - for stdin)\n"
    "       ice-save --help\n";

int Usage() {
    // A wrong command line prints the text on stderr and returns 1, while --help prints the same
    // text on stdout and returns 0.
    std::cerr << kUsage;
    return 1;
}

// Takes its own copy of the arguments because it removes --log-saves from the front, after which
// both commands find their operands at fixed places. That switch is recognised in first place
// alone, and --help must be the sole argument: "--log-saves --help" ends in Usage with exit code
// 1.
int Run(std::vector<std::string> args) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    if (!args.empty() && args[0] == "--log-saves") {
        // Set before the command runs, so that it is in force for the write in Load.
        eng::SaveWriter::SetLogWrites(true);
        args.erase(args.begin());
    }
    if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
    if (args.size() == 3 && args[0] == "load") return Load(args[1], args[2]);
    return Usage();
}

}  // namespace

int main(int argc, char** argv) {
    // Anything unforeseen is still a message and exit 1, never an abort.
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}
