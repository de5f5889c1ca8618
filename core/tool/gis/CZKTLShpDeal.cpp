/*
 * Collects reading options and hands them to the GDAL library's shapefile reader, which fills in
 * the source projection text and the component list. The setters only store values, so they count
 * for the LoadShp calls made after them. Both getters return references into this object's own
 * state, which a later LoadShp may change and which end with the object.
 */
#include "core/tool/gis/CZKTLShpDeal.h"

#include "core/tool/gis/GdalLibrary.h"

namespace ZKSmartTool {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartZkg::SZKLGZkgComp;

struct CZKTLShpDeal::Data
{
    SZKTLShpSettings settings;
    std::wstring fromProj;
    std::vector<SZKLGZkgComp> comps;
};

CZKTLShpDeal::CZKTLShpDeal() : m_data(std::make_unique<Data>()) {}

CZKTLShpDeal::~CZKTLShpDeal() = default;

void CZKTLShpDeal::SetHeightFeatureName(const std::wstring& name)
{
    m_data->settings.heightField = name;
}

void CZKTLShpDeal::SetUnderFeatureName(const std::wstring& name)
{
    m_data->settings.underField = name;
}

void CZKTLShpDeal::SetFloorFeatureName(const std::wstring& name, double floorHeight)
{
    m_data->settings.floorField = name;
    m_data->settings.floorHeight = floorHeight;
}

void CZKTLShpDeal::SetClrFeatureName(const std::wstring& name)
{
    m_data->settings.colourField = name;
}

void CZKTLShpDeal::SetToProj(const std::wstring& proj4)
{
    m_data->settings.toProj = proj4;
}

void CZKTLShpDeal::SetToProjCenterPt(const CZKIMPosition& centre)
{
    m_data->settings.centre = centre;
}

bool CZKTLShpDeal::LoadShp(const std::wstring& path)
{
    IZKTLGdal* gdal = GdalLibrary();
    // The list is not cleared here, so the reader receives it with the components of earlier calls
    // still inside.
    return gdal != nullptr && gdal->ReadShapefile(path, m_data->settings, m_data->fromProj, m_data->comps);
}

const std::vector<SZKLGZkgComp>& CZKTLShpDeal::GetCompList() const
{
    return m_data->comps;
}

const std::wstring& CZKTLShpDeal::GetFromProj() const
{
    return m_data->fromProj;
}

}  // namespace ZKSmartTool
