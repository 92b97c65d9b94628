/*
 * Turns the ground's outline and the static solids into a grid of walkable cells, and answers
 * queries from that grid. BuildNavMesh fixes the origin, cell size and dimensions, marks the cells
 * far enough inside the ground, then clears those too near a solid. Point checks, line checks and
 * the path search all read the same cells, so before a successful build nothing is walkable and
 * paths come back empty. Colliders that move later change nothing until BuildNavMesh runs again.
 */
#include "island/customers/NavMeshSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <queue>

#include "engine/Collider.h"
#include "engine/Physics.h"
#include "engine/Reflect.h"
#include "engine/Render.h"
#include "engine/World.h"

namespace {
// Beyond this the cells grow, so a huge ground cannot eat the memory.
constexpr int64_t kMaxCells = 4'000'000;
// Line checks sample this many times per cell.
constexpr float kSamplesPerCell = 4;
// Cost of a diagonal step, the square root of 2, where a straight step costs 1.
constexpr float kDiagonal = 1.41421356f;

float Dot(eng::Vec2 a, eng::Vec2 b) { return a.x * b.x + a.y * b.y; }

// The ground seen from above: a turned rectangle or a disc.
struct GroundShape {
    bool valid = false;
    bool circle = false;
    eng::Vec2 center{0, 0};
    eng::Vec2 right{1, 0};
    eng::Vec2 forward{0, 1};
    eng::Vec2 half{0, 0};
    float radius = 0;

    // Inside with at least `margin` to spare.
    bool Holds(eng::Vec2 p, float margin) const {
        const eng::Vec2 d = p - center;
        // Squaring hides the sign of radius - margin, so the second test is needed: a disc of
        // radius 0.3 with margin 0.4 would otherwise hold points within 0.1 of its center.
        if (circle) return Dot(d, d) <= (radius - margin) * (radius - margin) && radius > margin;
        // Measured along the ground's own turned axes. A half side shorter than the margin makes
        // the limit negative, and no point passes.
        return std::abs(Dot(d, right)) <= half.x - margin && std::abs(Dot(d, forward)) <= half.y - margin;
    }
    eng::Vec2 Min() const { return center - Extent(); }
    eng::Vec2 Max() const { return center + Extent(); }
    // Half size of the axis-aligned box around the shape. A half of (4, 2) turned by 45 degrees
    // gives about 0.707 * 4 + 0.707 * 2 = 4.24 both ways.
    eng::Vec2 Extent() const {
        if (circle) return {radius, radius};
        return {std::abs(right.x) * half.x + std::abs(forward.x) * half.y,
                std::abs(right.y) * half.x + std::abs(forward.y) * half.y};
    }
};

GroundShape ShapeOf(const NavMeshSurface& s) {
    const eng::GroundPose pose = eng::GroundPose::Of(*s.transform());
    GroundShape g;
    g.center = pose.origin;
    g.right = pose.right;
    g.forward = pose.forward;
    // An explicit size wins over the mesh, but only when both sides are positive. With neither a
    // size nor a renderer the shape stays invalid.
    if (s.size.x > 0 && s.size.y > 0) {
        g.valid = true;
        g.half = eng::Vec2(s.size.x * 0.5f * std::abs(pose.scale.x), s.size.y * 0.5f * std::abs(pose.scale.z));
        return g;
    }
    const auto* r = s.GetComponent<eng::MeshRenderer>();
    if (!r) return g;
    g.valid = true;
    switch (r->mesh) {
        case eng::PrimitiveType::Plane:
            g.half = eng::Vec2(5 * std::abs(pose.scale.x), 5 * std::abs(pose.scale.z));
            break;
        case eng::PrimitiveType::Box:
        case eng::PrimitiveType::Quad:
            g.half = eng::Vec2(0.5f * std::abs(pose.scale.x), 0.5f * std::abs(pose.scale.z));
            break;
        default:
            // Other meshes count as a disc. The larger of the two scales sets the radius, so an
            // unevenly scaled one gets the circle around it.
            g.circle = true;
            g.radius = 0.5f * std::max(std::abs(pose.scale.x), std::abs(pose.scale.z));
            break;
    }
    return g;
}

// Distance from a point to a collider's footprint (0 inside).
float DistanceTo(const eng::ColliderFootprint& f, eng::Vec2 p) {
    const eng::Vec2 d = p - f.center;
    if (f.shape == eng::ColliderFootprint::Shape::Circle) return std::max(0.0f, std::sqrt(Dot(d, d)) - f.radius);
    // How far the point lies past the sides, per axis, and 0 on an axis where it is within them.
    // Past a corner by 3 and 4 the distance is 5, so grown boxes get round corners.
    const float qx = std::max(0.0f, std::abs(Dot(d, f.right)) - f.halfSize.x);
    const float qz = std::max(0.0f, std::abs(Dot(d, f.forward)) - f.halfSize.y);
    return std::sqrt(qx * qx + qz * qz);
}

// The root counts as being under itself.
bool IsUnder(const eng::Transform* t, const eng::Transform* root) {
    for (; t; t = t->parent())
        if (t == root) return true;
    return false;
}
}  // namespace

void NavMeshSurface::BuildNavMesh() {
    // Counted even when the build fails below, because the old grid is dropped either way and
    // paths cached from it are stale.
    builds_++;
    cells_.clear();
    width_ = depth_ = 0;
    const GroundShape ground = ShapeOf(*this);
    if (!ground.valid) {
        std::fprintf(stderr,
                     "ice-island: walkable surface \"%s\" has neither a size nor a ground mesh; nothing is walkable\n",
                     gameObject()->Path().c_str());
        return;
    }
    // Later steps divide by the cell size, so zero or a negative setting falls back to half a
    // unit.
    cell_ = cellSize > 0 ? cellSize : 0.5f;
    const eng::Vec2 lo = ground.Min(), hi = ground.Max();
    auto fit = [&] {
        // Rounded up so the grid covers the whole ground: 10.2 units at 0.5 per cell give 21
        // cells. At least one cell remains for a ground of no width.
        width_ = std::max(1, static_cast<int>(std::ceil((hi.x - lo.x) / cell_)));
        depth_ = std::max(1, static_cast<int>(std::ceil((hi.y - lo.y) / cell_)));
    };
    fit();
    // The product is taken in 64 bits so it cannot overflow an int. A ground 2000 units square at
    // 0.5 wants 16 million cells, four times the cap, so the cell grows by 2 * 1.01 to 1.01 and
    // the grid becomes 1981 by 1981. The extra 1% makes room for the rounding up in fit.
    if (static_cast<int64_t>(width_) * depth_ > kMaxCells) {
        cell_ *= std::sqrt(static_cast<float>(static_cast<int64_t>(width_) * depth_) / kMaxCells) * 1.01f;
        fit();
    }
    origin_ = lo;
    groundY_ = transform()->position().y;
    cells_.assign(static_cast<size_t>(width_) * depth_, 0);
    const float r = std::max(0.0f, agentRadius);
    for (int z = 0; z < depth_; z++)
        for (int x = 0; x < width_; x++) {
            const eng::Vec3 c = CellCenter(x, z);
            // A cell is judged by its center alone, here and against the solids below.
            cells_[static_cast<size_t>(Index(x, z))] = ground.Holds(eng::Vec2(c.x, c.z), r) ? 1 : 0;
        }

    // The ground's own collider (if it has one) holds walkers up; it does not block them.
    const eng::Transform* self = transform();
    gameObject()->world()->GetSystem<eng::PhysicsSystem>().ForEachStaticSolid([&](const eng::ColliderFootprint& f) {
        if (f.collider && IsUnder(f.collider->transform(), self)) return;
        // The collider's bounds grown by the radius only narrow down the cells to test; DistanceTo
        // decides. After clamping, a collider wholly off the grid leaves an empty range and the
        // loops do not run.
        const eng::Vec2 fmin = f.Min() - eng::Vec2(r), fmax = f.Max() + eng::Vec2(r);
        const int x0 = std::max(0, static_cast<int>(std::floor((fmin.x - origin_.x) / cell_)));
        const int z0 = std::max(0, static_cast<int>(std::floor((fmin.y - origin_.y) / cell_)));
        const int x1 = std::min(width_ - 1, static_cast<int>(std::floor((fmax.x - origin_.x) / cell_)));
        const int z1 = std::min(depth_ - 1, static_cast<int>(std::floor((fmax.y - origin_.y) / cell_)));
        for (int z = z0; z <= z1; z++)
            for (int x = x0; x <= x1; x++) {
                uint8_t& cell = cells_[static_cast<size_t>(Index(x, z))];
                // Cells only go from walkable to blocked here, so overlapping solids and their
                // order do not matter.
                if (!cell) continue;
                const eng::Vec3 c = CellCenter(x, z);
                // The comparison includes equality so that with a radius of 0 a center inside the
                // footprint, at distance 0, is still blocked.
                if (DistanceTo(f, eng::Vec2(c.x, c.z)) <= r) cell = 0;
            }
    });
}

eng::Vec3 NavMeshSurface::CellCenter(int x, int z) const {
    return eng::Vec3(origin_.x + (static_cast<float>(x) + 0.5f) * cell_, groundY_,
                     origin_.y + (static_cast<float>(z) + 0.5f) * cell_);
}

// Height is ignored. On failure x and z are left unset, so callers must check the result before
// using them.
bool NavMeshSurface::CellOf(const eng::Vec3& point, int& x, int& z) const {
    if (cells_.empty() || !eng::IsFinite(point)) return false;
    // A plain cast would round -0.3 to 0 and let a point just outside into the first cell; floor
    // gives -1. The range is checked while still in floats, because casting a float too large for
    // an int is undefined.
    const float fx = std::floor((point.x - origin_.x) / cell_);
    const float fz = std::floor((point.z - origin_.y) / cell_);
    if (fx < 0 || fz < 0 || fx >= static_cast<float>(width_) || fz >= static_cast<float>(depth_)) return false;
    x = static_cast<int>(fx);
    z = static_cast<int>(fz);
    return true;
}

bool NavMeshSurface::CellWalkable(int x, int z) const {
    // Neighbour searches pass cells off the grid. Without this check x = -1 would read the last
    // cell of the row before.
    if (x < 0 || z < 0 || x >= width_ || z >= depth_) return false;
    return cells_[static_cast<size_t>(Index(x, z))] != 0;
}

bool NavMeshSurface::IsWalkable(const eng::Vec3& point) const {
    int x, z;
    return CellOf(point, x, z) && CellWalkable(x, z);
}

int NavMeshSurface::WalkableCellCount() const {
    return static_cast<int>(std::count(cells_.begin(), cells_.end(), uint8_t{1}));
}

bool NavMeshSurface::IsClearLine(const eng::Vec3& a, const eng::Vec3& b) const {
    const eng::Vec2 d(b.x - a.x, b.z - a.z);
    const float length = std::sqrt(Dot(d, d));
    // A line of 3 units over 0.5 cells takes 24 steps of 0.125. The minimum of one step keeps the
    // division below defined when both points coincide.
    const int steps = std::max(1, static_cast<int>(std::ceil(length * kSamplesPerCell / cell_)));
    for (int i = 0; i <= steps; i++) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        if (!IsWalkable(eng::Vec3(a.x + d.x * t, a.y, a.z + d.y * t))) return false;
    }
    return true;
}

// Searches square rings outward and stops at the first ring with a walkable cell, taking the one
// closest to the middle. The given cell itself is not tested, and x and z change only on success.
bool NavMeshSurface::NearestWalkable(int& x, int& z, int maxRing) const {
    for (int ring = 1; ring <= maxRing; ring++) {
        int best = -1;
        float bestD = std::numeric_limits<float>::max();
        for (int dz = -ring; dz <= ring; dz++)
            for (int dx = -ring; dx <= ring; dx++) {
                // Cells inside the ring's border were covered by the smaller rings.
                if (std::max(std::abs(dx), std::abs(dz)) != ring || !CellWalkable(x + dx, z + dz)) continue;
                const float dd = static_cast<float>(dx * dx + dz * dz);
                if (dd < bestD) bestD = dd, best = Index(x + dx, z + dz);
            }
        if (best >= 0) {
            x = best % width_;
            z = best / width_;
            return true;
        }
    }
    return false;
}

std::vector<eng::Vec3> NavMeshSurface::FindPath(const eng::Vec3& a, const eng::Vec3& b) const {
    int sx, sz, gx, gz;
    // The goal is never moved to a better cell, while the start may be blocked as long as it lies
    // on the grid.
    if (!CellOf(b, gx, gz) || !CellWalkable(gx, gz) || !CellOf(a, sx, sz)) return {};
    const bool startFree = CellWalkable(sx, sz);
    // With a radius of 0.4 and cells of 0.5 this looks 1 + 2 = 3 rings out. A start deeper inside
    // a solid gets no path.
    if (!startFree && !NearestWalkable(sx, sz, static_cast<int>(std::ceil(agentRadius / cell_)) + 2)) return {};
    if (startFree && IsClearLine(a, b)) return {b};

    // A* over 8 neighbours; a diagonal step needs both cells beside it free, so no corner is cut.
    const size_t n = cells_.size();
    std::vector<float> g(n, std::numeric_limits<float>::infinity());
    std::vector<int> from(n, -1);
    std::vector<uint8_t> closed(n, 0);
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    // Cost of the way with no obstacles: 5 cells across and 2 down make 5 + 0.414 * 2 = 5.83. It
    // never exceeds the true cost, which is what lets the search stop when the goal is first taken
    // off the queue.
    auto heuristic = [&](int x, int z) {
        const float dx = static_cast<float>(std::abs(x - gx)), dz = static_cast<float>(std::abs(z - gz));
        return std::max(dx, dz) + (kDiagonal - 1) * std::min(dx, dz);
    };
    const int start = Index(sx, sz), goal = Index(gx, gz);
    g[static_cast<size_t>(start)] = 0;
    open.emplace(heuristic(sx, sz), start);
    // The first four steps are straight and the last four diagonal; the k >= 4 tests below rely on
    // that order.
    static constexpr int kDx[8] = {1, -1, 0, 0, 1, 1, -1, -1};
    static constexpr int kDz[8] = {0, 0, 1, -1, 1, -1, 1, -1};
    bool found = false;
    while (!open.empty()) {
        const int cur = open.top().second;
        open.pop();
        // A cell is queued again when a cheaper way to it turns up, so older entries for it are
        // skipped here.
        if (closed[static_cast<size_t>(cur)]) continue;
        closed[static_cast<size_t>(cur)] = 1;
        if (cur == goal) {
            found = true;
            break;
        }
        const int cx = cur % width_, cz = cur / width_;
        for (int k = 0; k < 8; k++) {
            const int nx = cx + kDx[k], nz = cz + kDz[k];
            if (!CellWalkable(nx, nz)) continue;
            if (k >= 4 && (!CellWalkable(cx + kDx[k], cz) || !CellWalkable(cx, cz + kDz[k]))) continue;
            const int next = Index(nx, nz);
            const float cost = g[static_cast<size_t>(cur)] + (k >= 4 ? kDiagonal : 1.0f);
            if (cost >= g[static_cast<size_t>(next)]) continue;
            g[static_cast<size_t>(next)] = cost;
            from[static_cast<size_t>(next)] = cur;
            open.emplace(cost + heuristic(nx, nz), next);
        }
    }
    if (!found) return {};

    std::vector<eng::Vec3> points;
    // Follows the links back from the goal. The start keeps its -1, since no cost beats its 0, and
    // that ends the loop.
    for (int c = goal; c >= 0; c = from[static_cast<size_t>(c)]) {
        eng::Vec3 p = CellCenter(c % width_, c / width_);
        p.y = a.y;
        points.push_back(p);
    }
    std::reverse(points.begin(), points.end());
    // Start and goal share one cell. A walker off the surface first steps to that cell's center.
    if (points.size() == 1) return startFree ? std::vector<eng::Vec3>{b} : std::vector<eng::Vec3>{points[0], b};
    points.back() = b;
    // A start off the surface steps onto it first; a start on it is where the walker stands.
    if (startFree) points.front() = a;

    // Straighten: from each kept point go on to the farthest point still in clear view.
    std::vector<eng::Vec3> out;
    if (!startFree) out.push_back(points.front());
    size_t anchor = 0;
    while (anchor + 1 < points.size()) {
        // The next point is accepted without a line check, so each round moves on by at least one
        // point and the loop ends.
        size_t reach = anchor + 1;
        while (reach + 1 < points.size() && IsClearLine(points[anchor], points[reach + 1])) reach++;
        out.push_back(points[reach]);
        anchor = reach;
    }
    if (out.empty()) out.push_back(b);
    return out;
}
