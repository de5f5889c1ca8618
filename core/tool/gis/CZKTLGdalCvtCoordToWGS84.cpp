/*
 * Mirrors the opposite conversion: the imported reference becomes the converter's source and WGS
 * 84 its destination. `m_convert` records whether both sides were accepted and decides whether a
 * point goes through the converter.
 */
#include "core/tool/gis/CZKTLGdalCvtCoordToWGS84.h"

namespace ZKSmartTool {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

CZKTLGdalCvtCoordToWGS84::CZKTLGdalCvtCoordToWGS84() = default;
CZKTLGdalCvtCoordToWGS84::~CZKTLGdalCvtCoordToWGS84() = default;

bool CZKTLGdalCvtCoordToWGS84::ImportEPSG(int code)
{
    if (code == kWgs84EpsgCode) {
        m_convert = false;
        return true;
    }
    const bool mapSide = m_converter.ImportSrcEPSG(code);
    const bool wgs84Side = m_converter.ImportDstEPSG(kWgs84EpsgCode);
    m_convert = mapSide && wgs84Side;
    return m_convert;
}

bool CZKTLGdalCvtCoordToWGS84::ImportWkt(const std::wstring& wkt)
{
    // Empty text counts as a failed import and also switches off a conversion set up earlier.
    if (wkt.empty()) {
        m_convert = false;
        return false;
    }
    const bool mapSide = m_converter.ImportSrcWkt(wkt);
    const bool wgs84Side = m_converter.ImportDstEPSG(kWgs84EpsgCode);
    // Each import sets the flag anew, so a failed second import does not leave the first one
    // active.
    m_convert = mapSide && wgs84Side;
    return m_convert;
}

CZKIMPosition CZKTLGdalCvtCoordToWGS84::CvtToMapPt(const CZKIMPosition& point)
{
    return m_convert ? m_converter.CvtPt(point) : point;
}

}  // namespace ZKSmartTool
