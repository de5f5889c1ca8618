// The geometry, image and path helpers of the model database.
#include "core/db/project/CZKDBTool.h"

#include <algorithm>

#include "core/db/store/transfer/ResPath.h"
#include "core/engine/host/director/IZKUNDirector.h"

namespace ZKSmartDB {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

// The engine computes the normals: the triangles go in as the one surface of a temporary mesh and
// are read back from index 0. On an early return tri is unchanged.
void CZKDBTool::CreateTrangleNorm(ZKSmartZkg::SZKLGZkgGeoTrangle& tri)
{
    if (tri.positions.empty() || tri.normals.size() == tri.positions.size())
        return;
    ZKSmartUnigine::CZKUNMesh mesh = ZKSmartUnigine::GetIUNDirector()->CreateMesh(L"");
    if (!mesh.IsValid() || !mesh.AddTrangle(tri, true))
        return;
    ZKSmartZkg::SZKLGZkgGeoTrangle smoothed;
    if (!mesh.GetTrangleByIndex(0, smoothed))
        return;
    // All four arrays are replaced together, because the returned indices, uvs and normals belong
    // to the returned positions and not to the caller's.
    tri.positions = std::move(smoothed.positions);
    tri.indices = std::move(smoothed.indices);
    tri.uvs = std::move(smoothed.uvs);
    tri.normals = std::move(smoothed.normals);
}

void CZKDBTool::DealGeoImageNoWhite(ZKSmartZkg::SZKLGZkgGeoImage* image, bool& transparent)
{
    if (!image)
        return;
    // The size is taken in 32 bits, as the image records are written.
    const std::uint32_t bytes = image->width * image->height * 4u;
    // The loop below runs up to bytes, so a pixel buffer shorter than that is left alone.
    if (image->width == 0 || image->height == 0 || bytes == 0 || image->pixels.size() < bytes)
        return;
    std::uint8_t* pixel = image->pixels.data();
    for (std::uint32_t i = 0; i < bytes; i += 4, pixel += 4) {
        // One step in the first channel is enough to stop a pixel being pure white: (255, 255,
        // 255, 128) becomes (254, 255, 255, 128) and, through its alpha, sets transparent.
        if (pixel[0] == 255 && pixel[1] == 255 && pixel[2] == 255)
            pixel[0] = 254;
        if (pixel[3] < 255)
            transparent = true;
    }
}

// Vertices 0-3 are the lower ring, 4-7 the upper ring and 8-11 the lower ring again, each ring
// running (lo,lo), (hi,lo), (hi,hi), (lo,hi) in x and y. The indices are fixed numbers, so tri
// must have no positions on entry.
void CZKDBTool::CreateTerTrangle(const CZKIMBoundingBox& box, ZKSmartZkg::SZKLGZkgGeoTrangle& tri)
{
    const CZKIMPosition lo = box.LowPt();
    const CZKIMPosition hi = box.HighPt();
    const double xs[4] = {lo.GetX(), hi.GetX(), hi.GetX(), lo.GetX()};
    const double ys[4] = {lo.GetY(), lo.GetY(), hi.GetY(), hi.GetY()};
    const double us[4] = {0, 1, 1, 0};
    const double vs[4] = {0, 0, 1, 1};
    for (int corner = 0; corner < 4; ++corner) {
        tri.positions.emplace_back(xs[corner], ys[corner], lo.GetZ());
        tri.uvs.push_back({us[corner], vs[corner]});
    }
    for (int corner = 0; corner < 4; ++corner) {
        tri.positions.emplace_back(xs[corner], ys[corner], hi.GetZ());
        tri.uvs.push_back({us[corner], vs[corner]});
    }
    // The bottom face has its own corners because its uvs are all (0, 0), while vertices 0-3 need
    // the ring's uvs for the walls.
    for (int corner = 0; corner < 4; ++corner) {
        tri.positions.emplace_back(xs[corner], ys[corner], lo.GetZ());
        tri.uvs.push_back({0, 0});
    }
    // Every triangle runs counterclockwise seen from outside the box; 8, 11, 10 therefore goes
    // round the other way than the top's 4, 5, 6.
    tri.indices.insert(tri.indices.end(), {8, 11, 10, 8, 10, 9,  // bottom
                                           4, 5, 6, 4, 6, 7,     // top
                                           0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7});
}

// Not symmetric, as the shared volume is divided by a's own: for a from 0 to 2 and b from 1 to 3
// on each axis it is 1 / 8 = 0.125.
double CZKDBTool::GetBoxOverlapRatio(const CZKIMBoundingBox& a, const CZKIMBoundingBox& b)
{
    const CZKIMPosition aLo = a.LowPt();
    const CZKIMPosition aHi = a.HighPt();
    const CZKIMPosition bLo = b.LowPt();
    const CZKIMPosition bHi = b.HighPt();
    const double volume = (aHi.GetX() - aLo.GetX()) * (aHi.GetY() - aLo.GetY()) * (aHi.GetZ() - aLo.GetZ());
    if (volume == 0.0)
        return 0.0;
    const auto overlap = [](double lo1, double hi1, double lo2, double hi2) {
        // Without the clamp at 0, boxes apart on two axes would multiply two negative lengths into
        // a positive overlap.
        return std::max(0.0, std::min(hi1, hi2) - std::max(lo1, lo2));
    };
    return overlap(aLo.GetX(), aHi.GetX(), bLo.GetX(), bHi.GetX()) *
           overlap(aLo.GetY(), aHi.GetY(), bLo.GetY(), bHi.GetY()) *
           overlap(aLo.GetZ(), aHi.GetZ(), bLo.GetZ(), bHi.GetZ()) / volume;
}

std::wstring CZKDBTool::ExtractProjGuid(const std::wstring& path)
{
    return ProjGuidOfResPath(path);
}

}  // namespace ZKSmartDB
