// The project's projection: made from its definition on first use, again after Reset.
#include <gtest/gtest.h>

#include <string>

#include "core/db/project/CZKDBProjection.h"

namespace {

using ZKSmartDB::CZKDBProjection;
using Position = CZKDBProjection::CZKIMPosition;

// The lambda counts its calls and reads the definition by reference, so the test can change the
// text and see when the projection notices.
TEST(Projection, ProjectsToThePlaneAndBackReadingTheDefinitionOncePerReset)
{
    std::wstring definition = L"+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs";
    int reads = 0;
    CZKDBProjection projection([&] {
        ++reads;
        return definition;
    });
    const Position geo(117.0, 39.0, 12.0);
    std::wstring error;
    // value() throws when there is no point, which fails the test at once.
    const Position plane = projection.ToPlane(geo, error).value();
    // Zone 50's central meridian is 117 degrees: the false easting, and about 4318 km north.
    EXPECT_NEAR(plane.GetX(), 500000.0, 0.01);
    EXPECT_NEAR(plane.GetY(), 4317000.0, 2000.0);
    const Position back = projection.ToGeo(plane, error).value();
    EXPECT_NEAR(back.GetX(), geo.GetX(), 1e-9);
    EXPECT_NEAR(back.GetY(), geo.GetY(), 1e-9);
    EXPECT_EQ(reads, 1);

    definition = L"+proj=utm +zone=51 +datum=WGS84 +units=m +no_defs";
    // The definition now names zone 51, yet the result is still zone 50's, because the projection
    // made earlier stays in use until Reset.
    EXPECT_NEAR(projection.ToPlane(geo, error).value().GetX(), 500000.0, 0.01);
    projection.Reset();
    // Zone 51 is centred on 123 degrees. The point lies 6 degrees west of that, roughly 520 km at
    // latitude 39, so its easting drops to around -20000.
    EXPECT_LT(projection.ToPlane(geo, error).value().GetX(), 300000.0);
    EXPECT_EQ(reads, 2);
    EXPECT_TRUE(error.empty());
}

TEST(Projection, ADefinitionPROJRefusesGivesNoPointsAndSaysWhyUntilReset)
{
    std::wstring definition = L"+proj=nosuchprojection +units=m";
    int reads = 0;
    CZKDBProjection projection([&] {
        ++reads;
        return definition;
    });
    const Position geo(117.0, 39.0, 12.0);
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A fresh string for each attempt: the second one must report the reason again, although
        // the definition is not read a second time.
        std::wstring error;
        EXPECT_FALSE(projection.ToPlane(geo, error).has_value());
        EXPECT_NE(error.find(definition), std::wstring::npos);
        // Cleared so that ToGeo has to supply its own message.
        error.clear();
        EXPECT_FALSE(projection.ToGeo(geo, error).has_value());
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(reads, 1) << "refused once, not made again at every point";
    definition = L"+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs";
    projection.Reset();
    std::wstring error;
    ASSERT_TRUE(projection.ToPlane(geo, error).has_value());
    EXPECT_NEAR(projection.ToPlane(geo, error)->GetX(), 500000.0, 0.01);
}

}  // namespace
