/*
 * Converts the island save between its record in memory and a .NET binary stream, and loads or
 * submits the file. Each record type's Fields drives four visitors, for shape, writing, reading
 * and repair, so its order is the order of the members in the file. Load decodes the bytes, raises
 * or replaces values out of range and then swaps the shared instance; Save encodes that instance
 * and hands the bytes to the writer. Sizes and gaps in a list that do not add up are corrected
 * with a note rather than refused.
 */
#include "island/save/MainSaveLoad.h"

#include <deque>
#include <type_traits>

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

// Here currentLevel comes before spawnedMoneyCount, unlike in the initialiser list; both are
// int32_t, so swapped arguments would compile unnoticed.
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

// .NET stores an enum as an object with the single member value__, so a state in the file is a
// nested object and FieldReader has to unwrap it.
ClassShape EnumShape(const char* name) { return {name, false, true, {{"value__", Slot::Int32}}}; }

// A generic list of records as the .NET writer describes it.
struct ListShapes {
    // The list's shape points at this array shape, and the array's at the element, so a ListShapes
    // must stay where it was built: a copy would still point into the old one.
    ArrayShape array;
    ClassShape list;
    ListShapes(const ClassShape& element)
        : array{&element, element.name + "[]"},
          list{nrbf::GenericTypeName("System.Collections.Generic.List`1", element.name, MainSaveLoad::kLibraryName),
               true,
               false,
               {{"_items", Slot::Array, nullptr, &array}, {"_size", Slot::Int32}, {"_version", Slot::Int32}}} {}
};

template <class V> constexpr bool kIsText = std::is_same_v<V, std::string>;

// A record type's shapes, made from its Fields: the record, its enums and its list.
template <class R>
struct RecordShapes {
    std::deque<ClassShape> enums;  // a deque: the members point at them
    ClassShape record{std::string(R::kTypeName), false, false, {}};
    std::optional<ListShapes> list;

    // Fields calls the operator below once per field, which fills record and enums. The list comes
    // last and keeps a pointer to record.
    RecordShapes() {
        R::Fields(*this);
        list.emplace(record);
    }
    template <class V> void operator()(const char* name, V R::*, RecordField rule = {}) {
        if constexpr (kIsText<V>) {
            record.members.push_back({name, Slot::String});
        } else if constexpr (std::is_enum_v<V>) {
            enums.push_back(EnumShape(rule.enumName));
            record.members.push_back({name, Slot::Value, &enums.back()});
        } else {
            record.members.push_back({name});
        }
    }
};

template <class R> const RecordShapes<R>& ShapesOf() {
    // Built in place on first use and kept for the whole run, which keeps the pointers between the
    // shapes valid.
    static const RecordShapes<R> shapes;
    return shapes;
}

// The whole record: the player's figures, then a list per entry of the table.
const ClassShape& RootShape() {
    static const ClassShape root = [] {
        ClassShape r{"MainSaveLoad", false, false, {{"SAVEVERSION"}, {"currentPlayerMoney"}, {"stackUpgradeLevel"},
                                                    {"speedUpgradeLevel"}}};
        // The table's order fixes where each list stands in the file. Writing and reading walk the
        // same table, so reordering it would make older files read into the wrong lists.
        ForEachRecordList([&](const auto& l) {
            using R = typename std::decay_t<decltype(l)>::Record;
            r.members.push_back({std::string(l.name), Slot::Object, &ShapesOf<R>().list->list});
        });
        return r;
    }();
    return root;
}
// The figures before the lists.
constexpr uint32_t kFirstList = 4;

template <class E>
void WriteEnum(GraphWriter& w, const void* p) {
    w.Int32(static_cast<int32_t>(*static_cast<const E*>(p)));
}

void Note(std::vector<std::string>* notes, std::string text) {
    if (notes) notes->push_back(std::move(text));
}

// A record's fields written in the file's order.
template <class R>
struct FieldWriter {
    GraphWriter& w;
    const R& r;
    // Counts the enum fields written so far, not all fields: the first enum takes enums[0] even
    // when numbers and text come before it. This works because RecordShapes gathered the enums in
    // the same Fields order.
    size_t enumAt = 0;
    template <class V> void operator()(const char*, V R::*m, RecordField = {}) {
        if constexpr (kIsText<V>)
            w.String(r.*m);
        else if constexpr (std::is_enum_v<V>)
            w.Value(ShapesOf<R>().enums[enumAt++], &(r.*m), WriteEnum<V>);
        else
            w.Int32(r.*m);
    }
};

template <class R> void WriteRecord(GraphWriter& w, const void* p) {
    FieldWriter<R> fw{w, *static_cast<const R*>(p)};
    R::Fields(fw);
}

// A record's numbers and states read by position; its ID is read by the list (it may be missing).
template <class R>
struct FieldReader {
    const Graph& g;
    const Graph::Object& o;
    R r;
    uint32_t at = 0;
    template <class V> void operator()(const char*, V R::*m, RecordField = {}) {
        // The cast accepts numbers the enum does not name; KnownState replaces them later, when
        // Sanitize runs.
        if constexpr (std::is_enum_v<V>)
            r.*m = static_cast<V>(g.member(g.object(g.member(o, at)), 0).v);
        else if constexpr (!kIsText<V>)
            r.*m = g.member(o, at).v;
        // Text fields advance the position too. Without that, the ID at position 0 would make each
        // later field read the member before its own.
        at++;
    }
};

template <class R> R ReadRecord(const Graph& g, const Graph::Object& o) {
    FieldReader<R> fr{g, o, R{}};
    R::Fields(fr);
    return std::move(fr.r);
}

template <class T>
void WriteList(GraphWriter& w, const std::optional<nrbf::List<T>>& list) {
    // A list that is absent is written as null and comes back absent, which keeps it distinct from
    // an empty list.
    if (!list) {
        w.Null();
        return;
    }
    w.Object(ShapesOf<T>().list->list, &*list, [](GraphWriter& w, const void* p) {
        const auto& l = *static_cast<const nrbf::List<T>*>(p);
        // The array is as long as the list's capacity, as in .NET, and the unused slots are filled
        // with nulls: 5 records in a capacity of 8 give 5 objects, 3 nulls and a _size of 5.
        w.Array(ShapesOf<T>().list->array, l.Capacity(), &l, [](GraphWriter& w, const void* p) {
            const auto& l = *static_cast<const nrbf::List<T>*>(p);
            for (const T& r : l) w.Object(ShapesOf<T>().record, &r, WriteRecord<T>);
            w.Nulls(l.Capacity() - l.Count());
        });
        // These follow _items in the order ListShapes declares, the same positions that ReadList
        // uses.
        w.Int32(l.Count());
        w.Int32(l.Version());
    });
}

// Rebuilds a list from its _items, _size and _version. Contradictions between them shorten the
// list and leave a note when the caller wants notes; they do not fail the load.
template <class T>
std::optional<nrbf::List<T>> ReadList(const Graph& g, Graph::Value v, std::string_view name,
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
        // A _size of 10 over 4 slots becomes 4, so the loop below stays within the array.
        if (size > capacity) {
            Note(notes, where + "_size " + std::to_string(size) + " past the " + std::to_string(capacity) +
                            " slots of _items -> " + std::to_string(capacity));
            size = capacity;
        }
        const auto slots = g.slots(array);
        // Bounded by the entries really stored, so a large _size over a mostly empty array does
        // not reserve room for records that do not exist.
        records.reserve(std::min<size_t>(static_cast<size_t>(size), slots.size()));
        for (int32_t i = 0; i < size; ++i) {
            // Records are restored by position: a gap would give later buildings the wrong records.
            if (static_cast<size_t>(i) >= slots.size() || slots[i].index != i) {
                Note(notes, where + "record " + std::to_string(i) + " is missing -> the list ends with " +
                                std::to_string(i) + " records");
                break;
            }
            const Graph::Object& o = g.object(slots[i].value);
            T r = ReadRecord<T>(g, o);
            const Graph::Value id = g.member(o, 0);
            if (id.kind == Graph::Kind::Null)
                Note(notes, where + "record " + std::to_string(i) + " has no ID -> \"\"");
            else
                r.ID = std::string(g.text(g.object(id)));
            records.push_back(std::move(r));
        }
    }
    nrbf::List<T> out;
    // Capacity and version are handed on as read, so that the next write can repeat the same
    // padding and _version.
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
    // EnumValues has to name each valid state: one left out would be taken for unknown and
    // overwritten here.
    for (E known : EnumValues(E{}))
        if (state == known) return;
    const auto v = static_cast<int32_t>(state);
    // A stored 7 becomes InService (2) with a remaining cost of 0, and UnBuildable (0) with a cost
    // of 50. Because the test is <= 0, a negative cost gives the same answer before and after
    // being raised to 0.
    state = remainingCost <= 0 ? E::InService : E::UnBuildable;
    notes.push_back(what + " " + std::to_string(v) + " -> " + std::to_string(static_cast<int32_t>(state)));
}

// Each field of a record given the least change that makes it sound.
template <class R>
struct FieldRepair {
    R& r;
    const std::string& at;
    std::vector<std::string>& notes;
    // Numbers whose rule sets no minimum, and text, stay as they were read.
    template <class V> void operator()(const char* name, V R::*m, RecordField rule = {}) {
        if constexpr (std::is_enum_v<V>)
            KnownState(r.*m, r.remainingCost, at + name, notes);
        else if constexpr (!kIsText<V>)
            if (rule.least) AtLeast(r.*m, *rule.least, at + name, notes);
    }
};

template <class T, class F>
void EachRecord(std::optional<nrbf::List<T>>& list, std::string_view name, F&& f) {
    if (!list) return;
    // The label ends in a dot so that the field name can follow: the third record of a list called
    // x is reported as x[2].remainingCost.
    for (size_t i = 0; i < list->size(); ++i) f((*list)[i], std::string(name) + "[" + std::to_string(i) + "].");
}

}  // namespace

void MainSaveLoad::EncodeTo(std::vector<uint8_t>& out) const {
    out.clear();
    GraphWriter w(out, kLibraryName);
    // The write order must match RootShape: four figures, then the lists. Decode reads by those
    // same positions.
    w.WriteStream(RootShape(), this, [](GraphWriter& w, const void* p) {
        const auto& s = *static_cast<const MainSaveLoad*>(p);
        w.Int32(s.SAVEVERSION);
        w.Int32(s.currentPlayerMoney);
        w.Int32(s.stackUpgradeLevel);
        w.Int32(s.speedUpgradeLevel);
        ForEachRecordList([&](const auto& l) { WriteList(w, s.*l.member); });
    });
}

std::vector<uint8_t> MainSaveLoad::Encode() const {
    std::vector<uint8_t> out;
    EncodeTo(out);
    return out;
}

// Throws nrbf::Error on bytes that cannot be read. Only the lists' structure is repaired here;
// figures out of range and unknown states are left to Sanitize, and a newer save version is left
// to Check.
MainSaveLoad MainSaveLoad::Decode(std::span<const uint8_t> bytes, std::vector<std::string>* repairs) {
    const Graph g = nrbf::Read(bytes, RootShape());
    const Graph::Object& r = g.root();
    MainSaveLoad m;
    m.SAVEVERSION = g.member(r, 0).v;
    m.currentPlayerMoney = g.member(r, 1).v;
    m.stackUpgradeLevel = g.member(r, 2).v;
    m.speedUpgradeLevel = g.member(r, 3).v;
    uint32_t at = kFirstList;
    ForEachRecordList([&](const auto& l) {
        using R = typename std::decay_t<decltype(l)>::Record;
        m.*l.member = ReadList<R>(g, g.member(r, at++), l.name, repairs);
    });
    return m;
}

// An empty result means the bytes can be loaded. No notes are collected, so damage that Decode can
// repair does not count against a file. Load passes this to ReadSave as the test for what it
// reads.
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

// Returns one note per changed value, and nothing when all values were already in range. The
// minimum is 0 for money and 1 for the version and upgrade levels, so a level of 0 becomes 1.
std::vector<std::string> MainSaveLoad::Sanitize() {
    std::vector<std::string> notes;
    AtLeast(SAVEVERSION, 1, "SAVEVERSION", notes);
    AtLeast(currentPlayerMoney, 0, "currentPlayerMoney", notes);
    AtLeast(stackUpgradeLevel, 1, "stackUpgradeLevel", notes);
    AtLeast(speedUpgradeLevel, 1, "speedUpgradeLevel", notes);
    ForEachRecordList([&](const auto& l) {
        EachRecord(this->*l.member, l.name, [&](auto& r, const std::string& at) {
            FieldRepair<std::decay_t<decltype(r)>> repair{r, at, notes};
            std::decay_t<decltype(r)>::Fields(repair);
        });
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
    // A fresh start has nothing to decode and keeps the record's default values, which still pass
    // through Sanitize below.
    if (read.source != eng::SaveSource::Fresh) record = Decode(read.bytes, &repairs);
    for (auto& n : record.Sanitize()) repairs.push_back(std::move(n));
    eng::ReportRepairs(kFileName, repairs);
    // Replaces the whole record, so pointers into the previous one, such as those FindById
    // returns, must not be kept across a load. It has to come before Save, which encodes the
    // instance.
    instance = std::make_unique<MainSaveLoad>(std::move(record));
    // Marks made for the record read before are void; a repaired or fresh record is written at once.
    FrameSave::Clear();
    // Only the source decides: values corrected in a record from the main file stay in memory
    // until the next Save.
    if (read.source != eng::SaveSource::Main) Save();
}

void MainSaveLoad::Save() {
    if (!instance) return;
    // The previous size serves as the estimate for the next buffer: after a save of 1000 bytes,
    // 1064 are reserved, so growth of up to 64 bytes needs no reallocation.
    static size_t lastSize = 256;
    std::vector<uint8_t> bytes;
    bytes.reserve(lastSize + 64);
    instance->EncodeTo(bytes);
    lastSize = bytes.size();
    // The writer receives finished bytes, so changes made to the instance after this call belong
    // to the next save.
    eng::SaveWriter::Default().Submit(FilePath(), std::move(bytes));
}
