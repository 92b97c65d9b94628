// The island's walkable surface: a grid over the ground object this sits on, less every static
// solid collider grown by the walker's radius. Answers "is this point walkable" and finds paths
// between points with A* over the cells.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"

class NavMeshSurface : public eng::Component {
public:
    // Side of one square cell, in world units.
    float cellSize = 0.5f;
    // Walkers keep this far from solids and from the ground's edge.
    float agentRadius = 0.4f;
    // The ground's x-by-z extent around the object in its own frame (scaled); (0, 0) takes the
    // shape of the object's MeshRenderer (a plane, a box, or a round mesh seen from above).
    eng::Vec2 size{0, 0};

    // Rebuilds the grid from the ground and the static solids as they stand now.
    void BuildNavMesh();
    bool HasData() const { return !cells_.empty(); }
    bool IsWalkable(const eng::Vec3& point) const;
    // Waypoints from `a` to `b` (the start left out, `b` last), straightened where the way is clear.
    // Empty when `b` is not walkable or cannot be reached. A start just inside a solid's margin
    // leaves from the nearest walkable cell.
    std::vector<eng::Vec3> FindPath(const eng::Vec3& a, const eng::Vec3& b) const;
    // A straight walk from `a` to `b` crosses walkable cells only.
    bool IsClearLine(const eng::Vec3& a, const eng::Vec3& b) const;

    // The grid, for inspection and drawing.
    int width() const { return width_; }
    int depth() const { return depth_; }
    int WalkableCellCount() const;
    bool CellWalkable(int x, int z) const;
    eng::Vec3 CellCenter(int x, int z) const;
    bool CellOf(const eng::Vec3& point, int& x, int& z) const;
    // Builds so far (a rebuild bumps it), so users can tell their cached paths are stale.
    int buildCount() const { return builds_; }

    template <class F> static void Reflect(F& f) {
        f("cellSize", &NavMeshSurface::cellSize);
        f("agentRadius", &NavMeshSurface::agentRadius);
        f("size", &NavMeshSurface::size);
        f.Method("BuildNavMesh", &NavMeshSurface::BuildNavMesh);
    }

private:
    int Index(int x, int z) const { return z * width_ + x; }
    bool NearestWalkable(int& x, int& z, int maxRing) const;

    eng::Vec2 origin_{0, 0};  // world x/z of the grid's corner
    float cell_ = 0.5f;       // the cell size the grid was built with
    float groundY_ = 0;
    int width_ = 0, depth_ = 0;
    std::vector<uint8_t> cells_;
    int builds_ = 0;
};
