#include "island/save/MainSaveLoad.h"

#include "engine/DataFolder.h"
#include "engine/SaveWriter.h"
#include "island/save/FrameSave.h"
#include "nrbf/Reader.h"
#include "nrbf/Writer.h"

using nrbf::ArrayShape;
using nrbf::ClassShape;
using nrbf::Graph;
using nrbf::GraphWriter;
using nrbf::Slot;

MainSaveLoad::IgloReferences::IgloReferences(std::string ID, int32_t remainingCost, int32_t currentLevel,
                                             int32_t spawnedMoneyCount, int32_t iceCubeCount, E_IgloStates state)
    : ID(std::move(ID)), remainingCost(remainingCost), spawnedMoneyCount(spawnedMoneyCount),
      iceCubeCount(iceCubeCount), currentLevel(currentLevel), state(state) {}

MainSaveLoad::IceMineReferences::IceMineReferences(std::string ID, int32_t remainingCost, int32_t iceCubeCount,
                                                   int32_t speedLevel, int32_t speedCost, int32_t storageLevel,
                                                   int32_t storageCost)
    : ID(std::move(ID)), remainingCost(remainingCost), iceCubeCount(iceCubeCount), speedLevel(speedLevel),
      speedCost(speedCost), storageLevel(storageLevel), storageCost(storageCost) {}

MainSaveLoad::PenguinRockReferences::PenguinRockReferences(std::string ID, int32_t remainingCost,
                                                           int32_t spawnedMoneyCount, E_BuildingStates state)
    : ID(std::move(ID)), remainingCost(remainingCost), spawnedMoneyCount(spawnedMoneyCount), state(state) {}

MainSaveLoad::IceDockReferences::IceDockReferences(std::string ID, int32_t remainingCost, int32_t spawnedMoneyCount,
                                                   E_IceDockStates state)
    : ID(std::move(ID)), remainingCost(remainingCost), spawnedMoneyCount(spawnedMoneyCount), state(state) {}

namespace {

using Iglo = MainSaveLoad::IgloReferences;
using Mine = MainSaveLoad::IceMineReferences;
using Rock = MainSaveLoad::PenguinRockReferences;
using Dock = MainSaveLoad::IceDockReferences;

ClassShape EnumShape(const char* name) { return {name, false, true, {{"value__", Slot::Int32}}}; }

// A generic list of records as the .NET writer describes it.
struct ListShapes {
    ArrayShape array;
    ClassShape list;
    ListShapes(const ClassShape& element)
        : array{&element, element.name + "[]"},
          list{nrbf::GenericTypeName("System.Collections.Generic.List`1", element.name, MainSaveLoad::kLibraryName),
               true,
               false,
               {{"_items", Slot::Array, nullptr, &array}, {"_size", Slot::Int32}, {"_version", Slot::Int32}}} {}
};

struct Shapes {
    ClassShape igloState = EnumShape("E_IgloStates");
    ClassShape rockState = EnumShape("E_BuildingStates");
    ClassShape dockState = EnumShape("E_IceDockStates");
    ClassShape iglo{"MainSaveLoad+IgloReferences",
                    false,
                    false,
                    {{"ID", Slot::String},
                     {"remainingCost"},
                     {"spawnedMoneyCount"},
                     {"iceCubeCount"},
                     {"currentLevel"},
                     {"state", Slot::Value, &igloState}}};
    ClassShape mine{"MainSaveLoad+IceMineReferences",
                    false,
                    false,
                    {{"ID", Slot::String},
                     {"remainingCost"},
                     {"iceCubeCount"},
                     {"speedLevel"},
                     {"speedCost"},
                     {"storageLevel"},
                     {"storageCost"}}};
    ClassShape rock{"MainSaveLoad+PenguinRockReferences",
                    false,
                    false,
                    {{"ID", Slot::String}, {"remainingCost"}, {"spawnedMoneyCount"}, {"state", Slot::Value, &rockState}}};
    ClassShape dock{"MainSaveLoad+IceDockReferences",
                    false,
                    false,
                    {{"ID", Slot::String}, {"remainingCost"}, {"spawnedMoneyCount"}, {"state", Slot::Value, &dockState}}};
    ListShapes igloList{iglo}, mineList{mine}, dockList{dock}, rockList{rock};
    ClassShape root{"MainSaveLoad",
                    false,
                    false,
                    {{"SAVEVERSION"},
                     {"currentPlayerMoney"},
                     {"stackUpgradeLevel"},
                     {"speedUpgradeLevel"},
                     {"igloReferences", Slot::Object, &igloList.list},
                     {"iceMineReferences", Slot::Object, &mineList.list},
                     {"iceDockReferences", Slot::Object, &dockList.list},
                     {"penguinRockReferences", Slot::Object, &rockList.list}}};
};

const Shapes& S() {
    static const Shapes shapes;
    return shapes;
}

template <class E>
void WriteEnum(GraphWriter& w, const void* p) {
    w.Int32(static_cast<int32_t>(*static_cast<const E*>(p)));
}

void Note(std::vector<std::string>* notes, std::string text) {
    if (notes) notes->push_back(std::move(text));
}

// What each record kind needs from the codec.
template <class T>
struct Record;

template <>
struct Record<Iglo> {
    static const ClassShape& Shape() { return S().iglo; }
    static const ListShapes& List() { return S().igloList; }
    static void Write(GraphWriter& w, const void* p) {
        const auto& r = *static_cast<const Iglo*>(p);
        w.String(r.ID);
        w.Int32(r.remainingCost);
        w.Int32(r.spawnedMoneyCount);
        w.Int32(r.iceCubeCount);
        w.Int32(r.currentLevel);
        w.Value(S().igloState, &r.state, WriteEnum<E_IgloStates>);
    }
    static Iglo Read(const Graph& g, const Graph::Object& o) {
        Iglo r;
        r.remainingCost = g.member(o, 1).v;
        r.spawnedMoneyCount = g.member(o, 2).v;
        r.iceCubeCount = g.member(o, 3).v;
        r.currentLevel = g.member(o, 4).v;
        r.state = static_cast<E_IgloStates>(g.member(g.object(g.member(o, 5)), 0).v);
        return r;
    }
};

template <>
struct Record<Mine> {
    static const ClassShape& Shape() { return S().mine; }
    static const ListShapes& List() { return S().mineList; }
    static void Write(GraphWriter& w, const void* p) {
        const auto& r = *static_cast<const Mine*>(p);
        w.String(r.ID);
        w.Int32(r.remainingCost);
        w.Int32(r.iceCubeCount);
        w.Int32(r.speedLevel);
        w.Int32(r.speedCost);
        w.Int32(r.storageLevel);
        w.Int32(r.storageCost);
    }
    static Mine Read(const Graph& g, const Graph::Object& o) {
        Mine r;
        r.remainingCost = g.member(o, 1).v;
        r.iceCubeCount = g.member(o, 2).v;
        r.speedLevel = g.member(o, 3).v;
        r.speedCost = g.member(o, 4).v;
        r.storageLevel = g.member(o, 5).v;
        r.storageCost = g.member(o, 6).v;
        return r;
    }
};

template <>
struct Record<Rock> {
    static const ClassShape& Shape() { return S().rock; }
    static const ListShapes& List() { return S().rockList; }
    static void Write(GraphWriter& w, const void* p) {
        const auto& r = *static_cast<const Rock*>(p);
        w.String(r.ID);
        w.Int32(r.remainingCost);
        w.Int32(r.spawnedMoneyCount);
        w.Value(S().rockState, &r.state, WriteEnum<E_BuildingStates>);
    }
    static Rock Read(const Graph& g, const Graph::Object& o) {
        Rock r;
        r.remainingCost = g.member(o, 1).v;
        r.spawnedMoneyCount = g.member(o, 2).v;
        r.state = static_cast<E_BuildingStates>(g.member(g.object(g.member(o, 3)), 0).v);
        return r;
    }
};

template <>
struct Record<Dock> {
    static const ClassShape& Shape() { return S().dock; }
    static const ListShapes& List() { return S().dockList; }
    static void Write(GraphWriter& w, const void* p) {
        const auto& r = *static_cast<const Dock*>(p);
        w.String(r.ID);
        w.Int32(r.remainingCost);
        w.Int32(r.spawnedMoneyCount);
        w.Value(S().dockState, &r.state, WriteEnum<E_IceDockStates>);
    }
    static Dock Read(const Graph& g, const Graph::Object& o) {
        Dock r;
        r.remainingCost = g.member(o, 1).v;
        r.spawnedMoneyCount = g.member(o, 2).v;
        r.state = static_cast<E_IceDockStates>(g.member(g.object(g.member(o, 3)), 0).v);
        return r;
    }
};

template <class T>
void WriteList(GraphWriter& w, const std::optional<nrbf::List<T>>& list) {
    if (!list) {
        w.Null();
        return;
    }
    w.Object(Record<T>::List().list, &*list, [](GraphWriter& w, const void* p) {
        const auto& l = *static_cast<const nrbf::List<T>*>(p);
        w.Array(Record<T>::List().array, l.Capacity(), &l, [](GraphWriter& w, const void* p) {
            const auto& l = *static_cast<const nrbf::List<T>*>(p);
            for (const T& r : l) w.Object(Record<T>::Shape(), &r, Record<T>::Write);
            w.Nulls(l.Capacity() - l.Count());
        });
        w.Int32(l.Count());
        w.Int32(l.Version());
    });
}

template <class T>
std::optional<nrbf::List<T>> ReadList(const Graph& g, Graph::Value v, const char* name,
                                      std::vector<std::string>* notes) {
    if (v.kind == Graph::Kind::Null) return std::nullopt;
    const Graph::Object& list = g.object(v);
    const Graph::Value items = g.member(list, 0);
    int32_t size = g.member(list, 1).v;
    const int32_t version = g.member(list, 2).v;
    const std::string where = std::string(name) + ": ";
    if (size < 0) {
        Note(notes, where + "_size " + std::to_string(size) + " -> 0");
        size = 0;
    }
    int32_t capacity = 0;
    std::vector<T> records;
    if (items.kind == Graph::Kind::Null) {
        if (size > 0) Note(notes, where + "no _items for _size " + std::to_string(size) + " -> empty list");
    } else {
        const Graph::Object& array = g.object(items);
        capacity = array.length;
        if (size > capacity) {
            Note(notes, where + "_size " + std::to_string(size) + " past the " + std::to_string(capacity) +
                            " slots of _items -> " + std::to_string(capacity));
            size = capacity;
        }
        const auto slots = g.slots(array);
        records.reserve(std::min<size_t>(static_cast<size_t>(size), slots.size()));
        for (int32_t i = 0; i < size; ++i) {
            // Records are restored by position: a gap would give later buildings the wrong records.
            if (static_cast<size_t>(i) >= slots.size() || slots[i].index != i) {
                Note(notes, where + "record " + std::to_string(i) + " is missing -> the list ends with " +
                                std::to_string(i) + " records");
                break;
            }
            const Graph::Object& o = g.object(slots[i].value);
            T r = Record<T>::Read(g, o);
            const Graph::Value id = g.member(o, 0);
            if (id.kind == Graph::Kind::Null)
                Note(notes, where + "record " + std::to_string(i) + " has no ID -> \"\"");
            else
                r.ID = std::string(g.text(g.object(id)));
            records.push_back(std::move(r));
        }
    }
    nrbf::List<T> out;
    out.Restore(std::move(records), capacity, version);
    return out;
}

void AtLeast(int32_t& v, int32_t low, const std::string& what, std::vector<std::string>& notes) {
    if (v >= low) return;
    notes.push_back(what + " " + std::to_string(v) + " -> " + std::to_string(low));
    v = low;
}

// A state outside the enum: a paid-off building is in service, an unpaid one not yet buildable.
template <class E>
void KnownState(E& state, int32_t remainingCost, const std::string& what, std::vector<std::string>& notes) {
    const auto v = static_cast<int32_t>(state);
    if (v >= 0 && v <= 3) return;
    state = remainingCost <= 0 ? E::InService : E::UnBuildable;
    notes.push_back(what + " " + std::to_string(v) + " -> " + std::to_string(static_cast<int32_t>(state)));
}

template <class T, class F>
void EachRecord(std::optional<nrbf::List<T>>& list, const char* name, F&& f) {
    if (!list) return;
    for (size_t i = 0; i < list->size(); ++i) f((*list)[i], std::string(name) + "[" + std::to_string(i) + "].");
}

}  // namespace

void MainSaveLoad::EncodeTo(std::vector<uint8_t>& out) const {
    out.clear();
    GraphWriter w(out, kLibraryName);
    w.WriteStream(S().root, this, [](GraphWriter& w, const void* p) {
        const auto& s = *static_cast<const MainSaveLoad*>(p);
        w.Int32(s.SAVEVERSION);
        w.Int32(s.currentPlayerMoney);
        w.Int32(s.stackUpgradeLevel);
        w.Int32(s.speedUpgradeLevel);
        WriteList(w, s.igloReferences);
        WriteList(w, s.iceMineReferences);
        WriteList(w, s.iceDockReferences);
        WriteList(w, s.penguinRockReferences);
    });
}

std::vector<uint8_t> MainSaveLoad::Encode() const {
    std::vector<uint8_t> out;
    EncodeTo(out);
    return out;
}

MainSaveLoad MainSaveLoad::Decode(std::span<const uint8_t> bytes, std::vector<std::string>* repairs) {
    const Graph g = nrbf::Read(bytes, S().root);
    const Graph::Object& r = g.root();
    MainSaveLoad m;
    m.SAVEVERSION = g.member(r, 0).v;
    m.currentPlayerMoney = g.member(r, 1).v;
    m.stackUpgradeLevel = g.member(r, 2).v;
    m.speedUpgradeLevel = g.member(r, 3).v;
    m.igloReferences = ReadList<Iglo>(g, g.member(r, 4), "igloReferences", repairs);
    m.iceMineReferences = ReadList<Mine>(g, g.member(r, 5), "iceMineReferences", repairs);
    m.iceDockReferences = ReadList<Dock>(g, g.member(r, 6), "iceDockReferences", repairs);
    m.penguinRockReferences = ReadList<Rock>(g, g.member(r, 7), "penguinRockReferences", repairs);
    return m;
}

std::string MainSaveLoad::Check(std::span<const uint8_t> bytes) {
    try {
        const MainSaveLoad m = Decode(bytes);
        if (m.SAVEVERSION > kSaveVersion)
            return "written by a newer build: save version " + std::to_string(m.SAVEVERSION) + ", this build reads up to " +
                   std::to_string(kSaveVersion);
        return {};
    } catch (const nrbf::Error& e) {
        return e.what();
    }
}

std::vector<std::string> MainSaveLoad::Sanitize() {
    std::vector<std::string> notes;
    AtLeast(SAVEVERSION, 1, "SAVEVERSION", notes);
    AtLeast(currentPlayerMoney, 0, "currentPlayerMoney", notes);
    AtLeast(stackUpgradeLevel, 1, "stackUpgradeLevel", notes);
    AtLeast(speedUpgradeLevel, 1, "speedUpgradeLevel", notes);
    // remainingCost may be below 0 in play (a payment past the price): it is left alone.
    EachRecord(igloReferences, "igloReferences", [&](Iglo& r, const std::string& at) {
        AtLeast(r.spawnedMoneyCount, 0, at + "spawnedMoneyCount", notes);
        AtLeast(r.iceCubeCount, 0, at + "iceCubeCount", notes);
        AtLeast(r.currentLevel, 0, at + "currentLevel", notes);
        KnownState(r.state, r.remainingCost, at + "state", notes);
    });
    EachRecord(iceMineReferences, "iceMineReferences", [&](Mine& r, const std::string& at) {
        AtLeast(r.iceCubeCount, 0, at + "iceCubeCount", notes);
        AtLeast(r.speedLevel, 1, at + "speedLevel", notes);
        AtLeast(r.speedCost, 0, at + "speedCost", notes);
        AtLeast(r.storageLevel, 1, at + "storageLevel", notes);
        AtLeast(r.storageCost, 0, at + "storageCost", notes);
    });
    EachRecord(iceDockReferences, "iceDockReferences", [&](Dock& r, const std::string& at) {
        AtLeast(r.spawnedMoneyCount, 0, at + "spawnedMoneyCount", notes);
        KnownState(r.state, r.remainingCost, at + "state", notes);
    });
    EachRecord(penguinRockReferences, "penguinRockReferences", [&](Rock& r, const std::string& at) {
        AtLeast(r.spawnedMoneyCount, 0, at + "spawnedMoneyCount", notes);
        KnownState(r.state, r.remainingCost, at + "state", notes);
    });
    return notes;
}

std::filesystem::path MainSaveLoad::FilePath() { return eng::DataFolder::Path() / kFileName; }

void MainSaveLoad::Load() {
    auto& writer = eng::SaveWriter::Default();
    writer.Flush();  // a save still on its way is part of what is to be read
    const auto read = eng::ReadSave(FilePath(), &MainSaveLoad::Check);
    MainSaveLoad record;
    std::vector<std::string> repairs;
    if (read.source != eng::SaveSource::Fresh) record = Decode(read.bytes, &repairs);
    for (auto& n : record.Sanitize()) repairs.push_back(std::move(n));
    eng::ReportRepairs(kFileName, repairs);
    instance = std::make_unique<MainSaveLoad>(std::move(record));
    // Marks made for the record read before are void; a repaired or fresh record is written at once.
    FrameSave::Clear();
    if (read.source != eng::SaveSource::Main) Save();
}

void MainSaveLoad::Save() {
    if (!instance) return;
    static size_t lastSize = 256;
    std::vector<uint8_t> bytes;
    bytes.reserve(lastSize + 64);
    instance->EncodeTo(bytes);
    lastSize = bytes.size();
    eng::SaveWriter::Default().Submit(FilePath(), std::move(bytes));
}
