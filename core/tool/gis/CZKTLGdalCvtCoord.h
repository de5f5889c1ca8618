#pragma once

#include <memory>
#include <string>

#include "core/tool/gis/gdal/api/IZKTLGdalCrs.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartTool {

constexpr int kWgs84EpsgCode = 4326;

// Converts single points from a source to a destination spatial reference given
// by EPSG code or WKT. Geographic coordinates are longitude in x and latitude in
// y, degrees. The transformation is built on the first conversion after an
// import. The references come from the GDAL library, loaded by the first import:
// without it every import gives false (GdalLibrary gives the reason).
class CZKTLGdalCvtCoord
{
public:
    CZKTLGdalCvtCoord();
    ~CZKTLGdalCvtCoord();
    CZKTLGdalCvtCoord(const CZKTLGdalCvtCoord&) = delete;
    CZKTLGdalCvtCoord& operator=(const CZKTLGdalCvtCoord&) = delete;

    bool ImportSrcEPSG(int code);
    bool ImportDstEPSG(int code);
    // WKT, also in the ESRI dialect; empty text gives false and changes nothing.
    bool ImportSrcWkt(const std::wstring& wkt);
    bool ImportDstWkt(const std::wstring& wkt);

    // The point unchanged when no transformation can be made or it fails.
    ZKIM::GeometryPrimitiveResource::CZKIMPosition CvtPt(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& point);

    // True while both references exist and a new transformation is still to be built.
    bool IsValid() const;

    // Whether the authority's first axis of the EPSG system runs north
    // (latitude or northing first); false for a code GDAL does not know.
    static bool GetEpsgAxisOrder(int code, bool& northFirst);

private:
    using ReferencePtr = std::unique_ptr<IZKTLGdalCrs>;

    static bool importEpsg(ReferencePtr& side, int code);
    static bool importWkt(ReferencePtr& side, const std::wstring& wkt);
    bool markImported(bool imported);

    std::unique_ptr<IZKTLGdalCoordTransform> m_transformation;
    ReferencePtr m_source;
    ReferencePtr m_destination;
    bool m_rebuild = false;
};

}  // namespace ZKSmartTool
