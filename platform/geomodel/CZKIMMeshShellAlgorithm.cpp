/*
 * Turns rings, swept sections and point grids into meshes and shells, and cleans or triangulates
 * the results. Faces travel as one flat integer list, a corner count followed by that many point
 * indices, so a reader has to step over whole faces. ExMeshShell and ExSectAlongCurve append side
 * meshes and cap shells to the caller's data, MeshToShell turns such a mesh into quadrilateral
 * faces, and CvtShellToTrangleAry turns faces into index triples. ReOrientTrangleIndex works on
 * triples of that kind, and OptGeoShell rewrites a shell with merged points.
 */
#include "platform/geomodel/CZKIMMeshShellAlgorithm.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <utility>

#include "platform/geomodel/CZKIMCurveAlgorithm.h"
#include "platform/geomodel/CZKIMPlane.h"
#include "platform/geomodel/detail/EarClipTriangulator.h"

namespace ZKIM {
namespace ALGORITHM {

using GeometryPrimitiveResource::CZKIMPlane;
using GeometryPrimitiveResource::CZKIMVector;

namespace {

// True when every face's count and indices stay inside the list and the points.
bool isValidFaceList(const std::vector<int>& faces, std::size_t pointCount)
{
    std::size_t i = 0;
    while (i < faces.size()) {
        const int count = faces[i++];
        // i is already past the count, so this compares with what is left of the list. {4, 0, 1,
        // 2} fails, with 4 wanted and 3 left; a count of 0 passes.
        if (count < 0 || static_cast<std::size_t>(count) > faces.size() - i)
            return false;
        for (int k = 0; k < count; ++k, ++i)
            if (faces[i] < 0 || static_cast<std::size_t>(faces[i]) >= pointCount)
                return false;
    }
    return true;
}

// Gives both directions of an edge the same key: (5, 2) and (2, 5) both put 2 in the high half and
// 5 in the low half. Ids must not be negative.
std::uint64_t edgeKey(int a, int b)
{
    const auto low = static_cast<std::uint32_t>(std::min(a, b));
    const auto high = static_cast<std::uint32_t>(std::max(a, b));
    return (static_cast<std::uint64_t>(low) << 32) | high;
}

// Drops a last point that repeats the first.
std::vector<CZKIMPosition> openRing(const std::vector<CZKIMPosition>& ring)
{
    std::vector<CZKIMPosition> open(ring);
    if (open.size() > 1 && open.front() == open.back())
        open.pop_back();
    return open;
}

// Sums the cross products of a fan from the first point, giving a normal as long as twice the
// area. A unit square gives length 2. On a concave ring the fan triangles that run backwards
// subtract, so the direction still holds; an empty or collinear ring gives zero.
CZKIMVector ringNormal(const std::vector<CZKIMPosition>& ring)
{
    CZKIMVector normal;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const CZKIMVector a = ring[i] - ring[0];
        const CZKIMVector b = ring[(i + 1) % ring.size()] - ring[0];
        normal += a * b;
    }
    return normal;
}

// Compares with the last point kept, not the last one read, so a run of tiny steps still yields a
// point once it has moved far enough. A closing point that repeats the first is kept, which
// ExSectAlongCurve needs to recognise a closed path.
std::vector<CZKIMPosition> withoutRepeats(const std::vector<CZKIMPosition>& points)
{
    std::vector<CZKIMPosition> result;
    for (const CZKIMPosition& p : points)
        if (result.empty() || result.back().DistToPt(p) > 1e-9)
            result.push_back(p);
    return result;
}

}  // namespace

bool CZKIMMeshShellAlgorithm::CvtShellToTrangleAry(const std::vector<CZKIMPosition>& points,
                                                   const std::vector<int>& faces, std::vector<int>& indices)
{
    // Checking the whole list up front keeps indices untouched on failure and lets the loop below
    // read without bounds checks.
    if (!isValidFaceList(faces, points.size()))
        return false;
    std::size_t i = 0;
    while (i < faces.size()) {
        const int count = faces[i++];
        // Points into faces, so indices must be a different vector: appending could move the
        // storage.
        const int* face = faces.data() + i;
        i += static_cast<std::size_t>(count);
        if (count == 3) {
            // The cross product is zero for repeated or collinear corners, and such a triangle is
            // dropped.
            const CZKIMVector normal = (points[face[1]] - points[face[0]]) * (points[face[2]] - points[face[0]]);
            if (normal.len() > 0.0)
                indices.insert(indices.end(), face, face + 3);
            continue;
        }
        detail::triangulatePolygon(points, face, count, indices);
    }
    return true;
}

bool CZKIMMeshShellAlgorithm::CvtShellToTrangleAry(const CZKIMShell& shell, std::vector<int>& indices)
{
    return CvtShellToTrangleAry(shell.GetPoints(), shell.GetFacesIndex(), indices);
}

bool CZKIMMeshShellAlgorithm::MeshToShell(const CZKIMMesh& mesh, CZKIMShell& shell)
{
    const auto& columns = mesh.GetColumns();
    if (columns.size() < 2)
        return false;
    // A point's index is column * n + row, which works only if all columns have the same size.
    const int n = static_cast<int>(columns[0].size());
    for (const auto& column : columns)
        if (static_cast<int>(column.size()) != n)
            return false;
    if (n < 2)
        return false;
    std::vector<CZKIMPosition> points;
    for (const auto& column : columns)
        points.insert(points.end(), column.begin(), column.end());
    // No wrap when the first column already ends on its starting point, since the last span then
    // closes the ring. With two points, a wrap would add the same quadrilateral again, running
    // backwards.
    const bool wrap = mesh.GetClosedFlag() && n > 2 && columns[0].front() != columns[0].back();
    const int spans = wrap ? n : n - 1;
    std::vector<int> faces;
    for (int j = 0; j + 1 < static_cast<int>(columns.size()); ++j) {
        for (int i = 0; i < spans; ++i) {
            // The modulo matters only for the wrapping span: with n = 4, i = 3 and j = 0 the face
            // is {4, 3, 0, 4, 7}.
            const int next = (i + 1) % n;
            faces.insert(faces.end(), {4, j * n + i, j * n + next, (j + 1) * n + next, (j + 1) * n + i});
        }
    }
    shell = CZKIMShell(points, faces);
    return true;
}

bool CZKIMMeshShellAlgorithm::ReOrientTrangleIndex(const std::vector<CZKIMPosition>& positions,
                                                   std::vector<int>& indices)
{
    if (indices.size() % 3 != 0)
        return false;
    for (int index : indices)
        if (index < 0 || static_cast<std::size_t>(index) >= positions.size())
            return false;

    // Vertices are matched by position, so split vertices still join.
    std::map<CZKIMPosition, int> idOfPosition;
    std::vector<int> vertexId(positions.size());
    // emplace keeps an existing entry, so a repeated position gets the id of its first occurrence,
    // while a new one gets the next free number.
    for (std::size_t i = 0; i < positions.size(); ++i)
        vertexId[i] = idOfPosition.emplace(positions[i], static_cast<int>(idOfPosition.size())).first->second;

    const std::size_t triangleCount = indices.size() / 3;
    auto corner = [&](std::size_t t, int k) { return vertexId[indices[t * 3 + k]]; };
    // (edge, corner position) for every edge of every triangle, sorted: the
    // triangles of an edge form one run, in triangle order; each corner
    // position knows the run of the edge that starts there.
    std::vector<std::pair<std::uint64_t, std::size_t>> edgeCorners;
    edgeCorners.reserve(indices.size());
    for (std::size_t t = 0; t < triangleCount; ++t)
        for (int k = 0; k < 3; ++k)
            if (corner(t, k) != corner(t, (k + 1) % 3))
                edgeCorners.emplace_back(edgeKey(corner(t, k), corner(t, (k + 1) % 3)), t * 3 + k);
    std::sort(edgeCorners.begin(), edgeCorners.end());
    std::vector<std::pair<std::size_t, std::size_t>> runOfCorner(indices.size());
    for (std::size_t first = 0; first < edgeCorners.size();) {
        std::size_t last = first + 1;
        while (last < edgeCorners.size() && edgeCorners[last].first == edgeCorners[first].first)
            ++last;
        for (std::size_t e = first; e < last; ++e)
            runOfCorner[edgeCorners[e].second] = {first, last};
        // Each run is handled once, and its corners all store the same half-open range into
        // edgeCorners.
        first = last;
    }

    std::vector<char> visited(triangleCount, 0);
    // Flips are only noted here and written to indices at the end, because corner and runOfCorner
    // depend on the stored corner order.
    std::vector<char> flipped(triangleCount, 0);
    // Runs from a to b in triangle t as it is currently oriented.
    auto runsForward = [&](std::size_t t, int a, int b) {
        for (int k = 0; k < 3; ++k) {
            const int from = corner(t, k);
            const int to = corner(t, (k + 1) % 3);
            if (from == a && to == b)
                return !flipped[t];
            if (from == b && to == a)
                return static_cast<bool>(flipped[t]);
        }
        return false;
    };

    for (std::size_t seed = 0; seed < triangleCount; ++seed) {
        if (visited[seed])
            continue;
        // part is both the queue and the list of members. It grows during the loop, so it is
        // walked by index and t is a copy.
        std::vector<std::size_t> part{seed};
        visited[seed] = 1;
        for (std::size_t next = 0; next < part.size(); ++next) {
            const std::size_t t = part[next];
            for (int k = 0; k < 3; ++k) {
                int a = corner(t, k);
                int b = corner(t, (k + 1) % 3);
                if (a == b)
                    continue;
                // corner reads the stored order, so a flipped triangle runs its edge the other
                // way.
                if (flipped[t])
                    std::swap(a, b);
                const auto [first, last] = runOfCorner[t * 3 + k];
                for (std::size_t e = first; e < last; ++e) {
                    // The stored corner position is t * 3 + k, so dividing by 3 gives the
                    // triangle.
                    const std::size_t u = edgeCorners[e].second / 3;
                    if (visited[u])
                        continue;
                    // Marking on entry puts a triangle in the queue once, and the first neighbour
                    // to reach it decides its winding.
                    visited[u] = 1;
                    // A consistent neighbour runs the shared edge from b to a.
                    flipped[u] = runsForward(u, a, b) ? 1 : 0;
                    part.push_back(u);
                }
            }
        }

        bool closed = true;
        double volume = 0.0;
        for (std::size_t t : part) {
            for (int k = 0; k < 3; ++k) {
                const int a = corner(t, k);
                const int b = corner(t, (k + 1) % 3);
                // Closed means that each edge is shared by exactly two triangles; a border edge or
                // a third triangle rules it out.
                if (a != b && runOfCorner[t * 3 + k].second - runOfCorner[t * 3 + k].first != 2)
                    closed = false;
            }
            CZKIMVector p0 = positions[indices[t * 3]].AsVector();
            CZKIMVector p1 = positions[indices[t * 3 + 1]].AsVector();
            CZKIMVector p2 = positions[indices[t * 3 + 2]].AsVector();
            if (flipped[t])
                std::swap(p1, p2);
            // Adds six times the signed volume of the tetrahedron to the origin. Over a closed,
            // consistent part the sum is positive when the faces point outward, wherever the
            // origin lies.
            volume += p0 % (p1 * p2);
        }
        // An open part has no outside to compare with and keeps the winding of its seed. Parts are
        // judged one at a time, so one nested in another is also turned outward from its own
        // volume.
        if (closed && volume < 0.0)
            for (std::size_t t : part)
                flipped[t] = !flipped[t];
    }

    for (std::size_t t = 0; t < triangleCount; ++t)
        if (flipped[t])
            std::swap(indices[t * 3 + 1], indices[t * 3 + 2]);
    return true;
}

bool CZKIMMeshShellAlgorithm::OptGeoShell(CZKIMShell& shell, double tol)
{
    const std::vector<CZKIMPosition>& points = shell.GetPoints();
    const std::vector<int>& faces = shell.GetFacesIndex();
    if (!isValidFaceList(faces, points.size())) {
        // A malformed list empties the shell, rather than leaving it as it was.
        shell = CZKIMShell();
        return false;
    }
    // Points are welded through a grid of cells of size tol: a match lies in
    // one of the 27 cells around a point.
    const double cell = tol > 0.0 ? tol : 1.0;
    auto cellOf = [&](const CZKIMPosition& p) {
        return std::make_tuple(static_cast<long long>(std::floor(p.GetX() / cell)),
                               static_cast<long long>(std::floor(p.GetY() / cell)),
                               static_cast<long long>(std::floor(p.GetZ() / cell)));
    };
    std::map<std::tuple<long long, long long, long long>, std::vector<int>> grid;
    std::vector<CZKIMPosition> merged;
    std::vector<int> newIndex(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto [cx, cy, cz] = cellOf(points[i]);
        int found = -1;
        for (long long dx = -1; dx <= 1 && found < 0; ++dx)
            for (long long dy = -1; dy <= 1 && found < 0; ++dy)
                for (long long dz = -1; dz <= 1 && found < 0; ++dz) {
                    // With tol 0.01, x = 0.0149 lies in cell 1 and x = 0.0051 in cell 0, yet they
                    // are 0.0098 apart, so neighbouring cells have to be searched.
                    const auto it = grid.find({cx + dx, cy + dy, cz + dz});
                    if (it == grid.end())
                        continue;
                    for (int candidate : it->second)
                        if (merged[candidate].DistToPt(points[i]) <= std::max(tol, 0.0)) {
                            found = candidate;
                            break;
                        }
                }
        if (found < 0) {
            found = static_cast<int>(merged.size());
            merged.push_back(points[i]);
            grid[{cx, cy, cz}].push_back(found);
        }
        newIndex[i] = found;
    }

    std::vector<int> cleaned;
    std::size_t i = 0;
    while (i < faces.size()) {
        const int count = faces[i++];
        std::vector<int> face;
        for (int k = 0; k < count; ++k, ++i) {
            const int index = newIndex[faces[i]];
            // Drops neighbouring repeats, and the loop after it those across the end: {0, 0, 1, 2,
            // 0} becomes {0, 1, 2, 0} and then {0, 1, 2}.
            if (face.empty() || face.back() != index)
                face.push_back(index);
        }
        while (face.size() > 1 && face.front() == face.back())
            face.pop_back();
        if (face.size() < 3)
            continue;
        cleaned.push_back(static_cast<int>(face.size()));
        cleaned.insert(cleaned.end(), face.begin(), face.end());
    }
    // Assigned last, because points and faces may refer to the old shell's own data.
    shell = CZKIMShell(merged, cleaned);
    return !cleaned.empty();
}

bool CZKIMMeshShellAlgorithm::ExMeshShell(const CZKIMTransf& transf, const std::vector<CZKIMPosition>& ring,
                                          SGeoMeshShellData& data)
{
    std::vector<CZKIMPosition> bottom = openRing(ring);
    if (bottom.size() < 3)
        return false;
    // The first point's displacement stands for the direction of the whole sweep.
    const CZKIMVector sweep = (bottom[0] * transf) - bottom[0];
    const CZKIMVector normal = ringNormal(bottom);
    if (sweep.len() == 0.0 || normal.len() == 0.0)
        return false;
    // The bottom must run counter-clockwise about the sweep for the sides to face out.
    if (normal % sweep < 0.0)
        std::reverse(bottom.begin(), bottom.end());
    // Copied after the reversal, so that top[k] is the image of bottom[k] and the sides join
    // matching points.
    std::vector<CZKIMPosition> top(bottom);
    for (CZKIMPosition& p : top)
        p *= transf;

    // The mesh is closed by default, which gives the side between the last and first points.
    CZKIMMesh sides;
    sides.AddColPts(bottom);
    sides.AddColPts(top);

    const int n = static_cast<int>(bottom.size());
    std::vector<CZKIMPosition> capPoints(bottom);
    capPoints.insert(capPoints.end(), top.begin(), top.end());
    std::vector<int> capFaces{n};
    // The bottom runs backwards to face away from the sweep, the top forwards. For n = 4 the list
    // is {4, 3, 2, 1, 0, 4, 4, 5, 6, 7}.
    for (int k = n - 1; k >= 0; --k)
        capFaces.push_back(k);
    capFaces.push_back(n);
    for (int k = n; k < 2 * n; ++k)
        capFaces.push_back(k);

    data.meshes.push_back(sides);
    data.shells.push_back(CZKIMShell(capPoints, capFaces));
    return true;
}

bool CZKIMMeshShellAlgorithm::ExSectAlongCurve(const CZKIMPolyline& section, const CZKIMCurve& path,
                                               SGeoMeshShellData& data)
{
    std::vector<CZKIMPosition> sectionPoints;
    CZKIMCurveAlgorithm::BreakCurveToPtVec(section, sectionPoints);
    std::vector<CZKIMPosition> pathPoints;
    CZKIMCurveAlgorithm::BreakCurveToPtVec(path, pathPoints);
    const std::vector<CZKIMPosition> q = withoutRepeats(pathPoints);
    if (sectionPoints.size() < 2 || q.size() < 2)
        return false;
    const std::size_t m = q.size();
    // A closed path is one whose last point still repeats its first.
    const bool closedPath = m > 2 && q.front().DistToPt(q.back()) < 1e-9;

    std::vector<std::vector<CZKIMPosition>> rings;
    const CZKIMTransf start = plane_to_world_transf(CZKIMPlane(q[0], q[1] - q[0]));
    std::vector<CZKIMPosition> ring;
    for (const CZKIMPosition& p : sectionPoints)
        ring.push_back(p * start);
    rings.push_back(ring);
    for (std::size_t i = 1; i < m; ++i) {
        const CZKIMVector along = (q[i] - q[i - 1]).normalise();
        // An inner joint is cut by the plane that halves the turn, the end of an open path
        // squarely across its span. A closed path ends in a joint with its first span.
        CZKIMVector mitre = along;
        if (i + 1 < m)
            mitre = (along + (q[i + 1] - q[i]).normalise()).normalise();
        else if (closedPath)
            mitre = (along + (q[1] - q[0]).normalise()).normalise();
        // Two spans that run in exactly opposite directions add up to zero, so the joint falls
        // back to a square cut.
        if (mitre == CZKIMVector())
            mitre = along;
        const CZKIMPlane joint(q[i], mitre);
        std::vector<CZKIMPosition> moved;
        for (const CZKIMPosition& p : rings.back()) {
            // Starts as the plain shifted point, which stands if GetProjPoint writes nothing.
            CZKIMPosition projected = p + (q[i] - q[i - 1]);
            // Slides the point along the span onto the joint plane. On a path from (0, 0, 0) over
            // (1, 0, 0) to (1, 1, 0), a point starting at (0, 0.1, 0) stops at (0.9, 0.1, 0),
            // still 0.1 from both spans.
            joint.GetProjPoint(p, along, projected);
            moved.push_back(projected);
        }
        rings.push_back(moved);
    }
    // Done after the loop, because the second ring is derived from the square-cut first one. The
    // shared ring makes the mesh meet itself.
    if (closedPath)
        rings.front() = rings.back();

    CZKIMMesh mesh;
    mesh.SetClosedFlag(section.GetClosedFlag());
    for (const auto& r : rings)
        mesh.AddColPts(r);
    data.meshes.push_back(mesh);

    // An open section encloses no area to cap, and a closed path has no free ends.
    if (section.GetClosedFlag() && !closedPath) {
        CZKIMShell caps;
        std::vector<CZKIMPosition> first = openRing(rings.front());
        // The start cap is turned to face back along the path. Both caps face outward if the
        // section runs counter-clockwise about the path; unlike in ExMeshShell, the given winding
        // is not corrected.
        std::reverse(first.begin(), first.end());
        caps.AddFacePts(first);
        caps.AddFacePts(openRing(rings.back()));
        data.shells.push_back(caps);
    }
    return true;
}

}  // namespace ALGORITHM
}  // namespace ZKIM
