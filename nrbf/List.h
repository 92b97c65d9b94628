// A list that keeps what the .NET generic list writes besides its items: the capacity (the length
// of `_items`) and the change counter `_version`, growing as that list grows, so a list written
// back has the same bytes it was read with.
#pragma once
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace nrbf {

template <class T>
class List {
public:
    List() = default;

    void Add(T item) {
        ++version_;
        if (Count() == capacity_) capacity_ = capacity_ == 0 ? 4 : capacity_ * 2;
        items_.push_back(std::move(item));
    }
    void Clear() {
        ++version_;
        items_.clear();  // the capacity stays
    }
    bool Contains(const T& item) const { return std::find(items_.begin(), items_.end(), item) != items_.end(); }

    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    int32_t Capacity() const { return capacity_; }
    int32_t Version() const { return version_; }

    T& operator[](size_t i) { return items_[i]; }
    const T& operator[](size_t i) const { return items_[i]; }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const std::vector<T>& items() const { return items_; }

    // As read from a stream; a capacity below the count is raised to it.
    void Restore(std::vector<T> items, int32_t capacity, int32_t version) {
        items_ = std::move(items);
        capacity_ = std::max(capacity, Count());
        version_ = version;
    }

    bool operator==(const List& o) const = default;

private:
    std::vector<T> items_;
    int32_t capacity_ = 0;
    int32_t version_ = 0;
};

}  // namespace nrbf
