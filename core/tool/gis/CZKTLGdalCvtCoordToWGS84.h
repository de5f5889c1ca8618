#pragma once

#include <string>

#include "core/tool/gis/CZKTLGdalCvtCoord.h"

namespace ZKSmartTool {

// Converts points from a source reference to WGS 84 (EPSG 4326); points pass
// unchanged while the other side is WGS 84 itself by code or nothing was imported.
class CZKTLGdalCvtCoordToWGS84
{
public:
    CZKTLGdalCvtCoordToWGS84();
    ~CZKTLGdalCvtCoordToWGS84();

    // The source reference.
    bool ImportEPSG(int code);
    bool ImportWkt(const std::wstring& wkt);

    ZKIM::GeometryPrimitiveResource::CZKIMPosition CvtToMapPt(
        const ZKIM::GeometryPrimitiveResource::CZKIMPosition& point);

private:
    CZKTLGdalCvtCoord m_converter;
    bool m_convert = false;
};

}  // namespace ZKSmartTool
