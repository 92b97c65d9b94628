/*
 * Publishes one shared instance, rebuilds the surface after a short delay and hands queries on to
 * it.
 */
#include "island/customers/NavMeshManager.h"

#include "engine/Reflect.h"

void NavMeshManager::Awake() { instance = this; }

void NavMeshManager::OnDestroy() {
    // Another manager may have claimed the slot since, so only the current holder clears it.
    if (instance.Get() == this) instance = nullptr;
}

void NavMeshManager::Start() {
    Invoke("RegenerateNavMesh", kRegenerateDelay, [this] { RegenerateNavMesh(); });
}

void NavMeshManager::RegenerateNavMesh() {
    navMeshSurcafeRef->BuildNavMesh();
}

bool NavMeshManager::IsWalkable(const eng::Vec3& point) const {
    return navMeshSurcafeRef->IsWalkable(point);
}

std::vector<eng::Vec3> NavMeshManager::FindPath(const eng::Vec3& a, const eng::Vec3& b) const {
    return navMeshSurcafeRef->FindPath(a, b);
}
