// Base of everything a handle can point at, and the generational handles themselves.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace eng {

// A slot table: every live Object owns one slot; destroying it bumps the slot's generation,
// so handles taken earlier read empty instead of dangling.
class ObjectSlots {
public:
    struct Slot {
        void* ptr = nullptr;
        uint32_t gen = 1;
    };
    static ObjectSlots& Get();
    uint32_t Acquire(void* ptr);
    void Release(uint32_t index);
    const Slot& operator[](uint32_t i) const { return slots_[i]; }
    size_t LiveCount() const { return slots_.size() - free_.size(); }

private:
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

// Every handle read goes through here, so it is inline. Where the library can build an empty
// vector at compile time the table is constant-initialised (there before any Object, gone after
// them all, no guard to check); elsewhere (the web build's library) it is made on first use.
#if defined(__cpp_lib_constexpr_vector) && __cpp_lib_constexpr_vector >= 201907L
inline constinit ObjectSlots objectSlots{};
inline ObjectSlots& ObjectSlots::Get() { return objectSlots; }
#else
inline ObjectSlots& ObjectSlots::Get() {
    static ObjectSlots slots;
    return slots;
}
#endif

class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();
    uint32_t SlotIndex() const { return slot_; }
    uint32_t SlotGeneration() const { return gen_; }

private:
    uint32_t slot_;
    uint32_t gen_;
};

// Handle to an Object (a GameObject, Transform or any component). Reads empty once the target is gone.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Set(p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) { Set(o.Get()); }

    T* Get() const {
        if (!ptr_) return nullptr;
        const auto& s = ObjectSlots::Get()[slot_];
        return s.gen == gen_ ? ptr_ : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    Ref& operator=(T* p) { Set(p); return *this; }
    void Reset() { ptr_ = nullptr; }
    // The pointer as stored, even if stale; only for identity (cloning maps), never dereference.
    T* RawUnchecked() const { return ptr_; }

private:
    void Set(T* p) {
        ptr_ = p;
        if (p) {
            const Object* o = p;
            slot_ = o->SlotIndex();
            gen_ = o->SlotGeneration();
        }
    }
    T* ptr_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t gen_ = 0;
};

}  // namespace eng
