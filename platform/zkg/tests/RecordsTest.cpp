/*
 * Checks the rules that the in-memory records keep by themselves, without a file or a reader. The
 * first group covers the ordering of attributes, which has to be a strict weak order so that they
 * can serve as map keys even with NaN or nearly equal values. The second covers geometries and
 * triangle sets: which arrays the flag words report, and how appending and transforming treat
 * optional arrays whose length does not fit. The last test covers what copying an image keeps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "platform/zkg/SZKLGZkgGeo.h"

namespace {

using namespace ZKSmartZkg;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

// Two keys count as the same when neither sorts before the other, which is also how std::map
// decides it.
bool equivalent(const SZKLGZkgAttr& a, const SZKLGZkgAttr& b)
{
    return !(a < b) && !(b < a);
}

SZKLGZkgAttr withRoughness(double roughness)
{
    SZKLGZkgAttr attr;
    // Without this bit the ordering ignores the roughness, and attributes with different values
    // would compare as equivalent.
    attr.extFlags = SZKLGZkgAttr::kRoughness;
    attr.roughness = roughness;
    return attr;
}

TEST(ZkgAttrOrderTest, FieldsWithoutFlagBitsDoNotCount)
{
    SZKLGZkgAttr a;
    SZKLGZkgAttr b;
    // The flag words are equal and the fields differ, so the test holds only while the bits for
    // colour and texture lie outside 0x0F.
    a.flags = 0x0F;
    b.flags = 0x0F;
    a.color = SZKLGZkgClr(1, 2, 3, 4);
    a.texture = L"x";
    b.roughness = 0.1;
    EXPECT_TRUE(equivalent(a, b));
}

TEST(ZkgAttrOrderTest, ComparesFlagWordsFirstThenFlaggedFields)
{
    struct Case
    {
        const char* name;
        SZKLGZkgAttr less;
        SZKLGZkgAttr more;
    };
    SZKLGZkgAttr colourA, colourB;
    colourA.flags = colourB.flags = SZKLGZkgAttr::kColor;
    // The first channel decides, 1 against 2, although the other channels of the smaller colour
    // are larger.
    colourA.color = SZKLGZkgClr(1, 9, 9, 9);
    colourB.color = SZKLGZkgClr(2, 0, 0, 0);
    SZKLGZkgAttr maskA, maskB;
    maskA.extFlags = maskB.extFlags = SZKLGZkgAttr::kMaterialMask;
    maskA.materialMask = 5;
    maskB.materialMask = -1;  // compared unsigned: after every other value
    SZKLGZkgAttr propA, propB;
    propA.flags = propB.flags = SZKLGZkgAttr::kProperties;
    // By content z would sort after a, so this pair shows that the number of entries is compared
    // first.
    propA.properties = {{L"z", L"z"}};
    propB.properties = {{L"a", L"a"}, {L"b", L"b"}};  // more entries sort later
    SZKLGZkgAttr flagsA, flagsB;
    flagsA.flags = SZKLGZkgAttr::kColor;
    flagsB.flags = SZKLGZkgAttr::kTexture;
    const Case cases[] = {
        {"colour", colourA, colourB},
        {"material mask", maskA, maskB},
        {"properties", propA, propB},
        {"flags", flagsA, flagsB},
        {"roughness by 2e-6", withRoughness(0.5), withRoughness(0.500002)},
    };
    for (const auto& c : cases) {
        // Both directions are checked. Attributes taken for equivalent fail the first line, and an
        // order that contradicts itself fails the second.
        EXPECT_TRUE(c.less < c.more) << c.name;
        EXPECT_FALSE(c.more < c.less) << c.name;
    }
}

TEST(ZkgAttrOrderTest, PbrValuesWithinAMillionthAreOneKey)
{
    // Both values lie 5e-7 from 0.5, one above and one below, so the tolerance has to work in both
    // directions.
    EXPECT_TRUE(equivalent(withRoughness(0.5), withRoughness(0.5000005)));
    EXPECT_TRUE(equivalent(withRoughness(0.5), withRoughness(0.4999995)));
}

TEST(ZkgAttrOrderTest, IsAStrictWeakOrderWithNaNsAndTolerance)
{
    // Under a plain tolerance test a ~ b and b ~ c but not a ~ c, which corrupts maps.
    const double values[] = {0.5, 0.5000009, 0.5000018, 0.5000027, std::nan(""), 1.0, -0.0, 0.0};
    std::map<SZKLGZkgAttr, int> keys;
    for (double v : values)
        ++keys[withRoughness(v)];
    // Eight values give 512 triples, repeats included. For each, both equivalence and "less than"
    // have to carry over from the pairs A, B and B, C to A, C.
    for (double a : values) {
        for (double b : values) {
            for (double c : values) {
                const auto A = withRoughness(a), B = withRoughness(b), C = withRoughness(c);
                if (equivalent(A, B) && equivalent(B, C)) {
                    EXPECT_TRUE(equivalent(A, C)) << a << " " << b << " " << c;
                }
                if (A < B && B < C) {
                    EXPECT_TRUE(A < C);
                }
            }
        }
    }
    SZKLGZkgAttr nanTransf;
    nanTransf.flags = SZKLGZkgAttr::kTransf;
    ZKIM::GeometryPrimitiveResource::TSMatrixData data;
    // Plain comparisons with NaN are false in both directions, which would make this matrix
    // equivalent to others. The order has to give it a fixed place instead, after a matrix without
    // NaN and not before itself.
    data[0][3] = std::numeric_limits<double>::quiet_NaN();
    nanTransf.transf.SetCADMatrixData(data);
    SZKLGZkgAttr plainTransf;
    plainTransf.flags = SZKLGZkgAttr::kTransf;
    EXPECT_TRUE(plainTransf < nanTransf);
    EXPECT_FALSE(nanTransf < plainTransf);
    EXPECT_FALSE(nanTransf < nanTransf);
}

TEST(ZkgGeoTest, FlagWordNamesTheNonEmptyArrays)
{
    SZKLGZkgGeo geo;
    EXPECT_EQ(geo.GetFlag(), 0);
    geo.subGeos.emplace_back();
    EXPECT_EQ(geo.GetFlag(), SZKLGZkgGeo::kSubGeos);
    // Sub-geometries alone do not count as own content; the arrays added below do.
    EXPECT_FALSE(geo.HasOwnContent());
    geo.pipes.emplace_back();
    geo.imageStreams.emplace_back();
    EXPECT_EQ(geo.GetFlag(), SZKLGZkgGeo::kSubGeos | SZKLGZkgGeo::kPipes | SZKLGZkgGeo::kImageStreams);
    EXPECT_TRUE(geo.HasOwnContent());
}

SZKLGZkgGeoTrangle triangle(bool withUvs)
{
    SZKLGZkgGeoTrangle set;
    set.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    set.indices = {0, 1, 2};
    // Edge flags go with the indices, one for each, and not with the vertices. They have no part
    // in GetAttrFlag, as the first check of the next test shows.
    set.edgeFlags = {1, 1, 0};
    if (withUvs)
        set.uvs = {{0, 0}, {1, 0}, {0, 1}};
    return set;
}

TEST(ZkgGeoTrangleTest, AppendKeepsPerVertexArraysOnlyWhenBothHaveThem)
{
    SZKLGZkgGeoTrangle set;
    set.Append(triangle(true));
    EXPECT_EQ(set.GetAttrFlag(), SZKLGZkgGeoTrangle::kUvs);
    set.Append(triangle(true));
    // The indices of the appended set are shifted by the three vertices already there, so 0, 1, 2
    // become 3, 4, 5.
    EXPECT_EQ(set.indices, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(set.edgeFlags.size(), 6u);
    set.Append(triangle(false));
    EXPECT_EQ(set.positions.size(), 9u);
    // Nine positions now stand against six uvs. The array keeps its old entries but is no longer
    // reported, and the next append leaves it at six although the new set brings uvs.
    EXPECT_EQ(set.GetAttrFlag(), 0) << "uvs fell out of step";
    set.Append(triangle(true));
    EXPECT_EQ(set.uvs.size(), 6u) << "an out-of-step array is not appended to";
}

// Moving a set into an empty one keeps what copying it would: arrays out of
// step with the vertices or indices are dropped; the moved-from set is empty.
TEST(ZkgGeoTrangleTest, AppendingByMoveIntoAnEmptySetKeepsWhatACopyKeeps)
{
    SZKLGZkgGeoTrangle source = triangle(false);
    source.normals.assign(3, CZKIMVector(0, 0, 1));
    source.batchIds = {7, 7, 7};
    // One uv for three vertices and two edge flags for three indices do not fit, while the normals
    // and batch ids above do.
    source.uvs = {{0, 0}};
    source.edgeFlags = {1, 0};
    SZKLGZkgGeoTrangle copied;
    // The copy has to come first, because the move below empties the source.
    copied.Append(source);
    SZKLGZkgGeoTrangle moved;
    moved.Append(std::move(source));
    EXPECT_EQ(moved.GetAttrFlag(), SZKLGZkgGeoTrangle::kNormals | SZKLGZkgGeoTrangle::kBatchIds);
    EXPECT_EQ(moved.positions, copied.positions);
    EXPECT_EQ(moved.indices, copied.indices);
    EXPECT_EQ(moved.batchIds, copied.batchIds);
    EXPECT_EQ(moved.normals.size(), copied.normals.size());
    EXPECT_TRUE(moved.uvs.empty() && copied.uvs.empty());
    EXPECT_TRUE(moved.edgeFlags.empty() && copied.edgeFlags.empty());
    EXPECT_TRUE(source.positions.empty() && source.uvs.empty() && source.edgeFlags.empty());

    moved.Append(triangle(false));
    EXPECT_EQ(moved.indices, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5})) << "a filled set appends as before";
}

TEST(ZkgGeoTrangleTest, TransformMovesPositionsAndTurnsValidNormals)
{
    SZKLGZkgGeoTrangle set = triangle(false);
    set.normals.assign(3, CZKIMVector(1, 0, 0));
    // The point (1, 0, 0) turns to (0, 1, 0) and is scaled to (0, 2, 0). The normal turns the same
    // way but comes back with length 1.
    set.Transform(ZKIM::GeometryPrimitiveResource::scale_transf(2) *
                  ZKIM::GeometryPrimitiveResource::rotate_transf(M_PI / 2, CZKIMVector(0, 0, 1)));
    EXPECT_NEAR(set.positions[1].GetY(), 2.0, 1e-12);
    EXPECT_NEAR(set.normals[0].GetY(), 1.0, 1e-12) << "normalised after the scale";

    SZKLGZkgGeoTrangle loose = triangle(false);
    // Two normals for three vertices cannot be assigned to them, so only the positions are
    // transformed.
    loose.normals.assign(2, CZKIMVector(1, 0, 0));
    loose.Transform(ZKIM::GeometryPrimitiveResource::scale_transf(3));
    EXPECT_EQ(loose.positions[1].GetX(), 3.0);
    EXPECT_EQ(loose.normals[0].GetX(), 1.0) << "normals not one per vertex are left alone";
}

TEST(ZkgImageTest, CopyHoldsPixelsOnlyForANonEmptyImage)
{
    SZKLGZkgGeoImage image;
    image.width = 1;
    image.height = 1;
    image.pixels = {1, 2, 3, 4};
    EXPECT_EQ(SZKLGZkgGeoImage(image).pixels, image.pixels);
    // The pixel array still has its four bytes; the copy drops them because an image without
    // height has no area.
    image.height = 0;
    EXPECT_TRUE(SZKLGZkgGeoImage(image).pixels.empty());

    SZKLGZkgGeoImageStream stream;
    stream.data = {1, 2, 3};
    // The size field decides and not the length of the data, so code that fills a stream has to
    // set both before the stream is copied.
    stream.size = 0;
    EXPECT_TRUE(SZKLGZkgGeoImageStream(stream).data.empty());
    stream.size = 3;
    EXPECT_EQ(SZKLGZkgGeoImageStream(stream).data.size(), 3u);
}

}  // namespace
