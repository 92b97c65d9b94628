// Lists of parameterless callbacks. Invoked over a copy, so a callback may add, remove or
// replace subscribers (itself included) while the list runs.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace eng {

class Event {
public:
    using Fn = std::function<void()>;

    // A keyed subscriber (owner + method name) can be removed by value and is never added twice.
    // An owner that is destroyed drops out on its own.
    void Add(const Object* owner, std::string method, Fn fn) {
        for (auto& e : entries_)
            if (e.hasOwner && e.ownerRef.Get() == owner && e.method == method) return;
        Entry e;
        e.hasOwner = owner != nullptr;
        e.ownerRef = const_cast<Object*>(owner);
        e.method = std::move(method);
        e.fn = std::move(fn);
        entries_.push_back(std::move(e));
    }
    void Add(Fn fn) {
        Entry e;
        e.fn = std::move(fn);
        entries_.push_back(std::move(e));
    }
    void Remove(const Object* owner, const std::string& method) {
        std::erase_if(entries_, [&](const Entry& e) { return e.hasOwner && e.ownerRef.Get() == owner && e.method == method; });
    }
    void Clear() { entries_.clear(); }
    // Replace the whole list with one callback (the "=" form of the callers).
    void Set(Fn fn) {
        entries_.clear();
        Add(std::move(fn));
    }
    size_t Count() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }

    void Invoke() {
        std::erase_if(entries_, [](const Entry& e) { return e.hasOwner && !e.ownerRef; });
        auto snapshot = entries_;
        for (auto& e : snapshot) {
            if (e.hasOwner && !e.ownerRef) continue;
            if (e.fn) e.fn();
        }
    }
    void operator()() { Invoke(); }

private:
    struct Entry {
        bool hasOwner = false;
        Ref<Object> ownerRef;
        std::string method;
        Fn fn;
    };
    std::vector<Entry> entries_;
};

}  // namespace eng
