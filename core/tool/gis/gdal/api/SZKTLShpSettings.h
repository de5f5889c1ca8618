#pragma once

#include <string>

#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartTool {

// How CZKTLShpDeal turns the features of a shapefile into components; an empty
// field name is not looked for.
struct SZKTLShpSettings
{
    // Metres of a footprint's height.
    std::wstring heightField;
    // Metres of the height of a footprint's base.
    std::wstring underField;
    // A number of floors, each `floorHeight` metres tall.
    std::wstring floorField;
    double floorHeight = 0.0;
    // "red,green,blue[,alpha]".
    std::wstring colourField;
    // PROJ.4 text of the target system; empty keeps the file's coordinates.
    std::wstring toProj;
    // Subtracted from every reprojected point.
    ZKIM::GeometryPrimitiveResource::CZKIMPosition centre;
};

}  // namespace ZKSmartTool
