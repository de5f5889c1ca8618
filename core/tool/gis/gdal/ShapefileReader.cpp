/*
 * Turns the features of a shapefile's first layer into components with properties, colour and
 * geometry in millimetres. ReadShapefile settles the source projection, prepares a reprojection if
 * source and target differ, then gives each feature to fillComp, which reads the attributes and
 * passes the shape to fillGeo. Polygons become extruded prisms when they have a height and
 * outlines otherwise; lines become polylines. Features that yield no geometry are dropped again.
 */
#include "core/tool/gis/gdal/ShapefileReader.h"

#include <charconv>
#include <cwctype>
#include <memory>

#include <cpl_conv.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/gis/gdal/ProjTransform.h"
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

// Features must go back through GDAL's own destroy function, so that they are freed on the heap
// GDAL allocated them from.
struct FeatureDeleter
{
    void operator()(OGRFeature* feature) const { OGRFeature::DestroyFeature(feature); }
};

// The leading number of a text, 0 without one, read in the "C" locale.
template <typename T>
T leadingNumber(const std::wstring& text)
{
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are skipped here. It
    // stops at the first character that does not fit: " +12.5m" gives 12.5 as double and 12 as
    // int. A number out of range gives 0.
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
    // exportToProj4 allocates the text and the caller frees it, on failure too; CPLFree accepts
    // null.
    CPLFree(text);
    return exported == OGRERR_NONE;
}

// One reading: the settings and the reprojection to the target, if any.
struct ShapefileReading
{
    // Held by reference, so the settings must outlive the reading.
    const SZKTLShpSettings& settings;
    std::unique_ptr<ProjTransform> projection;

    // The centre is subtracted only from reprojected points, so it is given in target coordinates:
    // x 500100 with a centre x of 500000 becomes 100. Without a projection the point is returned
    // unchanged and the centre plays no part.
    CZKIMPosition transform(const CZKIMPosition& point) const
    {
        if (!projection)
            return point;
        return projection->TranformPt(point) - settings.centre.AsVector();
    }
    void fillComp(OGRFeature& feature, SZKLGZkgComp& comp) const;
    void fillGeo(const OGRGeometry& geometry, double height, double under, SZKLGZkgGeo& geo) const;
    void addPolygon(const OGRPolygon& polygon, double height, double under, SZKLGZkgGeo& geo) const;
};

void ShapefileReading::fillComp(OGRFeature& feature, SZKLGZkgComp& comp) const
{
    comp.attrGuid.SetText(std::to_wstring(feature.GetFID()));
    double height = 0.0;
    double under = 0.0;
    for (int i = 0; i < feature.GetFieldCount(); ++i) {
        const std::wstring name = CZKTLStrTool::CvtUtf8ToWStr(feature.GetFieldDefnRef(i)->GetNameRef());
        const std::wstring value = CZKTLStrTool::CvtUtf8ToWStr(feature.GetFieldAsString(i));
        // Skipping empty names also means that a setting left empty matches no field, which is how
        // an unused role is switched off.
        if (name.empty() || value.empty())
            continue;
        comp.properties.emplace(name, value);
        // A field takes the first role it matches in this chain. If both a height field and a
        // floor field are filled in, the one later in the layer's field order decides the height.
        if (name == settings.heightField) {
            height = leadingNumber<double>(value);
        } else if (name == settings.underField) {
            under = leadingNumber<double>(value);
        } else if (name == settings.colourField) {
            std::vector<std::wstring> parts;
            CZKTLStrTool::SplitStrToStrAry(value, parts, L",");
            // "255,128,0" sets red, green and blue and leaves alpha as it was; a fourth part sets
            // alpha. With fewer than three parts neither the colour nor its flag is touched.
            if (parts.size() >= 3) {
                comp.attr.color.r = static_cast<std::uint8_t>(leadingNumber<int>(parts[0]));
                comp.attr.color.g = static_cast<std::uint8_t>(leadingNumber<int>(parts[1]));
                comp.attr.color.b = static_cast<std::uint8_t>(leadingNumber<int>(parts[2]));
                if (parts.size() >= 4)
                    comp.attr.color.a = static_cast<std::uint8_t>(leadingNumber<int>(parts[3]));
                comp.attr.flags |= ZKSmartZkg::SZKLGZkgAttr::kColor;
            }
        } else if (name == settings.floorField) {
            // The value is a number of floors: "6" with a floor height of 3.0 gives a height of
            // 18.
            height = leadingNumber<int>(value) * settings.floorHeight;
        }
    }

    const OGRGeometry* geometry = feature.GetGeometryRef();
    // With neither a height nor a floor field configured, features are taken at height 0 and
    // polygons become outlines. Once one is configured, a feature without a positive height gets
    // no geometry and the caller drops it.
    const bool heightless = settings.heightField.empty() && settings.floorField.empty();
    if (geometry == nullptr || !(heightless || height > 0.0))
        return;
    // The entry is made first so that fillGeo can fill it in place, and removed below if nothing
    // was added. The reference stays valid because comp.geos does not grow in between.
    comp.geos.emplace_back();
    SZKLGZkgGeo& geo = comp.geos.back().geo;
    fillGeo(*geometry, height, under, geo);
    if (geo.trangles.empty() && geo.polylines.empty())
        comp.geos.pop_back();
}

void ShapefileReading::fillGeo(const OGRGeometry& geometry, double height, double under, SZKLGZkgGeo& geo) const
{
    // Flattening strips the Z and M variants from the type, so a polygon with heights reaches the
    // same case as a flat one.
    switch (wkbFlatten(geometry.getGeometryType())) {
    case wkbPolygon:
        addPolygon(*geometry.toPolygon(), height, under, geo);
        break;
    case wkbLineString: {
        const OGRLineString& line = *geometry.toLineString();
        if (line.getNumPoints() < 2)
            break;
        CZKIMPolyline3D polyline;
        // Lines keep the z of their own vertices; `height` and `under` do not affect them.
        for (int i = 0; i < line.getNumPoints(); ++i)
            polyline.AddPoint(transform(CZKIMPosition(line.getX(i), line.getY(i), line.getZ(i))));
        polyline.TransformBy(ZKIM::GeometryPrimitiveResource::scale_transf(kMetresToModel));
        geo.polylines.push_back(std::move(polyline));
        break;
    }
    case wkbMultiLineString:
    case wkbMultiPolygon:
    case wkbGeometryCollection:
        // Recursion handles nested collections, and the parts of one feature gather in the same
        // geo.
        for (const OGRGeometry* member : *geometry.toGeometryCollection())
            fillGeo(*member, height, under, geo);
        break;
    // Points and other types add nothing, so a feature made only of them ends up without geometry.
    default:
        break;
    }
}

void ShapefileReading::addPolygon(const OGRPolygon& polygon, double height, double under, SZKLGZkgGeo& geo) const
{
    // The polygon's shape is taken from its exterior ring alone.
    const OGRLinearRing* ring = polygon.getExteriorRing();
    if (ring == nullptr || ring->getNumPoints() < 2)
        return;
    std::vector<CZKIMPosition> points;
    // `under` replaces the ring's own z, which puts the base at one level before any reprojection.
    for (int i = 0; i < ring->getNumPoints(); ++i)
        points.push_back(transform(CZKIMPosition(ring->getX(i), ring->getY(i), under)));

    const CZKIMTransf toModel = ZKIM::GeometryPrimitiveResource::scale_transf(kMetresToModel);
    if (height > 0.0) {
        SZKLGZkgGeoTrangle prism;
        // The extrusion vector is in metres like the points, so scaling comes after the extrusion:
        // a height of 3 becomes 3000 in the model. Scaling the points first would leave the prism
        // a thousandth of its height.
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

}  // namespace

bool ReadShapefile(const std::wstring& path, const SZKTLShpSettings& settings, std::wstring& fromProj,
                   std::vector<SZKLGZkgComp>& comps)
{
    // Without a target no reprojection is needed and the ".prj" file is not opened. With one, an
    // unreadable ".prj" ends the reading before any component is added. The text found is handed
    // back to the caller through `fromProj`.
    if (!settings.toProj.empty() && fromProj.empty()) {
        const std::wstring prj = CZKTLFileTool::GetFileDir(path) + CZKTLFileTool::GetPureName(path) + L".prj";
        if (!readPrjFile(prj, fromProj))
            return false;
    }
    ShapefileReading reading{settings, nullptr};
    // The definitions are compared as text. Equal texts leave the projection null, so the
    // coordinates are used as they stand and the centre is not subtracted.
    if (!settings.toProj.empty() && !fromProj.empty() && settings.toProj != fromProj) {
        reading.projection = std::make_unique<ProjTransform>();
        // The temporary UTF-8 strings live until Init returns, so their pointers are valid only
        // during the call.
        if (!reading.projection->Init(CZKTLStrTool::CvtWStrToUtf8(fromProj).c_str(),
                                      CZKTLStrTool::CvtWStrToUtf8(settings.toProj).c_str()))
            return false;
    }

    const std::string native = detail::toNativePath(path).string();
    std::unique_ptr<GDALDataset, ShpDatasetCloser> dataset(
        GDALDataset::Open(native.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    if (!dataset)
        return false;
    // The layer belongs to the dataset and is not freed here; the dataset has to stay open while
    // layer and features are in use.
    OGRLayer* layer = dataset->GetLayer(0);
    if (layer == nullptr)
        return false;
    const GIntBig count = layer->GetFeatureCount(TRUE);
    for (GIntBig index = 0; index < count; ++index) {
        // The shapefile driver numbers features from 0, so the index serves as feature id. An id
        // without a feature, such as a deleted record, gives null and is passed over.
        std::unique_ptr<OGRFeature, FeatureDeleter> feature(layer->GetFeature(index));
        if (!feature)
            continue;
        comps.emplace_back();
        reading.fillComp(*feature, comps.back());
        // Only the entry just appended is removed, so components already in the caller's vector
        // stay.
        if (comps.back().geos.empty())
            comps.pop_back();
    }
    // True means that the layer was read, even if no feature yielded a component.
    return true;
}

}  // namespace ZKSmartTool
