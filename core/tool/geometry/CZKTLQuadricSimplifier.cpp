/*
 * Reduces a triangle mesh by merging the two ends of an edge into one vertex, cheapest edges
 * first. Vertices and triangles are added first. A run then computes plane quadrics and edge
 * errors, lists the triangles around each vertex in refs_, and scans the triangles in passes,
 * collapsing edges whose error is below a threshold. Collapses only flag triangles as deleted and
 * append to refs_; periodic rebuilds remove the flagged ones, and a final compaction renumbers the
 * vertices. Texture coordinates, materials and batch ids are keyed by triangle id, so they survive
 * every move of the triangles.
 */
#include "core/tool/geometry/CZKTLQuadricSimplifier.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace ZKSmartTool {

namespace {

using SVec3 = CZKTLQuadricSimplifier::SVec3;
using SQuadric = CZKTLQuadricSimplifier::SQuadric;

constexpr int kMaxPasses = 100;
constexpr int kLosslessPasses = 9999;
constexpr int kPassesPerUpdate = 5;
constexpr double kAggressivenessLimit = 10.0;
constexpr double kSmallBorderArea = 0.001;
constexpr double kMaxAreaGrowth = 2.0;
constexpr double kCollinearCosine = 0.999999999;
// A cosine of 0.2 is about 78 degrees, the furthest a triangle's normal may turn from its stored
// one.
constexpr double kMinNormalCosine = 0.2;
constexpr double kMinBarycentricDenominator = 1e-14;
constexpr int kNextCorner[3] = {1, 2, 0};

inline SVec3 operator+(const SVec3& a, const SVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline SVec3 operator-(const SVec3& a, const SVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline SVec3 operator*(const SVec3& a, double f) { return {a.x * f, a.y * f, a.z * f}; }
inline double dot(const SVec3& a, const SVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline SVec3 cross(const SVec3& a, const SVec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const SVec3& a) { return std::sqrt(dot(a, a)); }
// A zero vector comes back unchanged instead of dividing by zero; IsFlipped relies on this.
inline SVec3 normalised(const SVec3& a)
{
    const double l = length(a);
    return l > 0.0 ? a * (1.0 / l) : a;
}

inline double halfCrossLength(const SVec3& p0, const SVec3& p1, const SVec3& p2)
{
    return 0.5 * length(cross(p1 - p0, p2 - p0));
}

inline void addTo(SQuadric& target, const SQuadric& other)
{
    for (int i = 0; i < 10; ++i)
        target.m[i] += other.m[i];
}

// With a unit normal (a, b, c) and w = 1, the error at a point is its squared distance to the
// plane.
inline SQuadric planeQuadric(double a, double b, double c, double d, double w)
{
    return {{a * a * w, a * b * w, a * c * w, a * d * w, b * b * w, b * c * w, b * d * w, c * c * w, c * d * w,
             d * d * w}};
}

// Evaluates p^T Q p; the off-diagonal entries are stored once, hence the factors of 2. For the
// plane z = 2, m[7] = 1, m[8] = -2 and m[9] = 4, so a point at z = 5 gives 25 - 20 + 4 = 9, the
// square of its distance 3.
inline double quadricError(const SQuadric& q, const SVec3& p)
{
    const double* m = q.m;
    const double x = p.x, y = p.y, z = p.z;
    return m[0] * x * x + 2 * m[1] * x * y + 2 * m[2] * x * z + 2 * m[3] * x + m[4] * y * y + 2 * m[5] * y * z +
           2 * m[6] * y + m[7] * z * z + 2 * m[8] * z + m[9];
}

// Appends the data of triangle `id`, `perTriangle` values of it; an array stays
// empty until some triangle has its data.
template <typename Value>
void appendData(std::vector<Value>& values, std::size_t id, bool present, const Value* given, std::size_t perTriangle,
                const Value& absent, std::size_t reservedTriangles)
{
    if (!present && values.empty())
        return;
    // The first triangle with data fills in the ones before it: for id 5 and three values per
    // triangle, 15 absent values go in first. From then on every added triangle appends, so the
    // array covers each id.
    if (values.empty()) {
        values.reserve(std::max(reservedTriangles, id + 1) * perTriangle);
        values.resize(id * perTriangle, absent);
    }
    for (std::size_t k = 0; k < perTriangle; ++k)
        values.push_back(present ? given[k] : absent);
}

// The nine numbers are positions in the ten stored values, so a 3 x 3 determinant can be taken
// from the symmetric matrix without unpacking it.
inline double det3(const double* m, int a11, int a12, int a13, int a21, int a22, int a23, int a31, int a32, int a33)
{
    return m[a11] * m[a22] * m[a33] + m[a13] * m[a21] * m[a32] + m[a12] * m[a23] * m[a31] -
           m[a13] * m[a22] * m[a31] - m[a11] * m[a23] * m[a32] - m[a12] * m[a21] * m[a33];
}

}  // namespace

std::int32_t CZKTLQuadricSimplifier::AddMaterial(const std::string& name)
{
    materialNames_.push_back(name);
    return static_cast<std::int32_t>(materialNames_.size() - 1);
}

// The number returned holds only until the next simplification, whose compaction drops unused
// vertices and renumbers the rest.
std::int32_t CZKTLQuadricSimplifier::AddVertex(const SVec3& p)
{
    SVertex vertex;
    vertex.p = p;
    vertices_.push_back(vertex);
    return static_cast<std::int32_t>(vertices_.size() - 1);
}

void CZKTLQuadricSimplifier::AddTriangle(std::int32_t v0, std::int32_t v1, std::int32_t v2, const STriangleData& data)
{
    STriangle triangle;
    triangle.v[0] = v0;
    triangle.v[1] = v1;
    triangle.v[2] = v2;
    triangle.id = nextId_++;
    triangles_.push_back(triangle);
    const auto id = static_cast<std::size_t>(triangle.id);
    const std::uint8_t marked = 1;
    appendData(withUvs_, id, data.withUvs, &marked, 1, std::uint8_t(0), reservedTriangles_);
    appendData(uvs_, id, data.withUvs, data.uvs, 3, STexCoord(), reservedTriangles_);
    // Material 0 and batch id -1 count as absent because the getters return these same values when
    // the array is empty.
    appendData(materials_, id, data.material != 0, &data.material, 1, 0, reservedTriangles_);
    appendData(batchIds_, id, data.batchId != -1, &data.batchId, 1, -1, reservedTriangles_);
}

void CZKTLQuadricSimplifier::AddTriangle(std::int32_t v0, std::int32_t v1, std::int32_t v2)
{
    AddTriangle(v0, v1, v2, STriangleData());
}

void CZKTLQuadricSimplifier::Reserve(std::size_t vertexCount, std::size_t triangleCount)
{
    vertices_.reserve(vertexCount);
    triangles_.reserve(triangleCount);
    reservedTriangles_ = triangleCount;
}

// Returns the cost of merging the two vertices and puts the merged position in `result`. Quadrics
// are summed, so the merged vertex answers for the planes of both ends.
double CZKTLQuadricSimplifier::EdgeError(int i1, int i2, SVec3& result) const
{
    SQuadric q = vertices_[i1].q;
    addTo(q, vertices_[i2].q);
    const double* m = q.m;
    const bool border = vertices_[i1].border || vertices_[i2].border;
    const double det = det3(m, 0, 1, 2, 1, 4, 5, 2, 5, 7);
    // The error is least where its gradient vanishes, a 3 x 3 linear system solved here by
    // Cramer's rule; the signs alternate because the right-hand column stays last in each
    // determinant. A plane z = 0 alone has only m[7] set, so det is 0 and no single best point
    // exists.
    if (det != 0.0 && !border) {
        result.x = -1.0 / det * det3(m, 1, 2, 3, 4, 5, 6, 5, 7, 8);
        result.y = 1.0 / det * det3(m, 0, 2, 3, 1, 5, 6, 2, 7, 8);
        result.z = -1.0 / det * det3(m, 0, 1, 3, 1, 4, 6, 2, 5, 8);
        return quadricError(q, result);
    }
    const SVec3& p1 = vertices_[i1].p;
    const SVec3& p2 = vertices_[i2].p;
    const SVec3 mid = (p1 + p2) * 0.5;
    const double e1 = quadricError(q, p1);
    const double e2 = quadricError(q, p2);
    const double e3 = quadricError(q, mid);
    const double error = std::min({e1, e2, e3});
    // On a tie the later test wins, so the midpoint is preferred: on a flat area where all three
    // errors are 0, ends (0,0,0) and (2,0,0) merge at (1,0,0).
    if (e1 == error)
        result = p1;
    if (e2 == error)
        result = p2;
    if (e3 == error)
        result = mid;
    return error;
}

void CZKTLQuadricSimplifier::updateErrors(STriangle& t) const
{
    SVec3 p;
    for (int j = 0; j < 3; ++j)
        t.err[j] = EdgeError(t.v[j], t.v[(j + 1) % 3], p);
    // This is an exact copy of one of the three errors, which lets collapsePass find the cheapest
    // edge with a plain equality test.
    t.err[3] = std::min({t.err[0], t.err[1], t.err[2]});
}

void CZKTLQuadricSimplifier::prepareQuadrics()
{
    auto area = [this](const STriangle& t) {
        return halfCrossLength(vertices_[t.v[0]].p, vertices_[t.v[1]].p, vertices_[t.v[2]].p);
    };
    // The negated test also removes triangles whose area is NaN. Each remaining triangle has a
    // positive area, so the division by a corner's total area below never divides by zero.
    triangles_.erase(std::remove_if(triangles_.begin(), triangles_.end(),
                                    [&](const STriangle& t) { return !(area(t) > 0.0); }),
                     triangles_.end());
    for (SVertex& v : vertices_)
        v.q = SQuadric();
    CZKTLQuadricSimplifier::Array<double> areas(vertices_.size(), 0.0);
    for (const STriangle& t : triangles_) {
        const double a = area(t);
        for (int k = 0; k < 3; ++k)
            areas[t.v[k]] += a;
    }
    for (STriangle& t : triangles_) {
        const SVec3& p0 = vertices_[t.v[0]].p;
        const SVec3 c = cross(vertices_[t.v[1]].p - p0, vertices_[t.v[2]].p - p0);
        const double half = 0.5 * length(c);
        const SVec3 n = normalised(c);
        t.n[0] = static_cast<float>(n.x);
        t.n[1] = static_cast<float>(n.y);
        t.n[2] = static_cast<float>(n.z);
        const double d = -dot(n, p0);
        // The weights around a vertex add up to 1: triangles of area 1 and 3 count 0.25 and 0.75.
        // Errors therefore do not grow with the number of triangles at a vertex.
        for (int k = 0; k < 3; ++k)
            addTo(vertices_[t.v[k]].q, planeQuadric(n.x, n.y, n.z, d, half / areas[t.v[k]]));
    }
    // A separate loop, because an edge error needs the finished quadrics of both ends.
    for (STriangle& t : triangles_)
        updateErrors(t);
}

void CZKTLQuadricSimplifier::buildReferences()
{
    for (SVertex& v : vertices_) {
        v.tstart = 0;
        v.tcount = 0;
    }
    for (const STriangle& t : triangles_)
        for (int k = 0; k < 3; ++k)
            ++vertices_[t.v[k]].tcount;
    std::int32_t start = 0;
    // Turns counts into start positions, so counts 2, 3, 1 give starts 0, 2, 5. tcount goes back
    // to 0 to serve as the fill position below, and ends at its full value again.
    for (SVertex& v : vertices_) {
        v.tstart = start;
        start += v.tcount;
        v.tcount = 0;
    }
    // Collapses append the references of both ends until the next rebuild: room for
    // a dozen per collapse of half the triangles, reserved once (untouched room costs nothing).
    if (refs_.capacity() < 3 * triangles_.size())
        refs_.reserve(9 * triangles_.size());
    refs_.resize(3 * triangles_.size());
    for (std::size_t i = 0; i < triangles_.size(); ++i) {
        const STriangle& t = triangles_[i];
        for (int k = 0; k < 3; ++k) {
            SVertex& v = vertices_[t.v[k]];
            refs_[v.tstart + v.tcount] = {static_cast<std::int32_t>(i), k};
            ++v.tcount;
        }
    }
}

// A neighbour met in only one triangle around the vertex lies across an open edge. In a closed fan
// each neighbour is met twice; a fan of two triangles gives counts 1, 2, 1, so its centre is a
// border vertex. Needs fresh references.
void CZKTLQuadricSimplifier::markBorders()
{
    std::vector<std::int32_t> neighbours;
    std::vector<std::int32_t> counts;
    for (SVertex& v : vertices_) {
        v.border = 0;
        neighbours.clear();
        counts.clear();
        for (std::int32_t k = 0; k < v.tcount; ++k) {
            const SRef& r = refs_[v.tstart + k];
            const STriangle& t = triangles_[r.tid];
            for (int step = 1; step <= 2; ++step) {
                const std::int32_t id = t.v[(r.tvertex + step) % 3];
                const auto it = std::find(neighbours.begin(), neighbours.end(), id);
                if (it == neighbours.end()) {
                    neighbours.push_back(id);
                    counts.push_back(1);
                } else {
                    ++counts[it - neighbours.begin()];
                }
            }
        }
        if (std::find(counts.begin(), counts.end(), 1) != counts.end())
            v.border = 1;
    }
}

// The order matters: references hold positions in triangles_, so removals must come before
// buildReferences, and markBorders reads those references. Quadrics are computed only at iteration
// 0, since collapses afterwards carry them on by summing.
void CZKTLQuadricSimplifier::UpdateMesh(int iteration)
{
    if (iteration > 0)
        triangles_.erase(std::remove_if(triangles_.begin(), triangles_.end(),
                                        [](const STriangle& t) { return t.deleted != 0; }),
                         triangles_.end());
    if (iteration == 0)
        prepareQuadrics();
    buildReferences();
    if (iteration == 0)
        markBorders();
}

void CZKTLQuadricSimplifier::CompactMesh()
{
    for (SVertex& v : vertices_)
        v.tcount = 0;
    std::size_t kept = 0;
    for (const STriangle& t : triangles_) {
        if (t.deleted)
            continue;
        // Copying in place is possible because `kept` never runs ahead of the triangle being read.
        triangles_[kept++] = t;
        for (int k = 0; k < 3; ++k)
            vertices_[t.v[k]].tcount = 1;
    }
    triangles_.resize(kept);
    std::size_t next = 0;
    for (SVertex& v : vertices_) {
        if (!v.tcount)
            continue;
        v.tstart = static_cast<std::int32_t>(next);
        // Only the position moves; tstart must stay in its old slot because it maps old numbers to
        // new. If vertex 1 of 0 to 3 is unused, slots 2 and 3 hold 1 and 2, and copying whole
        // vertices would overwrite slot 2 before the triangles are renumbered.
        vertices_[next++].p = v.p;
    }
    for (STriangle& t : triangles_)
        for (int k = 0; k < 3; ++k)
            t.v[k] = vertices_[t.v[k]].tstart;
    vertices_.resize(next);
}

// Tells whether moving `a` to `p` would spoil a surrounding triangle that survives the collapse,
// and marks in `deleted` those that vanish. When it returns true the marks may be incomplete, and
// the caller must not use them.
bool CZKTLQuadricSimplifier::IsFlipped(const SVec3& p, int i1, const SVertex& a,
                                       std::vector<std::int32_t>& deleted) const
{
    // `deleted` comes in cleared; the triangles and corners behind the
    // references lie scattered, so the next triangle is fetched ahead.
    const SRef* refs = refs_.data() + a.tstart;
    const STriangle* triangles = triangles_.data();
    const SVertex* vertices = vertices_.data();
    for (std::int32_t k = 0; k < a.tcount; ++k) {
        if (k + 1 < a.tcount)
            __builtin_prefetch(triangles + refs[k + 1].tid);
        const SRef& r = refs[k];
        const STriangle& t = triangles[r.tid];
        if (t.deleted)
            continue;
        const std::int32_t id1 = t.v[kNextCorner[r.tvertex]];
        const std::int32_t id2 = t.v[kNextCorner[kNextCorner[r.tvertex]]];
        // This triangle contains both ends of the edge, so it shrinks to a line and needs no shape
        // test.
        if (id1 == i1 || id2 == i1) {
            deleted[k] = 1;
            continue;
        }
        const SVec3& p1 = vertices[id1].p;
        const SVec3& p2 = vertices[id2].p;
        const double oldArea = halfCrossLength(a.p, p2, p1);
        const double newArea = halfCrossLength(p, p2, p1);
        if (newArea > kMaxAreaGrowth * oldArea)
            return true;
        const SVec3 d1 = normalised(p1 - p);
        const SVec3 d2 = normalised(p2 - p);
        if (std::fabs(dot(d1, d2)) > kCollinearCosine)
            return true;
        const SVec3 n = normalised(cross(d1, d2));
        // The stored normal dates from the preparation, so small turns over many collapses cannot
        // add up unnoticed. If `p` coincides with a corner, its direction and thus `n` are zero,
        // the dot product is 0 and the collapse is refused.
        if (dot(n, SVec3{t.n[0], t.n[1], t.n[2]}) < kMinNormalCosine)
            return true;
    }
    return false;
}

void CZKTLQuadricSimplifier::UpdateUvs(const SVertex& v, const SVec3& p, const std::vector<std::int32_t>& deleted)
{
    for (std::int32_t k = 0; k < v.tcount; ++k) {
        const SRef& r = refs_[v.tstart + k];
        STriangle& t = triangles_[r.tid];
        if (t.deleted || deleted[k])
            continue;
        const SVec3& a = vertices_[t.v[0]].p;
        const SVec3 e0 = vertices_[t.v[1]].p - a;
        const SVec3 e1 = vertices_[t.v[2]].p - a;
        const SVec3 e2 = p - a;
        const double d00 = dot(e0, e0), d01 = dot(e0, e1), d11 = dot(e1, e1);
        const double d20 = dot(e2, e0), d21 = dot(e2, e1);
        const double denom = d00 * d11 - d01 * d01;
        // A near-degenerate triangle keeps the corner's texture coordinate.
        if (std::fabs(denom) < kMinBarycentricDenominator)
            continue;
        // Barycentric weights of `p`, projected onto the triangle's plane. Halfway between corners
        // 0 and 1 they come out as alpha 0.5, beta 0.5, gamma 0, and the new coordinate is the
        // mean of those two corners'.
        const double beta = (d11 * d20 - d01 * d21) / denom;
        const double gamma = (d00 * d21 - d01 * d20) / denom;
        const double alpha = 1.0 - beta - gamma;
        STexCoord* uvs = &uvs_[3 * static_cast<std::size_t>(t.id)];
        uvs[r.tvertex] = {uvs[0].u * alpha + uvs[1].u * beta + uvs[2].u * gamma,
                          uvs[0].v * alpha + uvs[1].v * beta + uvs[2].v * gamma};
    }
}

void CZKTLQuadricSimplifier::UpdateTriangles(int i0, const SVertex& v, const std::vector<std::int32_t>& deleted,
                                             int& deletedCount)
{
    for (std::int32_t k = 0; k < v.tcount; ++k) {
        // Read by index each time, because the push_back below may move the storage of refs_.
        const SRef r = refs_[v.tstart + k];
        STriangle& t = triangles_[r.tid];
        if (t.deleted)
            continue;
        // The corners are stamped before any is replaced, so refusals at all neighbours of the
        // moved vertex lapse.
        for (const std::int32_t corner : t.v)
            stamp(corner);
        if (deleted[k]) {
            t.deleted = 1;
            ++deletedCount;
            continue;
        }
        t.v[r.tvertex] = i0;
        t.dirty = 1;
        updateErrors(t);
        refs_.push_back(r);
    }
}

// Merges i1 into i0, or returns false with the mesh unchanged. UpdateUvs must run before a.p is
// set, since it measures `p` against the old corners.
bool CZKTLQuadricSimplifier::collapseEdge(int i0, int i1, bool withUvs, int& deletedCount)
{
    SVec3 p;
    EdgeError(i0, i1, p);
    SVertex& a = vertices_[i0];
    SVertex& b = vertices_[i1];
    deletedA_.assign(a.tcount, 0);
    deletedB_.assign(b.tcount, 0);
    if (IsFlipped(p, i1, a, deletedA_) || IsFlipped(p, i0, b, deletedB_))
        return false;
    if (withUvs) {
        UpdateUvs(a, p, deletedA_);
        UpdateUvs(b, p, deletedB_);
    }
    stamp(i0);
    stamp(i1);
    a.p = p;
    addTo(a.q, b.q);
    const std::size_t start = refs_.size();
    UpdateTriangles(i0, a, deletedA_, deletedCount);
    // Triangles shared by both ends were flagged in the first call, so this one skips them and
    // counts none twice.
    UpdateTriangles(i0, b, deletedB_, deletedCount);
    const std::int32_t added = static_cast<std::int32_t>(refs_.size() - start);
    // The surviving references reuse a's old range if they fit, otherwise `a` points to the
    // appended ones. With 6 triangles at each end and 2 shared, 4 + 4 = 8 remain, more than 6, so
    // tstart moves to the tail.
    if (added <= a.tcount) {
        std::copy(refs_.begin() + start, refs_.end(), refs_.begin() + a.tstart);
    } else {
        a.tstart = static_cast<std::int32_t>(start);
    }
    a.tcount = added;
    return true;
}

bool CZKTLQuadricSimplifier::collapsePass(double threshold, bool lossless, int startCount, int targetCount,
                                          int& deletedCount)
{
    for (std::size_t i = 0; i < triangles_.size(); ++i) {
        STriangle& t = triangles_[i];
        // Triangles already altered in this pass wait for the next one, when the caller clears
        // `dirty`.
        if (t.err[3] > threshold || t.deleted || t.dirty)
            continue;
        for (int j = 0; j < 3; ++j) {
            if (t.err[j] != t.err[3])
                continue;
            const int i0 = t.v[j];
            const int i1 = t.v[(j + 1) % 3];
            if (vertices_[i0].border || vertices_[i1].border) {
                if (lossless)
                    continue;
                if (halfCrossLength(vertices_[t.v[0]].p, vertices_[t.v[1]].p, vertices_[t.v[2]].p) > kSmallBorderArea)
                    continue;
            }
            if (wasRefused(t, j))
                continue;
            // Success always deletes `t` itself, as it contains both ends, so its other edges must
            // not be tried.
            if (collapseEdge(i0, i1, HasUvs(t), deletedCount))
                break;
            rememberRefusal(t, j);
        }
        // An edge shared by two triangles removes both, so the count can pass the target: from 101
        // with a target of 100 it goes to 99.
        if (!lossless && startCount - deletedCount <= targetCount)
            return true;
    }
    return false;
}

void CZKTLQuadricSimplifier::resetRefusals()
{
    refusals_.assign(static_cast<std::size_t>(nextId_), SRefusal());
    vertexStamps_.assign(vertices_.size(), 0);
    clock_ = 0;
}

bool CZKTLQuadricSimplifier::wasRefused(const STriangle& t, int corner) const
{
    const SRefusal& refusal = refusals_[t.id];
    // A change after the refusal gets a higher clock value: refused at 7, the next stamp is 8 and
    // the edge is tried again. The threshold plays no part, as refusals come only from the shape
    // tests.
    return (refusal.mask >> corner & 1) && vertexStamps_[t.v[corner]] <= refusal.at &&
           vertexStamps_[t.v[kNextCorner[corner]]] <= refusal.at;
}

void CZKTLQuadricSimplifier::rememberRefusal(const STriangle& t, int corner)
{
    SRefusal& refusal = refusals_[t.id];
    std::uint8_t mask = 0;
    // The three corners share one time. Refusals that still hold move on to the new time, while
    // lapsed ones must be dropped or the later time would revive them. wasRefused reads the old
    // time, so `at` is written only after this loop.
    for (int k = 0; k < 3; ++k)
        if (k != corner && wasRefused(t, k))
            mask |= std::uint8_t(1) << k;
    refusal.at = clock_;
    refusal.mask = mask | std::uint8_t(1) << corner;
}

void CZKTLQuadricSimplifier::Simplify(int targetCount, double aggressiveness)
{
    resetRefusals();
    for (STriangle& t : triangles_)
        t.deleted = 0;
    int deletedCount = 0;
    const int startCount = static_cast<int>(triangles_.size());
    for (int iteration = 0; iteration < kMaxPasses; ++iteration) {
        if (startCount - deletedCount <= targetCount)
            break;
        if (iteration % kPassesPerUpdate == 0)
            UpdateMesh(iteration);
        for (STriangle& t : triangles_)
            t.dirty = 0;
        const double threshold =
            aggressiveness > kAggressivenessLimit ? DBL_EPSILON : 1e-9 * std::pow(iteration + 3.0, aggressiveness);
        if (collapsePass(threshold, false, startCount, targetCount, deletedCount))
            break;
    }
    CompactMesh();
}

void CZKTLQuadricSimplifier::SimplifyLossless()
{
    resetRefusals();
    for (STriangle& t : triangles_)
        t.deleted = 0;
    int deletedCount = 0;
    for (int iteration = 0; iteration < kLosslessPasses; ++iteration) {
        UpdateMesh(iteration);
        for (STriangle& t : triangles_)
            t.dirty = 0;
        collapsePass(DBL_EPSILON, true, 0, 0, deletedCount);
        // A pass without a collapse changes nothing, so another would find the same result.
        if (deletedCount == 0)
            break;
        deletedCount = 0;
    }
    CompactMesh();
}

}  // namespace ZKSmartTool
