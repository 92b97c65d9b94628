/*
 * Feeds the world into one running hash, so the order of objects, components and fields counts as
 * much as their values; HashHex only turns the result into text.
 */
#include "engine/StateHash.h"

#include <cstdio>
#include <typeinfo>

#include "engine/Reflect.h"
#include "engine/World.h"

namespace eng {

uint64_t StateHash(const World& world) {
    Hasher h;
    world.SettlePoses();
    for (auto& go : world.objects()) {
        if (go->IsDestroyPending()) continue;
        h.String(go->name);
        h.String(go->tag);
        h.Value(go->activeSelf());
        const Transform* t = go->transform();
        h.Value(t->position());
        h.Value(t->rotation());
        h.Value(t->lossyScale());
        for (auto& c : go->components()) {
            // The pose was already hashed above in world space, so the transform adds nothing
            // here.
            if (c.get() == t) continue;
            const TypeInfo* type = c->typeInfo();
            // Components made in code without registration still count by their C++ type.
            const Component& comp = *c;
            h.String(type ? type->name : std::string(typeid(comp).name()));
            h.Value(c->enabled());
            if (type)
                for (auto& f : type->fields) f.hash(*c, h);
        }
    }
    return h.h;
}

std::string HashHex(uint64_t h) {
    // 16 digits plus the terminating null.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

}  // namespace eng
