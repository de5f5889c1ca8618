#include "core/tool/gis/CZKTLProj4Wrapper.h"

#include <string>

#include <proj.h>

#include "core/tool/gis/IZKTLCesiumEllipsoid.h"
#include "core/tool/gis/detail/CrsCache.h"

namespace ZKSmartTool {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

struct CZKTLProj4Wrapper::Handles
{
    PJ_CONTEXT* context = nullptr;
    PJ* source = nullptr;
    PJ* destination = nullptr;
    // Source to destination, longitude before latitude on both sides.
    PJ* transformation = nullptr;
    bool geographicDestination = false;
};

namespace {

// A PROJ.4 string names a reference system only with "+type=crs"; other texts
// (codes, WKT) are passed on as they are.
std::string asCrsDefinition(const char* definition)
{
    std::string text = definition == nullptr ? std::string() : std::string(definition);
    const auto start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return std::string();
    const bool proj4 = text[start] == '+' || text.compare(start, 5, "proj=") == 0;
    if (proj4 && text.find("type=crs") == std::string::npos)
        text += " +type=crs";
    return text;
}

PJ* makeCrs(PJ_CONTEXT* context, const std::string& definition)
{
    PJ* crs = proj_create(context, definition.c_str());
    if (crs != nullptr && !proj_is_crs(crs)) {
        proj_destroy(crs);
        return nullptr;
    }
    return crs;
}

// PROJ makes each definition once for the process; wrappers get copies.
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
    const PJ_COORD result = proj_trans(transformation, direction, proj_coord(x, y, z, 0.0));
    return CZKIMPosition(result.xyz.x, result.xyz.y, result.xyz.z);
}

}  // namespace

CZKTLProj4Wrapper::CZKTLProj4Wrapper() : m_handles(std::make_unique<Handles>()) {}

CZKTLProj4Wrapper::~CZKTLProj4Wrapper()
{
    proj_destroy(m_handles->transformation);
    proj_destroy(m_handles->destination);
    proj_destroy(m_handles->source);
    if (m_handles->context != nullptr)
        proj_context_destroy(m_handles->context);
}

bool CZKTLProj4Wrapper::Init(const char* sourceDefinition, const char* destinationDefinition)
{
    Handles& h = *m_handles;
    if (h.context == nullptr) {
        h.context = proj_context_create();
        if (h.context == nullptr)
            return false;
        // Failures are reported by the results only.
        proj_log_level(h.context, PJ_LOG_NONE);
    }
    if (h.source == nullptr)
        h.source = createCrs(h.context, sourceDefinition);
    if (h.source == nullptr)
        return false;
    if (h.destination == nullptr)
        h.destination = createCrs(h.context, destinationDefinition);
    if (h.destination == nullptr)
        return false;
    if (h.transformation == nullptr) {
        PJ* operation = proj_create_crs_to_crs_from_pj(h.context, h.source, h.destination, nullptr, nullptr);
        if (operation == nullptr)
            return false;
        h.transformation = proj_normalize_for_visualization(h.context, operation);
        proj_destroy(operation);
    }
    h.geographicDestination = isGeographic(h.destination);
    return h.transformation != nullptr;
}

CZKIMPosition CZKTLProj4Wrapper::TranformPt(const CZKIMPosition& degrees) const
{
    const CZKIMPosition result =
        transform(m_handles->transformation, PJ_FWD, degrees.GetX(), degrees.GetY(), degrees.GetZ());
    if (!m_handles->geographicDestination)
        return result;
    return CZKIMPosition(result.GetX() * kRadiansPerDegree, result.GetY() * kRadiansPerDegree, result.GetZ());
}

CZKIMPosition CZKTLProj4Wrapper::InverseTranformPt(const CZKIMPosition& destination) const
{
    const double scale = m_handles->geographicDestination ? kDegreesPerRadian : 1.0;
    return transform(m_handles->transformation, PJ_INV, destination.GetX() * scale, destination.GetY() * scale,
                     destination.GetZ());
}

}  // namespace ZKSmartTool
