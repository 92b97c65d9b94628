// Reflection of component fields: how scene files set them, how Instantiate copies them,
// and how the state hash reads them. A component lists its fields once:
//
//   template <class F> static void Reflect(F& f) { f("MaxIceCount", &IceMine::MaxIceCount); }
//
// and is registered by class name with TypeRegistry::Register<IceMine>("IceMine"), one line in its
// library's list (engine/EngineTypes.cpp, framework/FrameworkTypes.cpp, island/IslandTypes.cpp).
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/PeriodTimer.h"

namespace eng {

using Json = nlohmann::json;

// A scene file fault: the file, the JSON path and what was expected.
struct SceneError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// FNV-1a over the state that matters; the same seed and input give the same value.
struct Hasher {
    uint64_t h = 1469598103934665603ULL;
    void Bytes(const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 1099511628211ULL;
    }
    template <class T> void Value(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&v, sizeof v);
    }
    void String(const std::string& s) {
        Value(s.size());
        Bytes(s.data(), s.size());
    }
};

// What a field reader needs from the scene loader.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // Resolves an object path ("/Root/Child", or "./Child" and "../Sibling" from `from`) once the
    // whole scene exists; the callback gets null only for an explicit null in the file.
    virtual void Defer(std::function<void()> fixup) = 0;
    virtual GameObject* ResolvePath(const std::string& path, GameObject* from, const std::string& jsonPath) = 0;
    [[noreturn]] virtual void Fail(const std::string& jsonPath, const std::string& expected) = 0;
    GameObject* self = nullptr;
};

// Each original object of a copied subtree and its copy. Entries are added while the copy is
// built and sorted once before the fields are copied, so a copy of a small effect costs no
// tree node per object and a large one still finds each reference by binary search.
class CloneMap {
public:
    void clear() {
        entries_.clear();
        sorted_ = true;
    }
    void Add(const Object* original, Object* copy) {
        entries_.emplace_back(original, copy);
        sorted_ = false;
    }
    void Seal() {
        std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
        sorted_ = true;
    }
    // The copy of `original`, or null for an object outside the copied subtree.
    Object* Find(const Object* original) const {
        if (!sorted_) {
            for (auto& e : entries_)
                if (e.first == original) return e.second;
            return nullptr;
        }
        auto it = std::lower_bound(entries_.begin(), entries_.end(), original,
                                   [](const Entry& e, const Object* o) { return e.first < o; });
        return it != entries_.end() && it->first == original ? it->second : nullptr;
    }
    size_t size() const { return entries_.size(); }

private:
    using Entry = std::pair<const Object*, Object*>;
    std::vector<Entry> entries_;
    bool sorted_ = true;
};

template <class V, class = void> struct FieldTraits;

namespace detail {
template <class T, class = void> struct HasReflect : std::false_type {};
struct ProbeFields {
    template <class V, class O> void operator()(const char*, V O::*) {}
    template <class V, class O> void Required(const char*, V O::*) {}
    template <class O> void Method(const char*, void (O::*)()) {}
};
template <class T>
struct HasReflect<T, std::void_t<decltype(T::Reflect(std::declval<ProbeFields&>()))>> : std::true_type {};
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type {};
template <class E, class = void> struct HasEnumValues : std::false_type {};
template <class E>
struct HasEnumValues<E, std::void_t<decltype(EnumValues(std::declval<E>()))>> : std::true_type {};
// What a required field holds when the scene left it empty.
template <class T> bool Empty(const Ref<T>& r) { return !r; }
template <class T> bool Empty(const std::vector<Ref<T>>& v) {
    if (v.empty()) return true;
    for (auto& r : v)
        if (!r) return true;
    return false;
}
template <class T, class = void> struct HasCheckScene : std::false_type {};
template <class T>
struct HasCheckScene<T, std::void_t<decltype(std::declval<const T&>().CheckScene())>> : std::true_type {};
}  // namespace detail

namespace detail {
// An integer of the file that fits V, or a message naming V's range (never a silent wrap).
template <class V> V ReadInteger(const Json& j, LoadContext& ctx, const std::string& path) {
    using L = std::numeric_limits<V>;
    if (!j.is_number_integer()) ctx.Fail(path, "an integer");
    const bool fits = j.is_number_unsigned() ? j.get<uint64_t>() <= static_cast<uint64_t>(L::max())
                                             : j.get<int64_t>() >= static_cast<int64_t>(L::min()) &&
                                                   (L::max() > static_cast<uint64_t>(INT64_MAX) ||
                                                    j.get<int64_t>() <= static_cast<int64_t>(L::max()));
    if (!fits) ctx.Fail(path, "an integer from " + std::to_string(L::min()) + " to " + std::to_string(L::max()));
    return j.is_number_unsigned() ? static_cast<V>(j.get<uint64_t>()) : static_cast<V>(j.get<int64_t>());
}
// A number of the file that V holds as a finite value (a float past its range would be infinity).
template <class V> V ReadReal(const Json& j, LoadContext& ctx, const std::string& path) {
    if (!j.is_number()) ctx.Fail(path, "a number");
    const double d = j.get<double>();
    constexpr double kMax = static_cast<double>(std::numeric_limits<V>::max());
    if (!(d >= -kMax && d <= kMax)) {
        char range[64];
        std::snprintf(range, sizeof range, "a number from %g to %g", -kMax, kMax);
        ctx.Fail(path, range);
    }
    return static_cast<V>(d);
}
}  // namespace detail

// Numbers, booleans and enums. An enum read from a scene lists its values next to it, found by
// argument-dependent lookup:  constexpr auto EnumValues(Mode) { return std::array{Mode::A, Mode::B}; }
template <class V>
struct FieldTraits<V, std::enable_if_t<std::is_arithmetic_v<V> || std::is_enum_v<V>>> {
    static void Read(const Json& j, V& out, LoadContext& ctx, const std::string& path) {
        if constexpr (std::is_same_v<V, bool>) {
            if (!j.is_boolean()) ctx.Fail(path, "true or false");
            out = j.get<bool>();
        } else if constexpr (std::is_enum_v<V>) {
            static_assert(detail::HasEnumValues<V>::value, "an enum set from scenes needs EnumValues(E) next to it");
            using U = std::underlying_type_t<V>;
            std::string allowed;
            for (V v : EnumValues(V{})) allowed += (allowed.empty() ? "" : ", ") + std::to_string(static_cast<int64_t>(v));
            if (!j.is_number_integer()) ctx.Fail(path, "an enum value: one of " + allowed);
            const bool fits = j.is_number_unsigned() ? j.get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX)
                                                     : true;
            const int64_t raw = fits ? j.get<int64_t>() : -1;
            for (V v : EnumValues(V{}))
                if (fits && static_cast<int64_t>(static_cast<U>(v)) == raw) {
                    out = v;
                    return;
                }
            ctx.Fail(path, "an enum value: one of " + allowed);
        } else if constexpr (std::is_integral_v<V>) {
            out = detail::ReadInteger<V>(j, ctx, path);
        } else {
            out = detail::ReadReal<V>(j, ctx, path);
        }
    }
    static void Copy(const V& src, V& dst, const CloneMap&) { dst = src; }
    static void Hash(const V& v, Hasher& h) { h.Value(v); }
};

template <>
struct FieldTraits<std::string> {
    static void Read(const Json& j, std::string& out, LoadContext& ctx, const std::string& path) {
        if (!j.is_string()) ctx.Fail(path, "a string");
        out = j.get<std::string>();
    }
    static void Copy(const std::string& s, std::string& d, const CloneMap&) { d = s; }
    static void Hash(const std::string& v, Hasher& h) { h.String(v); }
};

// A period timer is written as the seconds it holds; its state is the whole ticks.
template <>
struct FieldTraits<PeriodTimer> {
    static void Read(const Json& j, PeriodTimer& out, LoadContext& ctx, const std::string& path) {
        out = detail::ReadReal<double>(j, ctx, path);
    }
    static void Copy(const PeriodTimer& s, PeriodTimer& d, const CloneMap&) { d = s; }
    static void Hash(const PeriodTimer& v, Hasher& h) { h.Value(v.ticks()); }
};

namespace detail {
inline void ReadFloats(const Json& j, float* out, size_t minN, size_t maxN, LoadContext& ctx, const std::string& path,
                       const char* expected) {
    if (!j.is_array() || j.size() < minN || j.size() > maxN) ctx.Fail(path, expected);
    for (size_t i = 0; i < j.size(); i++) {
        out[i] = ReadReal<float>(j[i], ctx, path + "/" + std::to_string(i));
    }
}
}  // namespace detail

template <>
struct FieldTraits<Vec2> {
    static void Read(const Json& j, Vec2& o, LoadContext& c, const std::string& p) {
        detail::ReadFloats(j, &o.x, 2, 2, c, p, "an array of 2 numbers");
    }
    static void Copy(const Vec2& s, Vec2& d, const CloneMap&) { d = s; }
    static void Hash(const Vec2& v, Hasher& h) { h.Value(v); }
};
template <>
struct FieldTraits<Vec3> {
    static void Read(const Json& j, Vec3& o, LoadContext& c, const std::string& p) {
        detail::ReadFloats(j, &o.x, 3, 3, c, p, "an array of 3 numbers");
    }
    static void Copy(const Vec3& s, Vec3& d, const CloneMap&) { d = s; }
    static void Hash(const Vec3& v, Hasher& h) { h.Value(v); }
};
template <>
struct FieldTraits<Vec4> {
    static void Read(const Json& j, Vec4& o, LoadContext& c, const std::string& p) {
        detail::ReadFloats(j, &o.x, 4, 4, c, p, "an array of 4 numbers");
    }
    static void Copy(const Vec4& s, Vec4& d, const CloneMap&) { d = s; }
    static void Hash(const Vec4& v, Hasher& h) { h.Value(v); }
};
// Rotations are written as Euler degrees [x, y, z].
template <>
struct FieldTraits<Quat> {
    static void Read(const Json& j, Quat& o, LoadContext& c, const std::string& p) {
        Vec3 e;
        detail::ReadFloats(j, &e.x, 3, 3, c, p, "Euler angles in degrees [x, y, z]");
        o = Euler(e);
    }
    static void Copy(const Quat& s, Quat& d, const CloneMap&) { d = s; }
    static void Hash(const Quat& v, Hasher& h) { h.Value(v); }
};
// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldTraits<Color> {
    static void Read(const Json& j, Color& o, LoadContext& c, const std::string& p) {
        if (j.is_string()) {
            std::string s = j.get<std::string>();
            if ((s.size() != 7 && s.size() != 9) || s[0] != '#') c.Fail(p, "a colour \"#RRGGBB\" or [r, g, b, a]");
            // Two digits each, checked one by one: a sign, a space or a stray letter is no colour.
            auto hex = [&](size_t i) {
                int v = 0;
                for (size_t k = i; k < i + 2; k++) {
                    const char d = s[k];
                    const int n = d >= '0' && d <= '9'   ? d - '0'
                                  : d >= 'a' && d <= 'f' ? d - 'a' + 10
                                  : d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                         : -1;
                    if (n < 0) c.Fail(p, "hexadecimal colour digits");
                    v = v * 16 + n;
                }
                return static_cast<float>(v) / 255.0f;
            };
            o = Color(hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f);
            return;
        }
        float v[4] = {1, 1, 1, 1};
        detail::ReadFloats(j, v, 3, 4, c, p, "a colour [r, g, b] or [r, g, b, a]");
        o = Color(v[0], v[1], v[2], v[3]);
    }
    static void Copy(const Color& s, Color& d, const CloneMap&) { d = s; }
    static void Hash(const Color& v, Hasher& h) { h.Value(v); }
};

// References by object path; a component reference takes that component of the named object.
template <class T>
struct FieldTraits<Ref<T>> {
    static void Read(const Json& j, Ref<T>& o, LoadContext& c, const std::string& p) {
        if (j.is_null()) {
            o = nullptr;
            return;
        }
        if (!j.is_string()) c.Fail(p, "an object path string or null");
        std::string path = j.get<std::string>();
        GameObject* from = c.self;
        c.Defer([&o, &c, path, from, p] {
            GameObject* go = c.ResolvePath(path, from, p);
            if constexpr (std::is_same_v<T, GameObject>) {
                o = go;
            } else if constexpr (std::is_same_v<T, Transform>) {
                o = go->transform();
            } else {
                T* comp = go->GetComponent<T>();
                if (!comp) c.Fail(p, "an object with the referenced component at \"" + path + "\"");
                o = comp;
            }
        });
    }
    static void Copy(const Ref<T>& s, Ref<T>& d, const CloneMap& map) {
        T* raw = s.Get();
        if (raw) {
            if (Object* copy = map.Find(static_cast<const Object*>(raw))) {
                d = dynamic_cast<T*>(copy);
                return;
            }
        }
        d = raw;
    }
    static void Hash(const Ref<T>& v, Hasher& h) {
        T* p = v.Get();
        if constexpr (std::is_same_v<T, GameObject>) {
            h.String(p ? p->name : std::string());
        } else {
            h.String(p ? p->gameObject()->name : std::string());
        }
    }
};

template <class V>
struct FieldTraits<std::vector<V>> {
    static void Read(const Json& j, std::vector<V>& o, LoadContext& c, const std::string& p) {
        if (!j.is_array()) c.Fail(p, "an array");
        o.clear();
        o.resize(j.size());
        for (size_t i = 0; i < j.size(); i++) FieldTraits<V>::Read(j[i], o[i], c, p + "/" + std::to_string(i));
    }
    static void Copy(const std::vector<V>& s, std::vector<V>& d, const CloneMap& m) {
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); i++) FieldTraits<V>::Copy(s[i], d[i], m);
    }
    static void Hash(const std::vector<V>& v, Hasher& h) {
        h.Value(v.size());
        for (auto& e : v) FieldTraits<V>::Hash(e, h);
    }
};

// Plain structs that list their own fields with a static Reflect.
template <class S>
struct FieldTraits<S, std::enable_if_t<detail::HasReflect<S>::value && !std::is_base_of_v<Component, S>>> {
    struct Reader {
        const Json& j;
        S& o;
        LoadContext& c;
        const std::string& p;
        template <class O> void Method(const char*, void (O::*)()) {}
        template <class V, class O> void operator()(const char* name, V O::*m) {
            auto it = j.find(name);
            if (it != j.end()) FieldTraits<V>::Read(*it, o.*m, c, p + "/" + name);
        }
    };
    struct Copier {
        const S& s;
        S& d;
        const CloneMap& m;
        template <class O> void Method(const char*, void (O::*)()) {}
        template <class V, class O> void operator()(const char*, V O::*f) { FieldTraits<V>::Copy(s.*f, d.*f, m); }
    };
    struct HashV {
        const S& s;
        Hasher& h;
        template <class O> void Method(const char*, void (O::*)()) {}
        template <class V, class O> void operator()(const char*, V O::*f) { FieldTraits<V>::Hash(s.*f, h); }
    };
    static void Read(const Json& j, S& o, LoadContext& c, const std::string& p) {
        if (!j.is_object()) c.Fail(p, "an object");
        Reader r{j, o, c, p};
        S::Reflect(r);
    }
    static void Copy(const S& s, S& d, const CloneMap& m) {
        Copier cp{s, d, m};
        S::Reflect(cp);
    }
    static void Hash(const S& s, Hasher& h) {
        HashV hv{s, h};
        S::Reflect(hv);
    }
};

struct FieldInfo {
    std::string name;
    std::function<void(Component&, const Json&, LoadContext&, const std::string&)> read;
    std::function<void(const Component&, Component&, const CloneMap&)> copy;
    std::function<void(const Component&, Hasher&)> hash;
    // Set for a required reference: true while the component's field is empty; `needs` says
    // what the scene must give.
    std::function<bool(const Component&)> missing;
    const char* needs = "";
};

struct TypeInfo {
    std::string name;
    // Parameterless methods a scene can bind to buttons and events ("SwitchVehicle").
    std::map<std::string, std::function<void(Component&)>> methods;
    const std::type_info* cppType = nullptr;
    std::function<std::unique_ptr<Component>()> create;
    uint8_t callbacks = 0;
    std::vector<FieldInfo> fields;
    // A class's `void CheckScene() const`: run by the scene loader once the whole file is built and
    // its references are set (also by SceneLoader::Check), for rules that span objects. It throws
    // SceneError saying what is wrong; the loader adds the file and the component's place.
    std::function<void(const Component&)> checkScene;
    bool HasRequired() const {
        for (auto& f : fields)
            if (f.missing) return true;
        return false;
    }
    const FieldInfo* Field(const std::string& n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
};

template <class C>
class Fields {
public:
    explicit Fields(TypeInfo& t) : t_(t) {}
    template <class V, class O>
    Fields& operator()(const char* name, V O::*member) {
        static_assert(std::is_base_of_v<O, C>);
        FieldInfo f;
        f.name = name;
        f.read = [member](Component& c, const Json& j, LoadContext& ctx, const std::string& p) {
            FieldTraits<V>::Read(j, static_cast<O&>(static_cast<C&>(c)).*member, ctx, p);
        };
        f.copy = [member](const Component& s, Component& d, const CloneMap& m) {
            FieldTraits<V>::Copy(static_cast<const O&>(static_cast<const C&>(s)).*member,
                                 static_cast<O&>(static_cast<C&>(d)).*member, m);
        };
        f.hash = [member](const Component& c, Hasher& h) {
            FieldTraits<V>::Hash(static_cast<const O&>(static_cast<const C&>(c)).*member, h);
        };
        for (auto& e : t_.fields)
            if (e.name == f.name) {
                e = std::move(f);
                return *this;
            }
        t_.fields.push_back(std::move(f));
        return *this;
    }

    // A reference the component cannot do without: the scene loader refuses a scene that leaves
    // it empty (for a list: empty, or with an empty entry), naming the object and the field, so
    // the component's code uses it unguarded.
    template <class V, class O>
    Fields& Required(const char* name, V O::*member) {
        (*this)(name, member);
        for (auto& e : t_.fields)
            if (e.name == name) {
                e.missing = [member](const Component& c) {
                    return detail::Empty(static_cast<const O&>(static_cast<const C&>(c)).*member);
                };
                e.needs = detail::IsRef<V>::value ? "the path of the object it works with"
                                                  : "a list of object paths, at least one and none empty";
            }
        return *this;
    }

    template <class O>
    Fields& Method(const char* name, void (O::*fn)()) {
        static_assert(std::is_base_of_v<O, C>);
        t_.methods[name] = [fn](Component& c) { (static_cast<O&>(static_cast<C&>(c)).*fn)(); };
        return *this;
    }

private:
    TypeInfo& t_;
};

class TypeRegistry {
public:
    static TypeRegistry& Get();
    template <class C>
    TypeInfo& Register(const std::string& name) {
        auto t = std::make_unique<TypeInfo>();
        t->name = name;
        t->cppType = &typeid(C);
        t->create = [] { return std::unique_ptr<Component>(new C()); };
        t->callbacks = CallbacksOf<C>();
        if constexpr (detail::HasReflect<C>::value) {
            Fields<C> f(*t);
            C::Reflect(f);
        }
        if constexpr (detail::HasCheckScene<C>::value)
            t->checkScene = [](const Component& c) { static_cast<const C&>(c).CheckScene(); };
        TypeInfo& ref = *t;
        Add(std::move(t));
        return ref;
    }
    const TypeInfo* Find(const std::string& name) const;
    const TypeInfo* Find(const std::type_info& t) const;
    std::vector<std::string> Names() const;

private:
    void Add(std::unique_ptr<TypeInfo> t);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::map<std::string, TypeInfo*> byName_;
    std::map<const std::type_info*, TypeInfo*> byType_;
};

}  // namespace eng
