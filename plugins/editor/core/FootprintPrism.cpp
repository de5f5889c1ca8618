#include "plugins/editor/core/FootprintPrism.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "platform/geomodel/CZKIMMeshShellAlgorithm.h"
#include "platform/geomodel/CZKIMTransf.h"

namespace Terrix {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

namespace {

// Twice the signed area in XY, positive counter-clockwise.
double RingSignedArea(const FootprintRing& ring) {
    double sum = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const CZKIMPosition& a = ring[i];
        const CZKIMPosition& b = ring[(i + 1) % ring.size()];
        sum += a.GetX() * b.GetY() - b.GetX() * a.GetY();
    }
    return sum;
}

FootprintRing OrientedRing(FootprintRing ring, bool counterClockwise) {
    if (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
    if ((RingSignedArea(ring) > 0) != counterClockwise) std::reverse(ring.begin(), ring.end());
    return ring;
}

// Twice the signed area of the triangle o, a, b in XY: positive when b lies
// to the left of o → a.
double Cross(const CZKIMPosition& o, const CZKIMPosition& a, const CZKIMPosition& b) {
    return (a.GetX() - o.GetX()) * (b.GetY() - o.GetY()) - (a.GetY() - o.GetY()) * (b.GetX() - o.GetX());
}

bool InTriangle(const CZKIMPosition& a, const CZKIMPosition& b, const CZKIMPosition& c, const CZKIMPosition& p) {
    const double ab = Cross(a, b, p), bc = Cross(b, c, p), ca = Cross(c, a, p);
    return (ab >= 0 && bc >= 0 && ca >= 0) || (ab <= 0 && bc <= 0 && ca <= 0);
}

// The joined ring as a list of corners; the polygon's inside lies to the left
// of every edge (a corner to its next), outline and holes alike.
struct Corner {
    CZKIMPosition at;
    std::size_t prev;
    std::size_t next;
};

// Uniform cells over the footprint, as many as its corners, each listing the
// corners inside it and the edges (by their first corner) whose box meets it.
class CornerGrid {
public:
    CornerGrid(double minX, double minY, double maxX, double maxY, std::size_t corners)
        : m_minX(minX), m_minY(minY) {
        const double width = std::max(maxX - minX, 1e-9), height = std::max(maxY - minY, 1e-9);
        const double side = std::sqrt(width * height / double(std::max<std::size_t>(corners, 1)));
        m_size = std::max(side, std::max(width, height) / double(std::max<std::size_t>(corners, 1)));
        m_columns = std::size_t(width / m_size) + 1;
        m_rows = std::size_t(height / m_size) + 1;
        m_edges.resize(m_columns * m_rows);
        m_corners.resize(m_columns * m_rows);
    }

    std::size_t Column(double x) const { return Cell(x - m_minX, m_columns); }
    std::size_t Row(double y) const { return Cell(y - m_minY, m_rows); }
    std::size_t Columns() const { return m_columns; }
    double ColumnStart(std::size_t column) const { return m_minX + double(column) * m_size; }

    void AddCorner(const std::vector<Corner>& ring, std::size_t corner) {
        m_corners[Row(ring[corner].at.GetY()) * m_columns + Column(ring[corner].at.GetX())].push_back(corner);
    }
    void AddEdge(const std::vector<Corner>& ring, std::size_t from) {
        const CZKIMPosition& a = ring[from].at;
        const CZKIMPosition& b = ring[ring[from].next].at;
        ForCells(std::min(a.GetX(), b.GetX()), std::min(a.GetY(), b.GetY()), std::max(a.GetX(), b.GetX()),
                 std::max(a.GetY(), b.GetY()), [&](std::size_t cell) { m_edges[cell].push_back(from); });
    }
    const std::vector<std::size_t>& EdgesAt(std::size_t row, std::size_t column) const {
        return m_edges[row * m_columns + column];
    }
    template <typename Visit>
    void ForCornersIn(double minX, double minY, double maxX, double maxY, const Visit& visit) const {
        ForCells(minX, minY, maxX, maxY, [&](std::size_t cell) {
            for (std::size_t corner : m_corners[cell]) visit(corner);
        });
    }

private:
    std::size_t Cell(double offset, std::size_t count) const {
        if (!(offset > 0)) return 0;
        return std::min(count - 1, std::size_t(offset / m_size));
    }
    template <typename Visit>
    void ForCells(double minX, double minY, double maxX, double maxY, const Visit& visit) const {
        for (std::size_t row = Row(minY); row <= Row(maxY); ++row)
            for (std::size_t column = Column(minX); column <= Column(maxX); ++column) visit(row * m_columns + column);
    }

    double m_minX, m_minY, m_size = 1;
    std::size_t m_columns = 1, m_rows = 1;
    std::vector<std::vector<std::size_t>> m_edges;
    std::vector<std::vector<std::size_t>> m_corners;
};

// Whether the segment from corner c towards p leaves c into the polygon's inside.
bool OpensInside(const std::vector<Corner>& ring, std::size_t c, const CZKIMPosition& p) {
    const CZKIMPosition& prev = ring[ring[c].prev].at;
    const CZKIMPosition& at = ring[c].at;
    const CZKIMPosition& next = ring[ring[c].next].at;
    const bool towardsNext = Cross(at, next, p) >= 0;
    const bool beforePrev = Cross(at, p, prev) >= 0;
    return Cross(prev, at, next) >= 0 ? towardsNext && beforePrev : towardsNext || beforePrev;
}

// The corner of the joined ring that hole corner m bridges to, or npos: the
// ray from m towards +x meets the nearest edge that the inside leaves by; its
// right end takes the bridge unless ring corners lie in the triangle of m,
// the meeting point and that end, where the one seen at the least angle from
// the ray does (Eberly's construction, as ear-clipping libraries make it).
std::size_t BridgeCorner(const std::vector<Corner>& ring, const CornerGrid& grid, const CZKIMPosition& m) {
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    const double mx = m.GetX(), my = m.GetY();
    double nearest = std::numeric_limits<double>::infinity();
    std::size_t end = none;
    const std::size_t row = grid.Row(my);
    for (std::size_t column = grid.Column(mx); column < grid.Columns(); ++column) {
        if (grid.ColumnStart(column) > nearest) break;
        for (std::size_t from : grid.EdgesAt(row, column)) {
            const CZKIMPosition& a = ring[from].at;
            const CZKIMPosition& b = ring[ring[from].next].at;
            if (!(a.GetY() <= my && my <= b.GetY() && a.GetY() < b.GetY())) continue;
            const double x = a.GetX() + (my - a.GetY()) * (b.GetX() - a.GetX()) / (b.GetY() - a.GetY());
            if (x < mx || x >= nearest) continue;
            nearest = x;
            end = a.GetX() > b.GetX() ? from : ring[from].next;
        }
    }
    if (end == none || nearest == mx) return end;
    const CZKIMPosition meeting(nearest, my, m.GetZ());
    const CZKIMPosition& p = ring[end].at;
    std::size_t best = end;
    double bestTangent = std::numeric_limits<double>::infinity();
    grid.ForCornersIn(mx, std::min(my, p.GetY()), p.GetX(), std::max(my, p.GetY()), [&](std::size_t c) {
        const CZKIMPosition& at = ring[c].at;
        if (at.GetX() <= mx || !InTriangle(m, meeting, p, at) || !OpensInside(ring, c, m)) return;
        const double tangent = std::fabs(my - at.GetY()) / (at.GetX() - mx);
        if (tangent < bestTangent || (tangent == bestTangent && at.GetX() < ring[best].at.GetX())) {
            best = c;
            bestTangent = tangent;
        }
    });
    return best;
}

}  // namespace

bool RingContains(const FootprintRing& ring, const CZKIMPosition& point) {
    bool inside = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const CZKIMPosition& a = ring[i];
        const CZKIMPosition& b = ring[j];
        if ((a.GetY() > point.GetY()) != (b.GetY() > point.GetY()) &&
            point.GetX() < (b.GetX() - a.GetX()) * (point.GetY() - a.GetY()) / (b.GetY() - a.GetY()) + a.GetX())
            inside = !inside;
    }
    return inside;
}

FootprintRing BridgeHoles(const FootprintRing& outline, const std::vector<FootprintRing>& holes) {
    const FootprintRing outer = OrientedRing(outline, true);
    if (outer.size() < 3) return outer;
    std::vector<FootprintRing> pending;
    for (const FootprintRing& hole : holes)
        if (hole.size() >= 3) pending.push_back(OrientedRing(hole, false));
    if (pending.empty()) return outer;

    // Each ring a cycle of corners; the outline's first, holes joined to it one by one.
    std::vector<Corner> ring;
    double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
    const auto addCycle = [&](const FootprintRing& points) {
        const std::size_t first = ring.size();
        for (std::size_t i = 0; i < points.size(); ++i) {
            ring.push_back({points[i], first + (i + points.size() - 1) % points.size(), first + (i + 1) % points.size()});
            minX = std::min(minX, points[i].GetX()), maxX = std::max(maxX, points[i].GetX());
            minY = std::min(minY, points[i].GetY()), maxY = std::max(maxY, points[i].GetY());
        }
        return first;
    };
    addCycle(outer);
    struct Hole {
        std::size_t first, size, rightmost;
    };
    std::vector<Hole> order;
    for (const FootprintRing& hole : pending) {
        const std::size_t first = addCycle(hole);
        std::size_t rightmost = first;
        for (std::size_t c = first; c < first + hole.size(); ++c)
            if (ring[c].at.GetX() > ring[rightmost].at.GetX()) rightmost = c;
        order.push_back({first, hole.size(), rightmost});
    }
    // Rightmost holes first: a ray towards +x from a hole's rightmost corner
    // then meets only the outline and the holes joined before it.
    std::stable_sort(order.begin(), order.end(), [&](const Hole& a, const Hole& b) {
        return ring[a.rightmost].at.GetX() > ring[b.rightmost].at.GetX();
    });
    CornerGrid grid(minX, minY, maxX, maxY, ring.size() + 2 * order.size());
    for (std::size_t c = 0; c < outer.size(); ++c) {
        grid.AddCorner(ring, c);
        grid.AddEdge(ring, c);
    }
    for (const Hole& hole : order) {
        const std::size_t m = hole.rightmost;
        const std::size_t p = BridgeCorner(ring, grid, ring[m].at);
        if (p == std::numeric_limits<std::size_t>::max()) continue;
        // p → m, round the hole back to a copy of m, to a copy of p, on to p's successor.
        const std::size_t mCopy = ring.size(), pCopy = ring.size() + 1;
        const std::size_t afterM = ring[m].next, beforeP = ring[p].prev;
        ring.push_back({ring[m].at, pCopy, afterM});
        ring.push_back({ring[p].at, beforeP, mCopy});
        ring[afterM].prev = mCopy;
        ring[beforeP].next = pCopy;
        ring[m].next = p;
        ring[p].prev = m;
        for (std::size_t c = hole.first; c < hole.first + hole.size; ++c) {
            grid.AddCorner(ring, c);
            grid.AddEdge(ring, c);
        }
        for (std::size_t c : {mCopy, pCopy}) {
            grid.AddCorner(ring, c);
            grid.AddEdge(ring, c);
        }
    }
    FootprintRing joined;
    std::size_t c = 0;
    do {
        joined.push_back(ring[c].at);
        c = ring[c].next;
    } while (c != 0);
    return joined;
}

bool ExtrudeFootprint(const FootprintRing& ring, double height, ZKSmartZkg::SZKLGZkgCompGeo& entry) {
    ZKIM::GeometryModelResource::SGeoMeshShellData data;
    const auto transf = ZKIM::GeometryPrimitiveResource::translate_transf(CZKIMVector(0, 0, height));
    if (!ZKIM::ALGORITHM::CZKIMMeshShellAlgorithm::ExMeshShell(transf, ring, data)) return false;
    entry.kind = 1;
    entry.index.block = -1;
    entry.geo.meshes = std::move(data.meshes);
    entry.geo.shells = std::move(data.shells);
    return true;
}

}  // namespace Terrix
