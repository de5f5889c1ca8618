/*
 * Holds the local frame to PROJ called directly, then checks the values that have to come out
 * exactly. ProjReference projects origin and point separately, and their difference is what
 * GeoToLocal should give. LocalToGeo receives both the frame's own result and PROJ's, so that
 * errors which cancel between the two directions still show.
 */
#include <gtest/gtest.h>
#include <proj.h>

#include <string>

#include "core/engine/earth/CZKUNLocalProj.h"

using Unigine::Math::dvec3;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartUnigine::CZKUNLocalProj;

namespace {

// A projection run by PROJ itself, the reference the local frame is held to.
class ProjReference {
public:
    explicit ProjReference(const std::string& definition)
        : m_context(proj_context_create()), m_projection(proj_create(m_context, definition.c_str())) {}
    ~ProjReference() {
        proj_destroy(m_projection);
        proj_context_destroy(m_context);
    }
    // PROJ gives null for a definition it cannot read; this has to be checked before Forward is
    // called.
    bool IsValid() const { return m_projection != nullptr; }
    dvec3 Forward(const dvec3& geo) const {
        // PROJ takes angles in radians here, longitude first; the height stays in metres.
        const PJ_COORD projected =
            proj_trans(m_projection, PJ_FWD, proj_coord(proj_torad(geo.x), proj_torad(geo.y), geo.z, 0));
        return dvec3(projected.xyz.x, projected.xyz.y, projected.xyz.z);
    }

private:
    // Declared before m_projection because members are initialised in the order of declaration and
    // proj_create needs the context.
    PJ_CONTEXT* m_context;
    PJ* m_projection;
};

CZKIMPosition position(const dvec3& v) {
    return CZKIMPosition(v.x, v.y, v.z);
}

void expectNear(const dvec3& actual, const dvec3& expected, double tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

}  // namespace

TEST(LocalProjection, MatchesProjOnEitherSideOfTheOrigin) {
    struct Case {
        const char* what;
        dvec3 origin;
        dvec3 point;
        // Empty: the UTM frame, held to PROJ's UTM of the origin's zone.
        std::wstring projection;
        // For the UTM cases the zone is that of the origin: (116.3913 + 180) / 6 is 49.4, which
        // makes zone 50.
        std::string reference;
        // The tolerance to local and the one back; each is applied to the height in metres as
        // well.
        double metres;
        double degrees;
    };
    // The UTM frame runs on the ellipsoid's own series, good to centimetres
    // over a city and to a decimetre back; a PROJ.4 text runs through PROJ and
    // matches it exactly.
    const Case cases[] = {
        {"city centre, UTM", {116.3913, 39.9075, 50.0}, {116.4210, 39.8890, 80.0}, L"",
         "+proj=utm +zone=50 +datum=WGS84", 0.05, 2e-6},
        {"antimeridian, UTM", {179.95, -16.5, 0.0}, {-179.92, -16.45, 12.0}, L"",
         "+proj=utm +zone=60 +south +datum=WGS84", 0.05, 2e-6},
        {"southern point, UTM", {151.2093, -33.8688, 0.0}, {151.1800, -33.9100, -3.0}, L"",
         "+proj=utm +zone=56 +south +datum=WGS84", 0.05, 2e-6},
        {"city centre, PROJ.4", {116.3913, 39.9075, 50.0}, {116.4210, 39.8890, 80.0},
         L"+proj=tmerc +lon_0=116.4 +lat_0=39.9 +k=1 +x_0=0 +y_0=0 +ellps=WGS84 +units=m",
         "+proj=tmerc +lon_0=116.4 +lat_0=39.9 +k=1 +x_0=0 +y_0=0 +ellps=WGS84 +units=m", 1e-6, 1e-9},
        {"antimeridian, PROJ.4", {179.95, 10.0, 0.0}, {-179.92, 10.05, 7.0},
         L"+proj=tmerc +lon_0=180 +k=0.9996 +x_0=500000 +datum=WGS84 +units=m",
         "+proj=tmerc +lon_0=180 +k=0.9996 +x_0=500000 +datum=WGS84 +units=m", 1e-6, 1e-9},
        {"southern point, PROJ.4", {151.2093, -33.8688, 0.0}, {151.1800, -33.9100, -3.0},
         L"+proj=utm +zone=56 +south +datum=WGS84 +units=m", "+proj=utm +zone=56 +south +datum=WGS84", 1e-6, 1e-9},
    };
    for (const Case& c : cases) {
        const ProjReference reference(c.reference);
        ASSERT_TRUE(reference.IsValid()) << c.what;
        const CZKUNLocalProj frame(position(c.origin), c.projection);
        // Both points go through the same reference zone, also where the point lies across the
        // antimeridian from the origin.
        const dvec3 expected = reference.Forward(c.point) - reference.Forward(c.origin);
        const dvec3 local = frame.GeoToLocal(c.point);
        expectNear(local, expected, c.metres, c.what);
        expectNear(frame.LocalToGeo(local), c.point, c.degrees, std::string(c.what) + ", back");
        // Starts from PROJ's result, so the way back is tested without the frame's own forward
        // conversion.
        expectNear(frame.LocalToGeo(expected), c.point, c.degrees, std::string(c.what) + ", PROJ's point back");
    }
}

TEST(LocalProjection, LocalOriginIsTheOriginItselfAndTheIdentityKeepsValues) {
    const dvec3 origin(116.3913, 39.9075, 50.0);
    for (const wchar_t* projection : {L"", L"+proj=merc +datum=WGS84"}) {
        const CZKUNLocalProj frame(position(origin), projection);
        // Compared exactly, because the zero point returns the stored origin without any
        // projection.
        EXPECT_EQ(frame.LocalToGeo(dvec3(0.0, 0.0, 0.0)), origin) << (*projection ? "PROJ.4" : "UTM");
        expectNear(frame.GeoToLocal(origin), dvec3(0.0, 0.0, 0.0), 1e-6, "origin to local");
    }
    const CZKUNLocalProj identity(position(origin), ZKSmartUnigine::kLocalProjIdentity);
    // In the identity frame zero is a place like any other and must not turn into the origin.
    EXPECT_EQ(identity.LocalToGeo(dvec3(0.0, 0.0, 0.0)), dvec3(0.0, 0.0, 0.0));
    EXPECT_EQ(identity.GeoToLocal(dvec3(1.5, -2.5, 3.0)), dvec3(1.5, -2.5, 3.0));
}
