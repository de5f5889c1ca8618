#pragma once

#include <memory>
#include <string>

#include <ogr_spatialref.h>

#include "core/tool/gis/gdal/api/IZKTLGdalCrs.h"

namespace ZKSmartTool {

// A reference system of GDAL, longitude before latitude.
class GdalCrs final : public IZKTLGdalCrs
{
public:
    GdalCrs();

    // Null when GDAL does not know the code.
    static std::unique_ptr<IZKTLGdalCrs> FromEpsg(int code);
    // WKT, also in ESRI's dialect; null when GDAL cannot read it.
    static std::unique_ptr<IZKTLGdalCrs> FromWkt(const std::string& wkt);
    // Of two GdalCrs; null when GDAL cannot make it.
    static std::unique_ptr<IZKTLGdalCoordTransform> Transform(const IZKTLGdalCrs& source,
                                                              const IZKTLGdalCrs& destination);

    bool NorthFirst() const override;

private:
    OGRSpatialReference m_reference;
};

// Converts a WKT text (also in ESRI's dialect) to PROJ.4 text and back.
bool CvtWktToProj4(const std::wstring& wkt, std::wstring& proj4);
bool CvtProj4ToWkt(const std::wstring& proj4, std::wstring& wkt);

}  // namespace ZKSmartTool
