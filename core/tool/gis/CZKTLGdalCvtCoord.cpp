#include "core/tool/gis/CZKTLGdalCvtCoord.h"

#include <ogr_spatialref.h>

#include "core/tool/gis/CZKTLGdalTool.h"
#include "core/tool/gis/GdalMessages.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartTool {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

void CZKTLGdalCvtCoord::SpatialReferenceRelease::operator()(OGRSpatialReference* reference) const
{
    OGRSpatialReference::DestroySpatialReference(reference);
}

void CZKTLGdalCvtCoord::TransformationRelease::operator()(OGRCoordinateTransformation* transformation) const
{
    OGRCoordinateTransformation::DestroyCT(transformation);
}

CZKTLGdalCvtCoord::CZKTLGdalCvtCoord()
{
    CZKTLGdalTool::GetInstance()->InitGDAL();
}

CZKTLGdalCvtCoord::~CZKTLGdalCvtCoord() = default;

bool CZKTLGdalCvtCoord::markImported(bool imported)
{
    if (imported)
        m_rebuild = true;
    return imported;
}

bool CZKTLGdalCvtCoord::importEpsg(ReferencePtr& side, int code)
{
    const GdalMessages quiet;
    side.reset(new OGRSpatialReference());
    // Longitude before latitude whatever the authority's axis order.
    side->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    if (side->importFromEPSG(code) == OGRERR_NONE)
        return true;
    side.reset();
    return false;
}

bool CZKTLGdalCvtCoord::GetEpsgAxisOrder(int code, bool& northFirst)
{
    CZKTLGdalTool::GetInstance()->InitGDAL();
    ReferencePtr reference;
    if (!importEpsg(reference, code))
        return false;
    northFirst = reference->EPSGTreatsAsLatLong() || reference->EPSGTreatsAsNorthingEasting();
    return true;
}

bool CZKTLGdalCvtCoord::importWkt(ReferencePtr& side, const std::wstring& wkt)
{
    const std::string text = CZKTLStrTool::CvtWStrToUtf8(wkt);
    if (text.empty())
        return false;
    const GdalMessages quiet;
    side.reset(new OGRSpatialReference());
    side->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return side->importFromWkt(text.c_str()) == OGRERR_NONE && side->morphFromESRI() == OGRERR_NONE;
}

bool CZKTLGdalCvtCoord::ImportSrcEPSG(int code)
{
    return markImported(importEpsg(m_source, code));
}

bool CZKTLGdalCvtCoord::ImportDstEPSG(int code)
{
    return markImported(importEpsg(m_destination, code));
}

bool CZKTLGdalCvtCoord::ImportSrcWkt(const std::wstring& wkt)
{
    return markImported(importWkt(m_source, wkt));
}

bool CZKTLGdalCvtCoord::ImportDstWkt(const std::wstring& wkt)
{
    return markImported(importWkt(m_destination, wkt));
}

CZKIMPosition CZKTLGdalCvtCoord::CvtPt(const CZKIMPosition& point)
{
    const GdalMessages quiet;
    if (IsValid()) {
        m_transformation.reset(OGRCreateCoordinateTransformation(m_source.get(), m_destination.get()));
        m_rebuild = false;
    }
    if (!m_transformation)
        return point;
    double x = point.GetX();
    double y = point.GetY();
    double z = point.GetZ();
    if (!m_transformation->Transform(1, &x, &y, &z))
        return point;
    return CZKIMPosition(x, y, z);
}

bool CZKTLGdalCvtCoord::IsValid() const
{
    return m_rebuild && m_source && m_destination;
}

}  // namespace ZKSmartTool
