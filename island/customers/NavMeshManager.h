// Rebuilds the island's walkable surface once, shortly after the scene starts, and answers
// walkability and path questions for whoever steers by it. Customers do not: they walk the
// straight legs their managers hand them.
#pragma once
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "island/customers/NavMeshSurface.h"

class NavMeshManager : public eng::Component {
public:
    // Seconds after the scene starts: every building has placed its colliders by then.
    static constexpr float kRegenerateDelay = 0.1f;

    static inline eng::Ref<NavMeshManager> instance;
    eng::Ref<NavMeshSurface> navMeshSurcafeRef;

    void RegenerateNavMesh();
    bool IsWalkable(const eng::Vec3& point) const;
    std::vector<eng::Vec3> FindPath(const eng::Vec3& a, const eng::Vec3& b) const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    template <class F> static void Reflect(F& f) {
        f.Required("navMeshSurcafeRef", &NavMeshManager::navMeshSurcafeRef);
        f.Method("RegenerateNavMesh", &NavMeshManager::RegenerateNavMesh);
    }
};
