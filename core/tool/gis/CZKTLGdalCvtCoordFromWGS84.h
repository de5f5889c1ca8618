#pragma once

#include <string>

#include "core/tool/gis/CZKTLGdalCvtCoord.h"

namespace ZKSmartTool {

// Converts points from WGS 84 (EPSG 4326) to a destination reference; points pass
// unchanged while the other side is WGS 84 itself by code or nothing was imported.
class CZKTLGdalCvtCoordFromWGS84
{
public:
    CZKTLGdalCvtCoordFromWGS84();
    ~CZKTLGdalCvtCoordFromWGS84();

    // The destination reference.
    bool ImportEPSG(int code);
    bool ImportWkt(const std::wstring& wkt);

    ZKIM::GeometryPrimitiveResource::CZKIMPosition CvtFromMapPt(
        const ZKIM::GeometryPrimitiveResource::CZKIMPosition& point);

private:
    CZKTLGdalCvtCoord m_converter;
    bool m_convert = false;
};

}  // namespace ZKSmartTool
