/*
 * Owns the registered component types and finds them by class name or C++ type, through two
 * indexes of raw pointers.
 */
#include "engine/Reflect.h"

namespace eng {

TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry r;
    return r;
}

void TypeRegistry::Add(std::unique_ptr<TypeInfo> t) {
    // Index before the move empties `t`; a repeated name takes over the entry, while the older
    // type stays owned.
    byName_[t->name] = t.get();
    byType_[t->cppType] = t.get();
    types_.push_back(std::move(t));
}

const TypeInfo* TypeRegistry::Find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(const std::type_info& t) const {
    auto it = byType_.find(&t);
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::Names() const {
    std::vector<std::string> n;
    for (auto& [k, v] : byName_) n.push_back(k);
    return n;
}

}  // namespace eng
