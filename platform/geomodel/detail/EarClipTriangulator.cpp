/*
 * Cuts a polygon in space into triangles by ear clipping and appends their point indices, three
 * per triangle, to the caller's list. triangulatePolygon finds the normal, projects the points
 * onto a plane where they run counter-clockwise and hands them to a Triangulator, which links them
 * into a ring of nodes. Its main loop clips one ear after another; when a whole round finds none,
 * later passes clean, untangle and finally split the ring, and both halves start again at the
 * first pass. Large polygons also get a z-order list that narrows the ear test.
 */
#include "platform/geomodel/detail/EarClipTriangulator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>

namespace ZKIM {
namespace ALGORITHM {
namespace detail {

using GeometryPrimitiveResource::CZKIMPosition;
using GeometryPrimitiveResource::CZKIMVector;

namespace {

// Polygons with more vertices than this use the z-order index.
constexpr int hashThreshold = 80;

// A polygon vertex in two linked lists: prev and next form the circular ring, while prevZ and
// nextZ form an open list sorted by z that indexCurve fills. The index is the one handed back in
// the triangles.
struct Node
{
    int index;
    double x;
    double y;
    Node* prev = nullptr;
    Node* next = nullptr;
    std::uint32_t z = 0;
    Node* prevZ = nullptr;
    Node* nextZ = nullptr;
};

// Twice the signed area of (p, q, r), negative when they turn counter-clockwise.
double area(const Node* p, const Node* q, const Node* r)
{
    // For (0,0), (1,0), (1,1) this is 0 * 0 - 1 * 1 = -1. As the ring runs counter-clockwise, a
    // negative value marks a convex corner and a positive one a reflex corner.
    return (q->y - p->y) * (r->x - q->x) - (q->x - p->x) * (r->y - q->y);
}

bool equals(const Node* a, const Node* b)
{
    return a->x == b->x && a->y == b->y;
}

bool pointInTriangle(const Node* a, const Node* b, const Node* c, const Node* p)
{
    // Expects a, b, c counter-clockwise. The comparisons include equality, so a point on an edge
    // or corner counts as inside.
    return (c->x - p->x) * (a->y - p->y) >= (a->x - p->x) * (c->y - p->y) &&
           (a->x - p->x) * (b->y - p->y) >= (b->x - p->x) * (a->y - p->y) &&
           (b->x - p->x) * (c->y - p->y) >= (c->x - p->x) * (b->y - p->y);
}

int sign(double value)
{
    return (value > 0.0) - (value < 0.0);
}

// q lies within the box of the collinear segment p-r.
bool onSegment(const Node* p, const Node* q, const Node* r)
{
    return q->x <= std::max(p->x, r->x) && q->x >= std::min(p->x, r->x) && q->y <= std::max(p->y, r->y) &&
           q->y >= std::min(p->y, r->y);
}

bool intersects(const Node* p1, const Node* q1, const Node* p2, const Node* q2)
{
    const int o1 = sign(area(p1, q1, p2));
    const int o2 = sign(area(p1, q1, q2));
    const int o3 = sign(area(p2, q2, p1));
    const int o4 = sign(area(p2, q2, q1));
    // The ends of each segment lie on different sides of the other. A zero differs from either
    // sign, so touching can count as well; the tests below cover collinear cases.
    if (o1 != o2 && o3 != o4)
        return true;
    return (o1 == 0 && onSegment(p1, p2, q1)) || (o2 == 0 && onSegment(p1, q2, q1)) ||
           (o3 == 0 && onSegment(p2, p1, q2)) || (o4 == 0 && onSegment(p2, q1, q2));
}

bool locallyInside(const Node* a, const Node* b)
{
    // At a convex corner b must lie between both edges of a; at a reflex corner it is enough to be
    // on the inner side of one of them. Only the surroundings of a are looked at.
    return area(a->prev, a, a->next) < 0 ? area(a, b, a->next) >= 0 && area(a, a->prev, b) >= 0
                                         : area(a, b, a->prev) < 0 || area(a, a->next, b) < 0;
}

bool intersectsPolygon(const Node* a, const Node* b)
{
    const Node* p = a;
    do {
        // Edges that end at a or b touch the diagonal there anyway and are skipped. Comparing
        // indices instead of nodes also covers a point that the polygon lists twice.
        if (p->index != a->index && p->next->index != a->index && p->index != b->index &&
            p->next->index != b->index && intersects(p, p->next, a, b))
            return true;
        p = p->next;
    } while (p != a);
    return false;
}

bool middleInside(const Node* a, const Node* b)
{
    const Node* p = a;
    bool inside = false;
    const double px = (a->x + b->x) / 2.0;
    const double py = (a->y + b->y) / 2.0;
    do {
        // Even-odd count of the edges crossed by a ray from the midpoint towards larger x. The
        // strict comparison on both ends counts a vertex lying on the ray once, not twice, where
        // the outline passes through it.
        if (((p->y > py) != (p->next->y > py)) && p->next->y != p->y &&
            (px < (p->next->x - p->x) * (py - p->y) / (p->next->y - p->y) + p->x))
            inside = !inside;
        p = p->next;
    } while (p != a);
    return inside;
}

bool isValidDiagonal(const Node* a, const Node* b)
{
    // An ordinary diagonal must cross no edge, leave both ends inwards, have its midpoint inside
    // and not lie flat against the neighbouring points. The last alternative allows a diagonal of
    // length zero between two coinciding reflex corners, where the outline touches itself.
    return a->next->index != b->index && a->prev->index != b->index && !intersectsPolygon(a, b) &&
           ((locallyInside(a, b) && locallyInside(b, a) && middleInside(a, b) &&
             (area(a->prev, a, b->prev) != 0.0 || area(a, b->prev, b) != 0.0)) ||
            (equals(a, b) && area(a->prev, a, a->next) > 0 && area(b->prev, b, b->next) > 0));
}

void removeNode(Node* p)
{
    // The removed node keeps its own links. Callers still read p->prev and p->next afterwards to
    // find their way back into the ring.
    p->next->prev = p->prev;
    p->prev->next = p->next;
    if (p->prevZ)
        p->prevZ->nextZ = p->nextZ;
    if (p->nextZ)
        p->nextZ->prevZ = p->prevZ;
}

class Triangulator
{
public:
    explicit Triangulator(std::vector<int>& triangles) : m_triangles(triangles) {}

    void run(const std::vector<double>& xs, const std::vector<double>& ys, const std::vector<int>& indices)
    {
        Node* last = nullptr;
        for (std::size_t i = 0; i < indices.size(); ++i)
            last = insertNode(indices[i], xs[i], ys[i], last);
        // Equal neighbours mean one or two nodes, too few for a triangle.
        if (!last || last->next == last->prev)
            return;
        Node* ear = filterPoints(last, nullptr);
        if (!ear || ear->next == ear->prev)
            return;
        if (static_cast<int>(indices.size()) > hashThreshold) {
            const auto [minX, maxX] = std::minmax_element(xs.begin(), xs.end());
            const auto [minY, maxY] = std::minmax_element(ys.begin(), ys.end());
            m_minX = *minX;
            m_minY = *minY;
            const double size = std::max(*maxX - *minX, *maxY - *minY);
            // Scales the longer side of the box to 0..32767, the range zOrder can interleave. A
            // box without extent leaves the index off instead of dividing by zero.
            m_invSize = size != 0.0 ? 32767.0 / size : 0.0;
            m_hashed = m_invSize != 0.0;
        }
        earcutLinked(ear, 0);
    }

private:
    Node* insertNode(int index, double x, double y, Node* last)
    {
        m_nodes.push_back(Node{index, x, y});
        Node* p = &m_nodes.back();
        if (!last) {
            p->prev = p;
            p->next = p;
        } else {
            p->next = last->next;
            p->prev = last;
            last->next->prev = p;
            last->next = p;
        }
        return p;
    }

    // Drops repeated and collinear points.
    Node* filterPoints(Node* start, Node* end)
    {
        if (!end)
            end = start;
        Node* p = start;
        bool again = false;
        do {
            again = false;
            if (equals(p, p->next) || area(p->prev, p, p->next) == 0.0) {
                removeNode(p);
                // Steps back, because the removal may have made the previous node collinear or
                // repeated. Moving end as well keeps it on a node that is still in the ring.
                p = end = p->prev;
                if (p == p->next)
                    break;
                again = true;
            } else {
                p = p->next;
            }
        } while (again || p != end);
        return end;
    }

    void emit(const Node* a, const Node* b, const Node* c)
    {
        m_triangles.push_back(a->index);
        m_triangles.push_back(b->index);
        m_triangles.push_back(c->index);
    }

    void earcutLinked(Node* ear, int pass)
    {
        if (!ear)
            return;
        // Sorted only in pass 0; removeNode keeps the z list correct for the later passes over the
        // same ring.
        if (pass == 0 && m_hashed)
            indexCurve(ear);
        Node* stop = ear;
        // Ends when two nodes are left. A ring of n nodes clipped only here gives n - 2 triangles.
        while (ear->prev != ear->next) {
            Node* prev = ear->prev;
            Node* next = ear->next;
            if (m_hashed ? isEarHashed(ear) : isEar(ear)) {
                emit(prev, ear, next);
                removeNode(ear);
                // Skipping the next vertex gives fewer slivers.
                ear = next->next;
                // The round without success is counted afresh from here, since removing an ear can
                // turn its neighbours into ears.
                stop = next->next;
                continue;
            }
            ear = next;
            if (ear == stop) {
                // No ear left: drop degenerate points, then untangle local
                // self-intersections, then split the polygon in two.
                if (pass == 0) {
                    earcutLinked(filterPoints(ear, nullptr), 1);
                } else if (pass == 1) {
                    ear = cureLocalIntersections(filterPoints(ear, nullptr));
                    earcutLinked(ear, 2);
                } else {
                    splitEarcut(ear);
                }
                break;
            }
        }
    }

    bool isEar(const Node* ear) const
    {
        const Node* a = ear->prev;
        const Node* b = ear;
        const Node* c = ear->next;
        // A reflex or flat corner is no ear.
        if (area(a, b, c) >= 0)
            return false;
        const double x0 = std::min({a->x, b->x, c->x});
        const double y0 = std::min({a->y, b->y, c->y});
        const double x1 = std::max({a->x, b->x, c->x});
        const double y1 = std::max({a->y, b->y, c->y});
        for (const Node* p = c->next; p != a; p = p->next) {
            // The box test is a cheap filter before the exact one. Convex vertices are passed
            // over, because a triangle that holds part of the outline also holds a reflex or flat
            // vertex of it.
            if (p->x >= x0 && p->x <= x1 && p->y >= y0 && p->y <= y1 && pointInTriangle(a, b, c, p) &&
                area(p->prev, p, p->next) >= 0)
                return false;
        }
        return true;
    }

    bool blocksEar(const Node* p, const Node* a, const Node* b, const Node* c, double x0, double y0, double x1,
                   double y1) const
    {
        // The ear itself needs no exclusion, as the walks start at its z neighbours. The box test
        // is still needed: a z value in range does not prove that the point lies in the box.
        return p != a && p != c && p->x >= x0 && p->x <= x1 && p->y >= y0 && p->y <= y1 &&
               pointInTriangle(a, b, c, p) && area(p->prev, p, p->next) >= 0;
    }

    bool isEarHashed(const Node* ear) const
    {
        const Node* a = ear->prev;
        const Node* b = ear;
        const Node* c = ear->next;
        if (area(a, b, c) >= 0)
            return false;
        const double x0 = std::min({a->x, b->x, c->x});
        const double y0 = std::min({a->y, b->y, c->y});
        const double x1 = std::max({a->x, b->x, c->x});
        const double y1 = std::max({a->y, b->y, c->y});
        // z-order grows with x and with y, so every point in the box has a value between those of
        // its lower and upper corners.
        const std::uint32_t minZ = zOrder(x0, y0);
        const std::uint32_t maxZ = zOrder(x1, y1);
        const Node* p = ear->prevZ;
        const Node* n = ear->nextZ;
        // Walks outwards from the ear in both directions at once, to meet a nearby blocker early;
        // the two loops after it finish whichever side remains.
        while (p && p->z >= minZ && n && n->z <= maxZ) {
            if (blocksEar(p, a, b, c, x0, y0, x1, y1) || blocksEar(n, a, b, c, x0, y0, x1, y1))
                return false;
            p = p->prevZ;
            n = n->nextZ;
        }
        for (; p && p->z >= minZ; p = p->prevZ)
            if (blocksEar(p, a, b, c, x0, y0, x1, y1))
                return false;
        for (; n && n->z <= maxZ; n = n->nextZ)
            if (blocksEar(n, a, b, c, x0, y0, x1, y1))
                return false;
        return true;
    }

    Node* cureLocalIntersections(Node* start)
    {
        Node* p = start;
        do {
            Node* a = p->prev;
            Node* b = p->next->next;
            // Edge a-p crosses the edge from p->next to b. Triangle (a, p, b) replaces the
            // crossing, and both middle nodes leave the ring.
            if (!equals(a, b) && intersects(a, p, p->next, b) && locallyInside(a, b) && locallyInside(b, a)) {
                emit(a, p, b);
                removeNode(p);
                removeNode(p->next);
                // Restarting at b makes the loop go a full round again after each repair.
                p = start = b;
            }
            p = p->next;
        } while (p != start);
        return filterPoints(p, nullptr);
    }

    void splitEarcut(Node* start)
    {
        Node* a = start;
        do {
            // The neighbours of a are left out, since an edge is no diagonal. If no pair is valid,
            // the remaining ring yields no further triangles.
            for (Node* b = a->next->next; b != a->prev; b = b->next) {
                if (a->index != b->index && isValidDiagonal(a, b)) {
                    Node* c = splitPolygon(a, b);
                    a = filterPoints(a, a->next);
                    c = filterPoints(c, c->next);
                    // Pass 0 is needed for both halves: the copied nodes have no z links until
                    // indexCurve runs.
                    earcutLinked(a, 0);
                    earcutLinked(c, 0);
                    return;
                }
            }
            a = a->next;
        } while (a != start);
    }

    // Joins a and b by a diagonal; returns a node of the second ring.
    Node* splitPolygon(Node* a, Node* b)
    {
        m_nodes.push_back(Node{a->index, a->x, a->y});
        Node* a2 = &m_nodes.back();
        m_nodes.push_back(Node{b->index, b->x, b->y});
        Node* b2 = &m_nodes.back();
        // Both neighbours must be read before the links change. Splitting ring 0..5 at a = 0 and b
        // = 3 leaves 0, 3, 4, 5 in the first ring and 0, 1, 2, 3, with copies of 0 and 3, in the
        // second.
        Node* an = a->next;
        Node* bp = b->prev;
        a->next = b;
        b->prev = a;
        a2->next = an;
        an->prev = a2;
        b2->next = a2;
        a2->prev = b2;
        bp->next = b2;
        b2->prev = bp;
        return b2;
    }

    // z-order of a point: the bits of its 15-bit grid coordinates interleaved.
    std::uint32_t zOrder(double px, double py) const
    {
        auto spread = [](std::uint32_t v) {
            v = (v | (v << 8)) & 0x00FF00FF;
            v = (v | (v << 4)) & 0x0F0F0F0F;
            v = (v | (v << 2)) & 0x33333333;
            v = (v | (v << 1)) & 0x55555555;
            return v;
        };
        const auto x = static_cast<std::uint32_t>((px - m_minX) * m_invSize);
        const auto y = static_cast<std::uint32_t>((py - m_minY) * m_invSize);
        // x takes the even bits and y the odd ones: x = 3 and y = 1 give 5 | 2 = 7.
        return spread(x) | (spread(y) << 1);
    }

    void indexCurve(Node* start)
    {
        std::vector<Node*> ring;
        Node* p = start;
        do {
            p->z = zOrder(p->x, p->y);
            ring.push_back(p);
            p = p->next;
        } while (p != start);
        std::stable_sort(ring.begin(), ring.end(), [](const Node* a, const Node* b) { return a->z < b->z; });
        for (std::size_t i = 0; i < ring.size(); ++i) {
            ring[i]->prevZ = i > 0 ? ring[i - 1] : nullptr;
            ring[i]->nextZ = i + 1 < ring.size() ? ring[i + 1] : nullptr;
        }
    }

    std::vector<int>& m_triangles;
    // A deque, because appending must not move the nodes that others point to. Clipped nodes stay
    // here until the Triangulator is destroyed.
    std::deque<Node> m_nodes;
    bool m_hashed = false;
    double m_minX = 0.0;
    double m_minY = 0.0;
    double m_invSize = 0.0;
};

// Newell's normal: its length is twice the polygon's area, its direction the
// side from which the polygon runs counter-clockwise.
CZKIMVector newellNormal(const std::vector<CZKIMPosition>& points, const int* polygon, int count)
{
    double nx = 0.0;
    double ny = 0.0;
    double nz = 0.0;
    const CZKIMPosition& origin = points[polygon[0]];
    for (int i = 0; i < count; ++i) {
        // Working relative to the first point keeps precision for polygons far from the origin. A
        // counter-clockwise unit square in the xy plane gives (0, 0, 2).
        const CZKIMVector a = points[polygon[i]] - origin;
        const CZKIMVector b = points[polygon[(i + 1) % count]] - origin;
        nx += (a.GetY() - b.GetY()) * (a.GetZ() + b.GetZ());
        ny += (a.GetZ() - b.GetZ()) * (a.GetX() + b.GetX());
        nz += (a.GetX() - b.GetX()) * (a.GetY() + b.GetY());
    }
    return CZKIMVector(nx, ny, nz);
}

}  // namespace

void triangulatePolygon(const std::vector<CZKIMPosition>& points, const int* polygon, int count,
                        std::vector<int>& triangles)
{
    if (count < 3)
        return;
    const CZKIMVector normal = newellNormal(points, polygon, count).normalise();
    // Without an area there is no plane to project onto, and nothing is appended.
    if (normal == CZKIMVector())
        return;
    // (u, v, normal) is right-handed, so the polygon runs counter-clockwise in (u, v).
    const CZKIMVector reference = std::fabs(normal.GetX()) < 0.9 ? CZKIMVector::XAxis : CZKIMVector::YAxis;
    // The reference is chosen to be clearly off the normal, so this product cannot vanish. For
    // normal Z it is X, giving v = Y and u = Y * Z = X.
    const CZKIMVector v = (normal * reference).normalise();
    const CZKIMVector u = v * normal;
    const CZKIMPosition& origin = points[polygon[0]];
    std::vector<double> xs(count);
    std::vector<double> ys(count);
    // xs and ys go by position in the polygon, while these values refer to points and end up in
    // the triangles.
    std::vector<int> indices(polygon, polygon + count);
    for (int i = 0; i < count; ++i) {
        const CZKIMVector d = points[polygon[i]] - origin;
        xs[i] = d % u;
        ys[i] = d % v;
    }
    Triangulator(triangles).run(xs, ys, indices);
}

}  // namespace detail
}  // namespace ALGORITHM
}  // namespace ZKIM
