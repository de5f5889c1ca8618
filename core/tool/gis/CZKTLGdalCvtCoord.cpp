/*
 * Converts points between two spatial references through a transformation that is built late and
 * reused. A successful import replaces one side and raises m_rebuild; the next CvtPt with both
 * sides present builds the transformation and lowers the flag, so further points skip that step.
 */
#include "core/tool/gis/CZKTLGdalCvtCoord.h"

#include "core/tool/gis/GdalLibrary.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartTool {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

CZKTLGdalCvtCoord::CZKTLGdalCvtCoord() = default;

CZKTLGdalCvtCoord::~CZKTLGdalCvtCoord() = default;

bool CZKTLGdalCvtCoord::markImported(bool imported)
{
    if (imported)
        m_rebuild = true;
    return imported;
}

bool CZKTLGdalCvtCoord::importEpsg(ReferencePtr& side, int code)
{
    IZKTLGdal* gdal = GdalLibrary();
    side = gdal != nullptr ? gdal->ImportEpsg(code) : nullptr;
    return side != nullptr;
}

bool CZKTLGdalCvtCoord::GetEpsgAxisOrder(int code, bool& northFirst)
{
    ReferencePtr reference;
    if (!importEpsg(reference, code))
        return false;
    northFirst = reference->NorthFirst();
    return true;
}

bool CZKTLGdalCvtCoord::importWkt(ReferencePtr& side, const std::wstring& wkt)
{
    const std::string text = CZKTLStrTool::CvtWStrToUtf8(wkt);
    // Returns before the side is touched, so the earlier reference survives; text that GDAL
    // rejects resets it to null instead.
    if (text.empty())
        return false;
    IZKTLGdal* gdal = GdalLibrary();
    side = gdal != nullptr ? gdal->ImportWkt(text) : nullptr;
    return side != nullptr;
}

bool CZKTLGdalCvtCoord::ImportSrcEPSG(int code)
{
    return markImported(importEpsg(m_source, code));
}

bool CZKTLGdalCvtCoord::ImportDstEPSG(int code)
{
    return markImported(importEpsg(m_destination, code));
}

bool CZKTLGdalCvtCoord::ImportSrcWkt(const std::wstring& wkt)
{
    return markImported(importWkt(m_source, wkt));
}

bool CZKTLGdalCvtCoord::ImportDstWkt(const std::wstring& wkt)
{
    return markImported(importWkt(m_destination, wkt));
}

CZKIMPosition CZKTLGdalCvtCoord::CvtPt(const CZKIMPosition& point)
{
    if (IsValid()) {
        // Both references exist, so the library is loaded.
        m_transformation = GdalLibrary()->CreateTransform(*m_source, *m_destination);
        // Lowered even if no transformation came back: the attempt is not repeated for each point,
        // but waits for the next import.
        m_rebuild = false;
    }
    if (!m_transformation)
        return point;
    double x = point.GetX();
    double y = point.GetY();
    double z = point.GetZ();
    if (!m_transformation->Transform(x, y, z))
        return point;
    return CZKIMPosition(x, y, z);
}

// Tells whether a build is due, not whether points can be converted: true after both imports,
// false after the next CvtPt, true again after another successful import.
bool CZKTLGdalCvtCoord::IsValid() const
{
    return m_rebuild && m_source && m_destination;
}

}  // namespace ZKSmartTool
