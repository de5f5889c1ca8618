/*
 * Checks three separate calculations of CZKTLGeoTool: welding equal vertices of a triangle set,
 * converting specular-glossiness values to metallic-roughness, and the vector that gives the size
 * of a pixel at a point. The welding tests start from one quad with two repeated vertices and
 * change a single property at a time, so the vertex count tells whether that property kept two
 * vertices apart. The other tests recompute the expected numbers or compare two results with each
 * other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "core/tool/geometry/CZKTLGeoTool.h"

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKIM::GeometryPrimitiveResource::CZKIMVector4;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

// Two triangles stored with six vertices; the fourth and fifth repeat the third and the second.
SZKLGZkgGeoTrangle sixVertexQuad()
{
    SZKLGZkgGeoTrangle set;
    set.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
    set.indices = {0, 1, 2, 3, 4, 5};
    set.uvs = {{0, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 1}};
    // Normals, batch ids and flags are uniform, so by themselves they give no reason to keep two
    // vertices apart.
    set.normals.assign(6, CZKIMVector(0, 0, 1));
    set.batchIds.assign(6, 2);
    set.edgeFlags.assign(6, 1);
    return set;
}

TEST(FuserGeoTrangleTest, SixVerticesBecomeFour)
{
    SZKLGZkgGeoTrangle set = sixVertexQuad();
    // Vertex 3 is no longer identical to vertex 2 but is well within the tolerance of 1e-3.
    set.positions[3].SetX(4e-7);
    CZKTLGeoTool::FuserGeoTrangle(set, 1e-3);
    EXPECT_EQ(set.positions.size(), 4u);
    // New vertices are numbered in the order of first use: 3 goes to 2, 4 goes to 1, and 5 becomes
    // 3.
    EXPECT_EQ(set.indices, (std::vector<std::int32_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(set.uvs.size(), 4u);
    EXPECT_EQ(set.normals.size(), 4u);
    EXPECT_TRUE(set.batchIds.empty());
    EXPECT_TRUE(set.edgeFlags.empty());
}

TEST(FuserGeoTrangleTest, UvsAndNormalsSeparateOnlyWhenTheyTakePart)
{
    SZKLGZkgGeoTrangle apart = sixVertexQuad();
    // Vertex 3 now stays apart from vertex 2, while vertex 4 still joins vertex 1, so 6 becomes 5.
    apart.uvs[3] = {0.5, 1};
    CZKTLGeoTool::FuserGeoTrangle(apart, 1e-3);
    EXPECT_EQ(apart.positions.size(), 5u) << "same position, uv differs by more than the tolerance";

    SZKLGZkgGeoTrangle shortUvs = sixVertexQuad();
    // Five uvs for six positions cannot be matched to vertices. They are ignored in the comparison
    // and dropped, so the differing uv below has no effect.
    shortUvs.uvs.pop_back();
    shortUvs.uvs[3] = {0.5, 1};
    CZKTLGeoTool::FuserGeoTrangle(shortUvs, 1e-3);
    EXPECT_EQ(shortUvs.positions.size(), 4u);
    EXPECT_TRUE(shortUvs.uvs.empty());

    SZKLGZkgGeoTrangle turned = sixVertexQuad();
    turned.normals[4] = CZKIMVector(0, 0, -1);
    CZKTLGeoTool::FuserGeoTrangle(turned, 1e-3);
    EXPECT_EQ(turned.positions.size(), 5u);

    SZKLGZkgGeoTrangle exact = sixVertexQuad();
    // Even 1e-12 separates vertex 3 at tolerance 0; vertex 4 is an exact copy and still welds.
    exact.positions[3].SetX(1e-12);
    CZKTLGeoTool::FuserGeoTrangle(exact, 0.0);
    EXPECT_EQ(exact.positions.size(), 5u) << "no tolerance: only equal vertices weld";
}

TEST(FuserGeoTrangleTest, EmptySetAndBadIndex)
{
    SZKLGZkgGeoTrangle empty;
    CZKTLGeoTool::FuserGeoTrangle(empty, 1e-3);
    EXPECT_TRUE(empty.positions.empty());

    // One past the last vertex and one below the first.
    for (std::int32_t bad : {6, -1}) {
        SZKLGZkgGeoTrangle set = sixVertexQuad();
        set.indices[4] = bad;
        EXPECT_THROW(CZKTLGeoTool::FuserGeoTrangle(set, 1e-3), std::out_of_range);
        // The exception has to come before the first change, so the caller keeps a complete set.
        EXPECT_EQ(set.positions.size(), 6u) << "unchanged";
        EXPECT_EQ(set.batchIds.size(), 6u);
    }
}

TEST(MetallicRoughnessTest, Cases)
{
    struct Case
    {
        const char* name;
        CZKIMVector diffuse, specular;
        double glossiness;
        double metallic, roughness;
    };
    // Roughness is 1 - glossiness, so 0.25 gives 0.75. A specular value of 0.04 or less gives a
    // metallic value of 0.
    const Case cases[] = {
        {"black specular", {0.8, 0.2, 0.1}, {0, 0, 0}, 1.0, 0.0, 0.0},
        {"white specular, black diffuse", {0, 0, 0}, {1, 1, 1}, 0.0, 1.0, 1.0},
        {"dielectric", {0.5, 0.5, 0.5}, {0.04, 0.04, 0.04}, 0.25, 0.0, 0.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Start values outside 0 to 1 show that both outputs are written.
        double metallic = -1, roughness = -1;
        CZKTLGeoTool::ConvertToMetallicRoughness(c.diffuse, c.specular, c.glossiness, metallic, roughness);
        EXPECT_NEAR(metallic, c.metallic, 1e-9);
        EXPECT_NEAR(roughness, c.roughness, 1e-12);
    }

    // The specular strength is the largest channel, here blue.
    const CZKIMVector diffuse(0.3, 0.3, 0.3), specular(0.1, 0.2, 0.9);
    double metallic = 0, roughness = 0;
    CZKTLGeoTool::ConvertToMetallicRoughness(diffuse, specular, 0.5, metallic, roughness);
    // Perceived brightness: the root of the weighted squares of the channels, here 0.01, 0.04 and
    // 0.81.
    const double bs = std::sqrt(0.299 * 0.01 + 0.587 * 0.04 + 0.114 * 0.81);
    // With equal channels the weights add up to 1, which leaves the square of 0.3.
    const double bd = std::sqrt(0.09);
    const double b = bd * (1 - 0.9) / 0.96 + bs - 0.08;
    // The larger root of 0.04 m * m + b m + (0.04 - bs) = 0, limited to 0 to 1. Here bs is about
    // 0.345 and b about 0.296, so m is about 0.92.
    EXPECT_NEAR(metallic, std::clamp((std::sqrt(b * b - 0.16 * (0.04 - bs)) - b) / 0.08, 0.0, 1.0), 1e-12);
}

TEST(PixelSizeVectorTest, PerspectiveWithIdentityView)
{
    const CZKIMMatrix4 projection = CZKIMMatrix4::PerspectiveMatrix(std::acos(-1.0) / 3, 1.5, 0.1, 100);
    const CZKIMVector4 v = CZKTLGeoTool::ComputePixelSizeVector(1920, 1080, projection, CZKIMMatrix4());
    // With an identity view the size depends on depth alone, so x and y have no weight.
    EXPECT_DOUBLE_EQ(v[0], 0.0);
    EXPECT_DOUBLE_EQ(v[1], 0.0);
    EXPECT_NE(v[2], 0.0);

    // The size grows with the distance in front of the eye and shrinks with the viewport.
    auto pixelAt = [](const CZKIMVector4& vector, double distance) { return vector[2] * -distance + vector[3]; };
    const CZKIMVector4 bigger = CZKTLGeoTool::ComputePixelSizeVector(3840, 2160, projection, CZKIMMatrix4());
    EXPECT_GT(pixelAt(v, 50), 0.0);
    // Twice the distance gives exactly twice the size only if the constant part, vector[3], is
    // practically zero.
    EXPECT_NEAR(pixelAt(v, 100), 2 * pixelAt(v, 50), 1e-12);
    // Twice as many pixels in both directions halve the size of one.
    EXPECT_NEAR(pixelAt(bigger, 50), pixelAt(v, 50) / 2, 1e-12);
}

}  // namespace
