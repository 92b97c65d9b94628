#include "island/customers/NavMeshManager.h"

#include "engine/Reflect.h"

void NavMeshManager::Awake() { instance = this; }

void NavMeshManager::OnDestroy() {
    if (instance.Get() == this) instance = nullptr;
}

void NavMeshManager::Start() {
    Invoke("RegenerateNavMesh", kRegenerateDelay, [this] { RegenerateNavMesh(); });
}

void NavMeshManager::RegenerateNavMesh() {
    if (NavMeshSurface* s = navMeshSurcafeRef.Get()) s->BuildNavMesh();
}

bool NavMeshManager::IsWalkable(const eng::Vec3& point) const {
    const NavMeshSurface* s = navMeshSurcafeRef.Get();
    return s && s->IsWalkable(point);
}

std::vector<eng::Vec3> NavMeshManager::FindPath(const eng::Vec3& a, const eng::Vec3& b) const {
    const NavMeshSurface* s = navMeshSurcafeRef.Get();
    return s ? s->FindPath(a, b) : std::vector<eng::Vec3>{};
}
