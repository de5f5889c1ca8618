#include "core/tool/gis/CZKTLShpDeal.h"

#include <charconv>
#include <cwctype>

#include <cpl_conv.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/gis/CZKTLGdalTool.h"
#include "core/tool/gis/CZKTLProj4Wrapper.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "core/tool/util/detail/NativePath.h"

namespace ZKSmartTool {
namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMPolyline3D;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartZkg::SZKLGZkgComp;
using ZKSmartZkg::SZKLGZkgGeo;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

// Native model coordinates are millimetres.
constexpr double kMetresToModel = 1000.0;

struct ShpDatasetCloser
{
    void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};

struct FeatureDeleter
{
    void operator()(OGRFeature* feature) const { OGRFeature::DestroyFeature(feature); }
};

// The leading number of a text, 0 without one, read in the "C" locale.
template <typename T>
T leadingNumber(const std::wstring& text)
{
    std::size_t start = 0;
    while (start < text.size() && std::iswspace(text[start]))
        ++start;
    if (start < text.size() && text[start] == L'+')
        ++start;
    const std::string utf8 = CZKTLStrTool::CvtWStrToUtf8(text.substr(start));
    T value{};
    if (std::from_chars(utf8.data(), utf8.data() + utf8.size(), value).ec != std::errc())
        return T{};
    return value;
}

// PROJ.4 text of a ".prj" file, or false.
bool readPrjFile(const std::wstring& path, std::wstring& proj4)
{
    OGRSpatialReference reference;
    const std::string native = detail::toNativePath(path).string();
    // A ".prj" comes with outside data: it may name a file but never make GDAL fetch a URL.
    const char* options[] = {"ALLOW_NETWORK_ACCESS=NO", nullptr};
    if (reference.SetFromUserInput(native.c_str(), options) != OGRERR_NONE ||
        reference.morphFromESRI() != OGRERR_NONE)
        return false;
    char* text = nullptr;
    const OGRErr exported = reference.exportToProj4(&text);
    if (exported == OGRERR_NONE && text != nullptr)
        proj4 = CZKTLStrTool::CvtUtf8ToWStr(text);
    CPLFree(text);
    return exported == OGRERR_NONE;
}

}  // namespace

struct CZKTLShpDeal::Data
{
    std::wstring heightField;
    std::wstring underField;
    std::wstring floorField;
    double floorHeight = 0.0;
    std::wstring colourField;
    std::wstring toProj;
    std::wstring fromProj;
    CZKIMPosition centre;
    std::unique_ptr<CZKTLProj4Wrapper> wrapper;
    bool projReady = false;
    std::vector<SZKLGZkgComp> comps;

    CZKIMPosition transform(const CZKIMPosition& point) const
    {
        if (!projReady)
            return point;
        return wrapper->TranformPt(point) - centre.AsVector();
    }
    void fillComp(OGRFeature& feature, SZKLGZkgComp& comp) const;
    void fillGeo(const OGRGeometry& geometry, double height, double under, SZKLGZkgGeo& geo) const;
    void addPolygon(const OGRPolygon& polygon, double height, double under, SZKLGZkgGeo& geo) const;
};

void CZKTLShpDeal::Data::fillComp(OGRFeature& feature, SZKLGZkgComp& comp) const
{
    comp.attrGuid.SetText(std::to_wstring(feature.GetFID()));
    double height = 0.0;
    double under = 0.0;
    for (int i = 0; i < feature.GetFieldCount(); ++i) {
        const std::wstring name = CZKTLStrTool::CvtUtf8ToWStr(feature.GetFieldDefnRef(i)->GetNameRef());
        const std::wstring value = CZKTLStrTool::CvtUtf8ToWStr(feature.GetFieldAsString(i));
        if (name.empty() || value.empty())
            continue;
        comp.properties.emplace(name, value);
        if (name == heightField) {
            height = leadingNumber<double>(value);
        } else if (name == underField) {
            under = leadingNumber<double>(value);
        } else if (name == colourField) {
            std::vector<std::wstring> parts;
            CZKTLStrTool::SplitStrToStrAry(value, parts, L",");
            if (parts.size() >= 3) {
                comp.attr.color.r = static_cast<std::uint8_t>(leadingNumber<int>(parts[0]));
                comp.attr.color.g = static_cast<std::uint8_t>(leadingNumber<int>(parts[1]));
                comp.attr.color.b = static_cast<std::uint8_t>(leadingNumber<int>(parts[2]));
                if (parts.size() >= 4)
                    comp.attr.color.a = static_cast<std::uint8_t>(leadingNumber<int>(parts[3]));
                comp.attr.flags |= ZKSmartZkg::SZKLGZkgAttr::kColor;
            }
        } else if (name == floorField) {
            height = leadingNumber<int>(value) * floorHeight;
        }
    }

    const OGRGeometry* geometry = feature.GetGeometryRef();
    const bool heightless = heightField.empty() && floorField.empty();
    if (geometry == nullptr || !(heightless || height > 0.0))
        return;
    comp.geos.emplace_back();
    SZKLGZkgGeo& geo = comp.geos.back().geo;
    fillGeo(*geometry, height, under, geo);
    if (geo.trangles.empty() && geo.polylines.empty())
        comp.geos.pop_back();
}

void CZKTLShpDeal::Data::fillGeo(const OGRGeometry& geometry, double height, double under, SZKLGZkgGeo& geo) const
{
    switch (wkbFlatten(geometry.getGeometryType())) {
    case wkbPolygon:
        addPolygon(*geometry.toPolygon(), height, under, geo);
        break;
    case wkbLineString: {
        const OGRLineString& line = *geometry.toLineString();
        if (line.getNumPoints() < 2)
            break;
        CZKIMPolyline3D polyline;
        for (int i = 0; i < line.getNumPoints(); ++i)
            polyline.AddPoint(transform(CZKIMPosition(line.getX(i), line.getY(i), line.getZ(i))));
        polyline.TransformBy(ZKIM::GeometryPrimitiveResource::scale_transf(kMetresToModel));
        geo.polylines.push_back(std::move(polyline));
        break;
    }
    case wkbMultiLineString:
    case wkbMultiPolygon:
    case wkbGeometryCollection:
        for (const OGRGeometry* member : *geometry.toGeometryCollection())
            fillGeo(*member, height, under, geo);
        break;
    default:
        break;
    }
}

void CZKTLShpDeal::Data::addPolygon(const OGRPolygon& polygon, double height, double under, SZKLGZkgGeo& geo) const
{
    const OGRLinearRing* ring = polygon.getExteriorRing();
    if (ring == nullptr || ring->getNumPoints() < 2)
        return;
    std::vector<CZKIMPosition> points;
    for (int i = 0; i < ring->getNumPoints(); ++i)
        points.push_back(transform(CZKIMPosition(ring->getX(i), ring->getY(i), under)));

    const CZKIMTransf toModel = ZKIM::GeometryPrimitiveResource::scale_transf(kMetresToModel);
    if (height > 0.0) {
        SZKLGZkgGeoTrangle prism;
        const CZKIMTransf up = ZKIM::GeometryPrimitiveResource::translate_transf(
            ZKIM::GeometryPrimitiveResource::CZKIMVector(0.0, 0.0, height));
        if (!CZKTLGeoTool::ExToTriangle(up, points, prism))
            return;
        prism.Transform(toModel);
        geo.trangles.push_back(std::move(prism));
    } else {
        CZKIMPolyline3D outline(points);
        outline.TransformBy(toModel);
        geo.polylines.push_back(std::move(outline));
    }
}

CZKTLShpDeal::CZKTLShpDeal() : m_data(std::make_unique<Data>())
{
    CZKTLGdalTool::GetInstance()->InitGDAL();
}

CZKTLShpDeal::~CZKTLShpDeal() = default;

void CZKTLShpDeal::SetHeightFeatureName(const std::wstring& name)
{
    m_data->heightField = name;
}

void CZKTLShpDeal::SetUnderFeatureName(const std::wstring& name)
{
    m_data->underField = name;
}

void CZKTLShpDeal::SetFloorFeatureName(const std::wstring& name, double floorHeight)
{
    m_data->floorField = name;
    m_data->floorHeight = floorHeight;
}

void CZKTLShpDeal::SetClrFeatureName(const std::wstring& name)
{
    m_data->colourField = name;
}

void CZKTLShpDeal::SetToProj(const std::wstring& proj4)
{
    m_data->toProj = proj4;
}

void CZKTLShpDeal::SetToProjCenterPt(const CZKIMPosition& centre)
{
    m_data->centre = centre;
}

bool CZKTLShpDeal::LoadShp(const std::wstring& path)
{
    Data& data = *m_data;
    if (!data.toProj.empty() && data.fromProj.empty()) {
        const std::wstring prj = CZKTLFileTool::GetFileDir(path) + CZKTLFileTool::GetPureName(path) + L".prj";
        if (!readPrjFile(prj, data.fromProj))
            return false;
    }
    if (!data.toProj.empty() && !data.fromProj.empty() && data.toProj != data.fromProj) {
        // A fresh wrapper, so that a changed target projection takes effect.
        data.wrapper = std::make_unique<CZKTLProj4Wrapper>();
        data.projReady = data.wrapper->Init(CZKTLStrTool::CvtWStrToUtf8(data.fromProj).c_str(),
                                            CZKTLStrTool::CvtWStrToUtf8(data.toProj).c_str());
        if (!data.projReady)
            return false;
    }

    const std::string native = detail::toNativePath(path).string();
    std::unique_ptr<GDALDataset, ShpDatasetCloser> dataset(
        GDALDataset::Open(native.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    if (!dataset)
        return false;
    OGRLayer* layer = dataset->GetLayer(0);
    if (layer == nullptr)
        return false;
    const GIntBig count = layer->GetFeatureCount(TRUE);
    for (GIntBig index = 0; index < count; ++index) {
        std::unique_ptr<OGRFeature, FeatureDeleter> feature(layer->GetFeature(index));
        if (!feature)
            continue;
        data.comps.emplace_back();
        data.fillComp(*feature, data.comps.back());
        if (data.comps.back().geos.empty())
            data.comps.pop_back();
    }
    return true;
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
