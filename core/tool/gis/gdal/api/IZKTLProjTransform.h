#pragma once

#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartTool {

// A PROJ transformation from a geographic source definition to any
// destination definition, made by the GDAL library: the work of
// CZKTLProj4Wrapper, whose comments give the units. Each owns its own PROJ
// context, so separate ones may run on separate threads.
class IZKTLProjTransform
{
public:
    virtual ~IZKTLProjTransform() = default;

    virtual bool Init(const char* sourceDefinition, const char* destinationDefinition) = 0;
    virtual ZKIM::GeometryPrimitiveResource::CZKIMPosition TranformPt(
        const ZKIM::GeometryPrimitiveResource::CZKIMPosition& degrees) const = 0;
    virtual ZKIM::GeometryPrimitiveResource::CZKIMPosition InverseTranformPt(
        const ZKIM::GeometryPrimitiveResource::CZKIMPosition& destination) const = 0;
};

}  // namespace ZKSmartTool
