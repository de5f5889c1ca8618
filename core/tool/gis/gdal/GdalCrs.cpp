/*
 * Wraps GDAL's spatial references and coordinate transformations behind abstract interfaces, and
 * converts projection texts between WKT and PROJ.4. A factory builds a GdalCrs and imports a
 * definition into it; Transform then joins two such systems into a converter for single points.
 * The factories and the converter hold a GdalMessages while they call GDAL, whereas the two text
 * functions leave messages to whatever handler is in place.
 */
#include "core/tool/gis/gdal/GdalCrs.h"

#include <cpl_conv.h>

#include "core/tool/gis/gdal/GdalMessages.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartTool {

namespace {

// Owns the transformation and destroys it once, which is why copying is deleted.
class GdalCoordTransform final : public IZKTLGdalCoordTransform
{
public:
    explicit GdalCoordTransform(OGRCoordinateTransformation* transformation) : m_transformation(transformation) {}
    ~GdalCoordTransform() override { OGRCoordinateTransformation::DestroyCT(m_transformation); }
    GdalCoordTransform(const GdalCoordTransform&) = delete;
    GdalCoordTransform& operator=(const GdalCoordTransform&) = delete;

    bool Transform(double& x, double& y, double& z) override
    {
        const GdalMessages quiet;
        // Each coordinate is passed as an array of length one, so the caller's values are
        // overwritten in place.
        return m_transformation->Transform(1, &x, &y, &z);
    }

private:
    OGRCoordinateTransformation* m_transformation;
};

// Takes GDAL's text, which it frees.
bool takeWide(char* text, std::wstring& out)
{
    if (text == nullptr)
        return false;
    out = CZKTLStrTool::CvtUtf8ToWStr(text);
    // The text comes from GDAL's allocator, so it needs CPLFree, and only after the copy above is
    // made.
    CPLFree(text);
    return true;
}

}  // namespace

GdalCrs::GdalCrs()
{
    // Longitude before latitude whatever the authority's axis order.
    m_reference.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
}

std::unique_ptr<IZKTLGdalCrs> GdalCrs::FromEpsg(int code)
{
    const GdalMessages quiet;
    auto crs = std::make_unique<GdalCrs>();
    if (crs->m_reference.importFromEPSG(code) != OGRERR_NONE)
        return nullptr;
    return crs;
}

std::unique_ptr<IZKTLGdalCrs> GdalCrs::FromWkt(const std::string& wkt)
{
    const GdalMessages quiet;
    auto crs = std::make_unique<GdalCrs>();
    // The short circuit lets morphFromESRI, which turns ESRI's names into the standard ones, run
    // only on a definition that was imported.
    if (crs->m_reference.importFromWkt(wkt.c_str()) != OGRERR_NONE || crs->m_reference.morphFromESRI() != OGRERR_NONE)
        return nullptr;
    return crs;
}

std::unique_ptr<IZKTLGdalCoordTransform> GdalCrs::Transform(const IZKTLGdalCrs& source,
                                                            const IZKTLGdalCrs& destination)
{
    const GdalMessages quiet;
    // The casts are unchecked, so both arguments must really be GdalCrs objects.
    OGRCoordinateTransformation* transformation = OGRCreateCoordinateTransformation(
        &static_cast<const GdalCrs&>(source).m_reference, &static_cast<const GdalCrs&>(destination).m_reference);
    if (transformation == nullptr)
        return nullptr;
    return std::make_unique<GdalCoordTransform>(transformation);
}

bool GdalCrs::NorthFirst() const
{
    // Reports the authority's axis order, not the order of x and y used here: EPSG 4326 gives true
    // although x stays the longitude.
    return m_reference.EPSGTreatsAsLatLong() || m_reference.EPSGTreatsAsNorthingEasting();
}

bool CvtWktToProj4(const std::wstring& wkt, std::wstring& proj4)
{
    const std::string text = CZKTLStrTool::CvtWStrToUtf8(wkt);
    OGRSpatialReference srs;
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    if (srs.importFromWkt(text.c_str()) != OGRERR_NONE || srs.morphFromESRI() != OGRERR_NONE)
        return false;
    char* result = nullptr;
    if (srs.exportToProj4(&result) != OGRERR_NONE) {
        // A failed export may leave text behind or a null pointer; CPLFree accepts both.
        CPLFree(result);
        return false;
    }
    return takeWide(result, proj4);
}

bool CvtProj4ToWkt(const std::wstring& proj4, std::wstring& wkt)
{
    const std::string text = CZKTLStrTool::CvtWStrToUtf8(proj4);
    OGRSpatialReference srs;
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    // Morphing before the export makes the resulting WKT come out in ESRI's dialect.
    if (srs.importFromProj4(text.c_str()) != OGRERR_NONE || srs.morphToESRI() != OGRERR_NONE)
        return false;
    char* result = nullptr;
    if (srs.exportToWkt(&result) != OGRERR_NONE) {
        CPLFree(result);
        return false;
    }
    return takeWide(result, wkt);
}

}  // namespace ZKSmartTool
