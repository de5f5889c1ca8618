/*
 * Transforms and merges indexed triangle sets while keeping their parallel arrays consistent. No
 * flag is stored for a valid array: its length alone tells, so a merge drops an array simply by
 * not extending it while the positions grow. GetAttrFlag and Transform apply the same length test.
 */
#include "platform/zkg/SZKLGZkgGeoTrangle.h"

#include <utility>

#include "platform/geomodel/CZKIMMatrix4.h"

namespace ZKSmartZkg {

using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKIM::GeometryPrimitiveResource::CZKIMVector4;

namespace {

// The test for empty matters when count is 0, where an absent array would otherwise pass as
// present.
template <typename T>
bool hasOnePer(const std::vector<T>& values, std::size_t count)
{
    return !values.empty() && values.size() == count;
}

// Appends `other` when `target` had one element per old vertex and `other` has
// one per appended vertex; otherwise the target is left to fall out of step.
template <typename T>
void appendPerVertex(std::vector<T>& target, std::size_t oldVertexCount, const std::vector<T>& other,
                     std::size_t otherVertexCount)
{
    // The target may be empty here, unlike in hasOnePer, so that a set without vertices can take
    // its first elements. If 4 vertices with normals gain 3 without, 4 normals face 7 positions
    // and count as absent.
    if (target.size() == oldVertexCount && hasOnePer(other, otherVertexCount))
        target.insert(target.end(), other.begin(), other.end());
}

// Takes `other` when it has one element per vertex, as an append to an empty array does.
template <typename T>
void takePerVertex(std::vector<T>& target, std::vector<T>& other, std::size_t otherVertexCount)
{
    if (hasOnePer(other, otherVertexCount))
        target = std::move(other);
}

}  // namespace

std::uint8_t SZKLGZkgGeoTrangle::GetAttrFlag() const
{
    const std::size_t n = positions.size();
    std::uint8_t flag = 0;
    if (hasOnePer(uvs, n))
        flag |= kUvs;
    if (hasOnePer(normals, n))
        flag |= kNormals;
    if (hasOnePer(batchIds, n))
        flag |= kBatchIds;
    if (hasOnePer(materialIds, n))
        flag |= kMaterialIds;
    return flag;
}

bool SZKLGZkgGeoTrangle::IsEmpty() const
{
    return positions.empty() || indices.empty();
}

void SZKLGZkgGeoTrangle::Transform(const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf)
{
    for (auto& position : positions)
        position = transf.Apply(position);
    if (!hasOnePer(normals, positions.size()))
        return;
    // The inverse transpose keeps normals perpendicular under uneven scaling: doubling x turns (1,
    // 1, 0) into (0.5, 1, 0) before normalising. It is computed only once valid normals are known
    // to exist.
    const CZKIMMatrix4 normalMatrix = CZKIMMatrix4::Cast(transf).Inverse().Transpose();
    for (auto& normal : normals) {
        const CZKIMVector4 moved = normalMatrix * CZKIMVector4(normal.GetX(), normal.GetY(), normal.GetZ(), 0.0);
        normal = CZKIMVector(moved[0], moved[1], moved[2]);
        normal.Normalise();
    }
}

void SZKLGZkgGeoTrangle::Append(const SZKLGZkgGeoTrangle& other)
{
    // Both counts are taken before the positions grow, because the index shift and the per-vertex
    // checks need the old size.
    const std::size_t n = positions.size();
    const std::size_t m = other.positions.size();
    // Must be read before the indices grow; two empty arrays also count as in step.
    const bool edgeFlagsInStep = edgeFlags.size() == indices.size();

    positions.insert(positions.end(), other.positions.begin(), other.positions.end());
    if (edgeFlagsInStep && hasOnePer(other.edgeFlags, other.indices.size()))
        edgeFlags.insert(edgeFlags.end(), other.edgeFlags.begin(), other.edgeFlags.end());
    // resize grows the capacity geometrically; an exact reserve would make repeated appends quadratic.
    const std::size_t oldIndexCount = indices.size();
    indices.resize(oldIndexCount + other.indices.size());
    // Indices of the other set are shifted past the old vertices: with 4 of them, index 2 becomes
    // 6.
    for (std::size_t i = 0; i < other.indices.size(); ++i)
        indices[oldIndexCount + i] = other.indices[i] + static_cast<std::int32_t>(n);

    appendPerVertex(uvs, n, other.uvs, m);
    appendPerVertex(normals, n, other.normals, m);
    appendPerVertex(batchIds, n, other.batchIds, m);
    appendPerVertex(materialIds, n, other.materialIds, m);
    appendPerVertex(skinning, n, other.skinning, m);
    appendPerVertex(outlineCoords, n, other.outlineCoords, m);
}

void SZKLGZkgGeoTrangle::Append(SZKLGZkgGeoTrangle&& other)
{
    // Every array is checked, not just the positions: stray uvs without positions must go through
    // the copying overload, which leaves them as they are, whereas a move could replace them.
    const bool blank = positions.empty() && indices.empty() && uvs.empty() && normals.empty() && batchIds.empty() &&
                       materialIds.empty() && outlineCoords.empty() && edgeFlags.empty() && skinning.empty();
    if (!blank) {
        Append(static_cast<const SZKLGZkgGeoTrangle&>(other));
        other = SZKLGZkgGeoTrangle();
        return;
    }
    // Taken before the move empties the positions, since the per-vertex checks below need it. The
    // edge flags are likewise tested before the indices move.
    const std::size_t m = other.positions.size();
    positions = std::move(other.positions);
    if (hasOnePer(other.edgeFlags, other.indices.size()))
        edgeFlags = std::move(other.edgeFlags);
    indices = std::move(other.indices);
    takePerVertex(uvs, other.uvs, m);
    takePerVertex(normals, other.normals, m);
    takePerVertex(batchIds, other.batchIds, m);
    takePerVertex(materialIds, other.materialIds, m);
    takePerVertex(skinning, other.skinning, m);
    takePerVertex(outlineCoords, other.outlineCoords, m);
    // Also discards arrays that were refused for a wrong length, so other ends up empty in every
    // case.
    other = SZKLGZkgGeoTrangle();
}

}  // namespace ZKSmartZkg
