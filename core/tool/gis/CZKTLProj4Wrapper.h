#pragma once

#include <memory>

#include "core/tool/gis/gdal/api/IZKTLProjTransform.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartTool {

// Converts single points between a geographic source definition and any
// destination definition with PROJ. Source points are in degrees; geographic
// destination coordinates are in radians, projected ones in the projection's
// units. Each wrapper owns its own PROJ context, so separate wrappers may run on
// separate threads. PROJ comes with the GDAL library, loaded by the first Init.
class CZKTLProj4Wrapper
{
public:
    CZKTLProj4Wrapper();
    ~CZKTLProj4Wrapper();
    CZKTLProj4Wrapper(const CZKTLProj4Wrapper&) = delete;
    CZKTLProj4Wrapper& operator=(const CZKTLProj4Wrapper&) = delete;

    // PROJ.4 definitions, or authority codes, WKT or PROJJSON of a reference
    // system; other texts (names PROJ would look up) are refused. True when the
    // context, both definitions and the transformation between them exist;
    // false also when the GDAL library cannot be loaded (GdalLibrary gives the reason).
    bool Init(const char* sourceDefinition, const char* destinationDefinition);

    // Only called after a successful Init; before, the point comes back unchanged.
    ZKIM::GeometryPrimitiveResource::CZKIMPosition TranformPt(
        const ZKIM::GeometryPrimitiveResource::CZKIMPosition& degrees) const;
    ZKIM::GeometryPrimitiveResource::CZKIMPosition InverseTranformPt(
        const ZKIM::GeometryPrimitiveResource::CZKIMPosition& destination) const;

private:
    std::unique_ptr<IZKTLProjTransform> m_transform;
};

}  // namespace ZKSmartTool
