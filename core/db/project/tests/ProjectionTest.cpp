// The project's projection: made from its definition on first use, again after Reset.
#include <gtest/gtest.h>

#include "core/db/project/CZKDBProjection.h"

namespace {

using ZKSmartDB::CZKDBProjection;
using Position = CZKDBProjection::CZKIMPosition;

TEST(Projection, ProjectsToThePlaneAndBackReadingTheDefinitionOncePerReset)
{
    std::wstring definition = L"+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs";
    int reads = 0;
    CZKDBProjection projection([&] {
        ++reads;
        return definition;
    });
    const Position geo(117.0, 39.0, 12.0);
    const Position plane = projection.ToPlane(geo);
    // Zone 50's central meridian is 117 degrees: the false easting, and about 4318 km north.
    EXPECT_NEAR(plane.GetX(), 500000.0, 0.01);
    EXPECT_NEAR(plane.GetY(), 4317000.0, 2000.0);
    const Position back = projection.ToGeo(plane);
    EXPECT_NEAR(back.GetX(), geo.GetX(), 1e-9);
    EXPECT_NEAR(back.GetY(), geo.GetY(), 1e-9);
    EXPECT_EQ(reads, 1);

    definition = L"+proj=utm +zone=51 +datum=WGS84 +units=m +no_defs";
    EXPECT_NEAR(projection.ToPlane(geo).GetX(), 500000.0, 0.01);
    projection.Reset();
    EXPECT_LT(projection.ToPlane(geo).GetX(), 300000.0);
    EXPECT_EQ(reads, 2);
}

}  // namespace
