/*
 * Converts points between two reference systems with PROJ, using degrees on the source side and
 * radians on the destination side when that is geographic. Init turns both definitions into
 * reference systems and builds one transformation with longitude first; TranformPt runs it forward
 * and InverseTranformPt backward. Init must have returned true before either is called. The
 * helpers normalise definition texts and reject those that are no reference system.
 */
#include "core/tool/gis/gdal/ProjTransform.h"

#include <string>

#include "core/tool/gis/IZKTLCesiumEllipsoid.h"
#include "core/tool/gis/gdal/detail/CrsCache.h"

namespace ZKSmartTool {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

namespace {

// A PROJ.4 string names a reference system only with "+type=crs"; other texts
// (codes, WKT) are passed on as they are.
std::string asCrsDefinition(const char* definition)
{
    std::string text = definition == nullptr ? std::string() : std::string(definition);
    const auto start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return std::string();
    // Both "+proj=..." and "proj=..." count as PROJ.4. "+proj=longlat +datum=WGS84" becomes
    // "+proj=longlat +datum=WGS84 +type=crs", while "EPSG:4326" stays as it is.
    const bool proj4 = text[start] == '+' || text.compare(start, 5, "proj=") == 0;
    if (proj4 && text.find("type=crs") == std::string::npos)
        text += " +type=crs";
    return text;
}

PJ* makeCrs(PJ_CONTEXT* context, const std::string& definition)
{
    PJ* crs = proj_create(context, definition.c_str());
    // proj_create also accepts plain operations such as pipelines, which cannot serve as an end of
    // a transformation between systems.
    if (crs != nullptr && !proj_is_crs(crs)) {
        proj_destroy(crs);
        return nullptr;
    }
    return crs;
}

// PROJ makes each definition once for the process; transformations get copies.
PJ* createCrs(PJ_CONTEXT* context, const char* definition)
{
    static detail::CrsCache cache(makeCrs);
    return cache.Create(context, asCrsDefinition(definition));
}

bool isGeographic(const PJ* crs)
{
    const PJ_TYPE type = proj_get_type(crs);
    return type == PJ_TYPE_GEOGRAPHIC_CRS || type == PJ_TYPE_GEOGRAPHIC_2D_CRS || type == PJ_TYPE_GEOGRAPHIC_3D_CRS;
}

CZKIMPosition transform(PJ* transformation, PJ_DIRECTION direction, double x, double y, double z)
{
    // The fourth coordinate is time, unused here. When PROJ cannot transform a point it returns
    // HUGE_VAL coordinates, so a failure shows up as infinite values.
    const PJ_COORD result = proj_trans(transformation, direction, proj_coord(x, y, z, 0.0));
    return CZKIMPosition(result.xyz.x, result.xyz.y, result.xyz.z);
}

}  // namespace

ProjTransform::~ProjTransform()
{
    // The PROJ objects go before the context they were made in. proj_destroy accepts null, so a
    // partly finished Init is cleaned up as well.
    proj_destroy(m_transformation);
    proj_destroy(m_destination);
    proj_destroy(m_source);
    if (m_context != nullptr)
        proj_context_destroy(m_context);
}

// Each part already made is kept, so a call after a failure resumes at the missing part. If only
// the destination failed, the next call reads a new destination definition but no longer looks at
// the source one.
bool ProjTransform::Init(const char* sourceDefinition, const char* destinationDefinition)
{
    if (m_context == nullptr) {
        m_context = proj_context_create();
        if (m_context == nullptr)
            return false;
        // Failures are reported by the results only.
        proj_log_level(m_context, PJ_LOG_NONE);
    }
    if (m_source == nullptr)
        m_source = createCrs(m_context, sourceDefinition);
    if (m_source == nullptr)
        return false;
    if (m_destination == nullptr)
        m_destination = createCrs(m_context, destinationDefinition);
    if (m_destination == nullptr)
        return false;
    if (m_transformation == nullptr) {
        PJ* operation = proj_create_crs_to_crs_from_pj(m_context, m_source, m_destination, nullptr, nullptr);
        if (operation == nullptr)
            return false;
        // Without this step the authority's axis order would apply, and EPSG:4326 would expect
        // latitude first. The result is a new object, so the operation it came from is destroyed.
        m_transformation = proj_normalize_for_visualization(m_context, operation);
        proj_destroy(operation);
    }
    m_geographicDestination = isGeographic(m_destination);
    return m_transformation != nullptr;
}

CZKIMPosition ProjTransform::TranformPt(const CZKIMPosition& degrees) const
{
    const CZKIMPosition result = transform(m_transformation, PJ_FWD, degrees.GetX(), degrees.GetY(), degrees.GetZ());
    if (!m_geographicDestination)
        return result;
    // PROJ gives degrees for a geographic destination: a longitude of 180 leaves here as about
    // 3.14159. The height is not an angle and stays unscaled.
    return CZKIMPosition(result.GetX() * kRadiansPerDegree, result.GetY() * kRadiansPerDegree, result.GetZ());
}

CZKIMPosition ProjTransform::InverseTranformPt(const CZKIMPosition& destination) const
{
    // Undoes the scaling of TranformPt before going backward, so radians become the degrees PROJ
    // expects; projected coordinates pass with factor 1.
    const double scale = m_geographicDestination ? kDegreesPerRadian : 1.0;
    return transform(m_transformation, PJ_INV, destination.GetX() * scale, destination.GetY() * scale,
                     destination.GetZ());
}

}  // namespace ZKSmartTool
