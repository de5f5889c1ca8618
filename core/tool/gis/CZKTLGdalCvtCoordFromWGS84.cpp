/*
 * Sets up a shared converter with the imported reference as destination and WGS 84 as source, then
 * sends points through it while `m_convert` is set. An import has to come before the first
 * conversion that should change anything.
 */
#include "core/tool/gis/CZKTLGdalCvtCoordFromWGS84.h"

namespace ZKSmartTool {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

CZKTLGdalCvtCoordFromWGS84::CZKTLGdalCvtCoordFromWGS84() = default;
CZKTLGdalCvtCoordFromWGS84::~CZKTLGdalCvtCoordFromWGS84() = default;

bool CZKTLGdalCvtCoordFromWGS84::ImportEPSG(int code)
{
    // WGS 84 to itself needs no transform, so this succeeds with conversion off; references
    // imported earlier stay in the converter but are bypassed.
    if (code == kWgs84EpsgCode) {
        m_convert = false;
        return true;
    }
    const bool mapSide = m_converter.ImportDstEPSG(code);
    const bool wgs84Side = m_converter.ImportSrcEPSG(kWgs84EpsgCode);
    m_convert = mapSide && wgs84Side;
    return m_convert;
}

bool CZKTLGdalCvtCoordFromWGS84::ImportWkt(const std::wstring& wkt)
{
    if (wkt.empty()) {
        m_convert = false;
        return false;
    }
    const bool mapSide = m_converter.ImportDstWkt(wkt);
    const bool wgs84Side = m_converter.ImportSrcEPSG(kWgs84EpsgCode);
    // If either side fails, CvtFromMapPt returns points unchanged, so callers must check the
    // result.
    m_convert = mapSide && wgs84Side;
    return m_convert;
}

CZKIMPosition CZKTLGdalCvtCoordFromWGS84::CvtFromMapPt(const CZKIMPosition& point)
{
    return m_convert ? m_converter.CvtPt(point) : point;
}

}  // namespace ZKSmartTool
