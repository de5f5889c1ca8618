/*
 * Forwards point conversions to a transform object created by the GDAL library. Init makes that
 * object on first use and hands it both definitions; until it exists, each conversion returns its
 * argument unchanged.
 */
#include "core/tool/gis/CZKTLProj4Wrapper.h"

#include "core/tool/gis/GdalLibrary.h"

namespace ZKSmartTool {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

CZKTLProj4Wrapper::CZKTLProj4Wrapper() = default;

CZKTLProj4Wrapper::~CZKTLProj4Wrapper() = default;

bool CZKTLProj4Wrapper::Init(const char* sourceDefinition, const char* destinationDefinition)
{
    // A repeated Init keeps the object it already has and only passes it the new definitions.
    if (!m_transform) {
        IZKTLGdal* gdal = GdalLibrary();
        if (gdal == nullptr)
            return false;
        m_transform = gdal->CreateProjTransform();
    }
    return m_transform->Init(sourceDefinition, destinationDefinition);
}

CZKIMPosition CZKTLProj4Wrapper::TranformPt(const CZKIMPosition& degrees) const
{
    return m_transform ? m_transform->TranformPt(degrees) : degrees;
}

CZKIMPosition CZKTLProj4Wrapper::InverseTranformPt(const CZKIMPosition& destination) const
{
    return m_transform ? m_transform->InverseTranformPt(destination) : destination;
}

}  // namespace ZKSmartTool
