/*
 * Holds the geometry and loading rules for walking a tileset. Transforms are multiplied from the
 * tile outwards, so the left factor applies first; the screen-space test and the content placement
 * build on that order. A nested tileset is loaded with its owner's transform on its root, so
 * walking up parents inside it is enough.
 */
#include "core/db/providers/TilesetSelect.h"

#include <cmath>

#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKSmartTool::CZKTLCesiumTile;

CZKIMTransf GetTileTransf(const CZKTLCesiumTile& tile)
{
    CZKIMTransf transf = tile.GetTransf();
    for (const CZKTLCesiumTile* parent = tile.GetParentTile(); parent; parent = parent->GetParentTile())
        transf *= parent->GetTransf();
    return transf;
}

// With a field of view of 90 degrees, a view height of 1000 and a distance of 2000, a pixel covers
// 2 * 1 * 2000 / 1000 = 4 units, so the limit is 8 pixels. An error of 30 gives 7.5 and is fine
// enough; 40 gives 10 and refines.
bool CheckGeoError(const ZKSmartPyramid::SZKTLCamera& camera, double viewHeight,
                   const ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box, const CZKTLCesiumTile& tile)
{
    const double t = std::tan(camera.fov * 0.5);
    // Written as negated comparisons so that NaN also ends here, before the division.
    if (!(viewHeight > 0.0) || !(t > 0.0))
        return true;
    const CZKIMPosition centre = box.MiddlePt();
    const double dx = centre.GetX() - camera.position.GetX();
    const double dy = centre.GetY() - camera.position.GetY();
    const double dz = centre.GetZ() - camera.position.GetZ();
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double error = tile.GetGeometricError();
    if (!(d > 0.0))
        return !(error > 0.0);
    const double pixelSize = 2.0 * t * d / viewHeight;
    double limit = 16.0;
    if (pixelSize <= 0.2)
        limit = 2.0;
    else if (pixelSize < 2.0)
        limit = 4.0;
    else if (pixelSize < 20.0)
        limit = 8.0;
    return limit >= error / pixelSize;
}

CZKIMTransf GetContentTransf(const CZKTLCesiumTile& tile, const CZKIMTransf& tileTransf)
{
    const ZKSmartTool::CZKTLCesiumTileset* tileset = tile.GetOwnTileset();
    if (!tileset || !tileset->IsZUpAxis())
        return tileTransf;
    // The frame has X as its first axis and Z as its second, the place of Y. Its inverse is the
    // turn applied to the content before the tile transform.
    const CZKIMTransf yUpFrame =
        ZKIM::GeometryPrimitiveResource::coordinate_transf(CZKIMPosition::OriginPt, CZKIMVector::XAxis, CZKIMVector::ZAxis);
    return yUpFrame.inverse() * tileTransf;
}

bool IsTilesetContent(const std::wstring& path)
{
    std::wstring extension = CZKTLFileTool::GetExtName(path);
    CZKTLStrTool::MakeLower(extension);
    return extension == L".json";
}

bool SZKDBSubTilesetLoad::IsLoaded() const
{
    // Checked first so that the wait below does not block.
    if (!task.is_done())
        return false;
    try {
        // A cancelled task gives another status, and a failed one throws; both count as not
        // loaded.
        return task.wait() == pplx::task_status::completed && task.get();
    } catch (const std::exception&) {
        return false;
    }
}

bool LoadNestedTileset(ZKSmartTool::CZKTLCesiumTileset& tileset, const std::wstring& absPath,
                       const CZKIMTransf& ownerTransf)
{
    CZKTLCesiumTile& root = tileset.GetRootTile();
    // Set before the load, so a root without a transform in its file still carries the owner's.
    root.SetTransf(ownerTransf);
    if (absPath.empty() || !tileset.LoadFile(absPath))
        return false;
    // A differing transform came from the file; it applies first, then the owner's.
    if (root.GetTransf() != ownerTransf)
        root.SetTransf(root.GetTransf() * ownerTransf);
    return true;
}

}  // namespace ZKSmartDB
