#pragma once

#include <proj.h>

#include "core/tool/gis/gdal/api/IZKTLProjTransform.h"

namespace ZKSmartTool {

// CZKTLProj4Wrapper's work on PROJ: its context, the two reference systems and
// the transformation between them, each made by the first Init that succeeds
// in making it.
class ProjTransform final : public IZKTLProjTransform
{
public:
    ProjTransform() = default;
    ~ProjTransform() override;
    ProjTransform(const ProjTransform&) = delete;
    ProjTransform& operator=(const ProjTransform&) = delete;

    bool Init(const char* sourceDefinition, const char* destinationDefinition) override;
    ZKIM::GeometryPrimitiveResource::CZKIMPosition TranformPt(
        const ZKIM::GeometryPrimitiveResource::CZKIMPosition& degrees) const override;
    ZKIM::GeometryPrimitiveResource::CZKIMPosition InverseTranformPt(
        const ZKIM::GeometryPrimitiveResource::CZKIMPosition& destination) const override;

private:
    PJ_CONTEXT* m_context = nullptr;
    PJ* m_source = nullptr;
    PJ* m_destination = nullptr;
    // Source to destination, longitude before latitude on both sides.
    PJ* m_transformation = nullptr;
    bool m_geographicDestination = false;
};

}  // namespace ZKSmartTool
