// MS-NRBF wire vocabulary and the class shapes a stream is read and written against.
// The codec only ever reads shapes it was given: a stream cannot make it create anything else.
#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace nrbf {

// The longest array a stream may declare, the .NET runtime's own limit: the reader refuses more, and
// whatever writes a save (the game, the save tool) keeps below it.
constexpr int32_t kMaxArrayLength = 2147483591;

enum class RecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
};

enum class BinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class PrimitiveType : uint8_t { Int32 = 8 };

enum class BinaryArrayType : uint8_t { Single = 0 };

struct ClassShape;
struct ArrayShape;

// What one member slot of a class holds.
enum class Slot : uint8_t {
    Int32,   // raw four bytes
    String,  // string object, reference to one, or null
    Object,  // reference to an object of `cls`, or null
    Value,   // an inline value-type record of `cls` (enums): never null, never a reference
    Array,   // reference to an array of `array`, or null
};

struct MemberShape {
    std::string name;
    Slot slot = Slot::Int32;
    const ClassShape* cls = nullptr;
    const ArrayShape* array = nullptr;
};

struct ClassShape {
    // Full type name as written; generic arguments carry their assembly names, which reading ignores.
    std::string name;
    // Types of the system library get no library record and are described with SystemClass.
    bool system = false;
    bool valueType = false;
    std::vector<MemberShape> members;
};

// A one-dimensional, zero-based array whose slots reference objects of `element`.
struct ArrayShape {
    const ClassShape* element = nullptr;
    std::string name;  // the array type's name, element name followed by "[]"
};

// How a member of this shape is declared in a class record's member types.
BinaryType BinaryTypeOf(const MemberShape& m);

// A stream that does not have the expected shape. `offset()` is the byte where reading stopped.
class Error : public std::runtime_error {
public:
    Error(size_t offset, const std::string& what);
    size_t offset() const { return offset_; }

private:
    size_t offset_;
};

// "List`1[[T, Lib, Version=...]]" -> "List`1[[T]]": names compared without assembly qualifiers.
std::string TypeNameWithoutAssemblies(std::string_view name);
bool SameTypeName(std::string_view a, std::string_view b);

// Builds "<definition>[[<arg>, <assembly>]]" as the writers do for one generic argument.
std::string GenericTypeName(std::string_view definition, std::string_view argument, std::string_view assembly);

bool IsValidUtf8(std::string_view text);

}  // namespace nrbf
