#pragma once

#include <memory>

#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartTool {

// Converts single points between a geographic source definition and any
// destination definition with PROJ. Source points are in degrees; geographic
// destination coordinates are in radians, projected ones in the projection's
// units. Each wrapper owns its own PROJ context, so separate wrappers may run on
// separate threads.
class CZKTLProj4Wrapper
{
public:
    CZKTLProj4Wrapper();
    ~CZKTLProj4Wrapper();
    CZKTLProj4Wrapper(const CZKTLProj4Wrapper&) = delete;
    CZKTLProj4Wrapper& operator=(const CZKTLProj4Wrapper&) = delete;

    // PROJ.4 definitions, or authority codes, WKT or PROJJSON of a reference
    // system; other texts (names PROJ would look up) are refused. True when the
    // context, both definitions and the transformation between them exist.
    bool Init(const char* sourceDefinition, const char* destinationDefinition);

    // Only called after a successful Init.
    ZKIM::GeometryPrimitiveResource::CZKIMPosition TranformPt(
        const ZKIM::GeometryPrimitiveResource::CZKIMPosition& degrees) const;
    ZKIM::GeometryPrimitiveResource::CZKIMPosition InverseTranformPt(
        const ZKIM::GeometryPrimitiveResource::CZKIMPosition& destination) const;

private:
    struct Handles;
    std::unique_ptr<Handles> m_handles;
};

}  // namespace ZKSmartTool
