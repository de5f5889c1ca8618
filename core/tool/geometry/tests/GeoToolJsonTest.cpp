/*
 * Pins down how CZKTLGeoTool maps matrices, points, vector shapes and border prisms to JSON and
 * back. Values mostly go to JSON, out to text, through parse and back into a fresh object, so the
 * text form is covered along with the conversion. The rest feeds in odd or incomplete JSON and
 * fixes what is returned and what the target holds afterwards, which differs between the readers:
 * some leave it alone on failure, others keep what they had read.
 */
#include <gtest/gtest.h>

#include "core/tool/geometry/CZKTLGeoTool.h"

namespace {

using namespace ZKSmartPyramid;
using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartTool::CZKTLJson;

// The result of Parse is dropped, so a mistake in a test's text shows up only in the checks on the
// converted value.
CZKTLJson parse(const std::wstring& text)
{
    CZKTLJson json;
    CZKTLJson::Parse(text, json);
    return json;
}

TEST(GeometryJsonTest, MatrixRoundTripAndRejects)
{
    CZKIMMatrix4 matrix;
    // Sixteen different values, so a transposed matrix cannot pass: entry 1 of the array must be
    // matrix[0][1] = 1.5, not matrix[1][0] = 4.5.
    for (int k = 0; k < 16; ++k)
        matrix[k / 4][k % 4] = k + 0.5;
    CZKTLJson json;
    CZKTLGeoTool::CvtMatrixToJson(matrix, json);
    ASSERT_EQ(json.GetArySize(), 16u);
    EXPECT_DOUBLE_EQ(json[1].AsDouble(), 1.5) << "outer index first";
    CZKIMMatrix4 back;
    ASSERT_TRUE(CZKTLGeoTool::CvtJsonToMatrix(parse(json.Serialize()), back));
    EXPECT_EQ(back, matrix);

    // One number too few, one too many, and two values that are not arrays; the target must keep
    // its old contents in each case.
    for (const wchar_t* text : {L"[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14]", L"[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16]",
                                L"{}", L"null"}) {
        CZKIMMatrix4 untouched = matrix;
        EXPECT_FALSE(CZKTLGeoTool::CvtJsonToMatrix(parse(text), untouched)) << text;
        EXPECT_EQ(untouched, matrix);
    }
    // Only the count decides about rejection: entries that are not numbers, even true, are read as
    // 0.
    CZKIMMatrix4 mixed;
    ASSERT_TRUE(CZKTLGeoTool::CvtJsonToMatrix(parse(L"[1,\"x\",true,3,4,5,6,7,8,9,10,11,12,13,14,15]"), mixed));
    EXPECT_DOUBLE_EQ(mixed[0][0], 1.0);
    EXPECT_DOUBLE_EQ(mixed[0][1], 0.0);
    EXPECT_DOUBLE_EQ(mixed[0][2], 0.0);
}

TEST(GeometryJsonTest, PointsAndPointLists)
{
    // A value no input contains, so it shows that the two rejected arrays, too short and too long,
    // wrote nothing.
    CZKIMPosition p(9, 9, 9);
    EXPECT_FALSE(CZKTLGeoTool::CvtJsonToPt(parse(L"[1,2]"), p));
    EXPECT_FALSE(CZKTLGeoTool::CvtJsonToPt(parse(L"[1,2,3,4]"), p));
    EXPECT_EQ(p, CZKIMPosition(9, 9, 9));
    ASSERT_TRUE(CZKTLGeoTool::CvtJsonToPt(parse(L"[1,2,3]"), p));
    EXPECT_EQ(p, CZKIMPosition(1, 2, 3));
    ASSERT_TRUE(CZKTLGeoTool::CvtJsonToPt(parse(L"[\"a\",2,3]"), p));
    EXPECT_EQ(p, CZKIMPosition(0, 2, 3));

    // The list starts with one point to show that reading appends. [1,2,3] is added, [4,5] ends
    // the read with false, and [6,7,8] is not reached, which leaves two points.
    std::vector<CZKIMPosition> points = {{7, 7, 7}};
    EXPECT_FALSE(CZKTLGeoTool::CvtJsonToPtAry(parse(L"[[1,2,3],[4,5],[6,7,8]]"), points));
    ASSERT_EQ(points.size(), 2u) << "not cleared; stops at the first non-point";
    EXPECT_EQ(points[1], CZKIMPosition(1, 2, 3));
    // An object counts as a list without points: success, and nothing is appended.
    EXPECT_TRUE(CZKTLGeoTool::CvtJsonToPtAry(parse(L"{}"), points));
    EXPECT_EQ(points.size(), 2u);

    const std::vector<CZKIMPosition> list = {{1.25, -2, 3}, {4, 5, 6e10}};
    CZKTLJson json;
    CZKTLGeoTool::CvtPtAryToJson(list, json);
    // The expected text is parsed and serialized as well, so the comparison does not depend on how
    // numbers such as 6e10 are printed.
    EXPECT_EQ(json.Serialize(), parse(L"[[1.25,-2,3],[4,5,6e10]]").Serialize());
    std::vector<CZKIMPosition> back;
    ASSERT_TRUE(CZKTLGeoTool::CvtJsonToPtAry(parse(json.Serialize()), back));
    EXPECT_EQ(back, list);

    CZKTLJson object = parse(L"{\"a\":1}");
    CZKTLGeoTool::CvtPtToJson(CZKIMPosition(1, 2, 3), object);
    EXPECT_EQ(object.Serialize(), parse(L"{\"a\":1}").Serialize()) << "an object does not take a point";
}

TEST(GeometryJsonTest, VectorShapeRoundTrips)
{
    struct Case
    {
        std::int32_t type;
        std::size_t points;
        const wchar_t* typeText;
    };
    // Type 9 stands for an unknown type: it is written as a polygon and so comes back as 0.
    const Case cases[] = {{1, 3, L"LineString"}, {2, 1, L"Point"}, {0, 5, L"Polygon"}, {9, 4, L"Polygon"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeText);
        SZKTLVectorInfo shape;
        shape.type = c.type;
        // The last point does not repeat the first, so a polygon passes here without being closed.
        for (std::size_t i = 0; i < c.points; ++i)
            shape.points.emplace_back(i, 2.0 * i, 0.5);
        CZKTLJson json;
        CZKTLGeoTool::CvtVectorInfoToJson(shape, json);
        EXPECT_EQ(json[L"type"].AsStr(), c.typeText);
        SZKTLVectorInfo back;
        ASSERT_TRUE(CZKTLGeoTool::CvtJsonToVectorInfo(parse(json.Serialize()), back));
        EXPECT_EQ(back.type, c.type == 9 ? 0 : c.type);
        EXPECT_EQ(back.points, shape.points);
    }
    // Three points are too few for a polygon, and the JSON value must then stay null, not be
    // filled in part.
    SZKTLVectorInfo tooShort;
    tooShort.type = 0;
    tooShort.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    CZKTLJson nothing;
    CZKTLGeoTool::CvtVectorInfoToJson(tooShort, nothing);
    EXPECT_TRUE(nothing.IsNull());
}

TEST(GeometryJsonTest, VectorShapeReadEdgeCases)
{
    struct Case
    {
        const wchar_t* text;
        bool result;
        std::int32_t type;
        std::size_t points;
    };
    // A failed read still reports its type and the points it got: the polygon with three points
    // returns false but keeps all three. Only the first ring of a polygon is taken, so the extra
    // [5,5,5] is ignored. The type name is case-sensitive; "linestring" and the number 7 both fall
    // back to polygon.
    const Case cases[] = {
        {L"{\"type\":\"Point\",\"coordinates\":[]}", false, 2, 0},
        {L"{\"type\":\"Point\",\"coordinates\":[1,2]}", true, 2, 1},
        {L"{\"type\":\"LineString\",\"coordinates\":[[1,2,3]]}", false, 1, 1},
        {L"{\"type\":\"Polygon\",\"coordinates\":[[[0,0,0],[1,0,0],[1,1,0]]]}", false, 0, 3},
        {L"{\"type\":\"Polygon\",\"coordinates\":[[[0,0,0],[1,0,0],[1,1,0],[0,0,0]],[[5,5,5]]]}", true, 0, 4},
        {L"{\"type\":\"linestring\",\"coordinates\":[[[0,0,0],[1,0,0],[1,1,0],[0,0,0]]]}", true, 0, 4},
        {L"{\"type\":7,\"coordinates\":[[[0,0,0],[1,0,0],[1,1,0],[0,0,0]]]}", true, 0, 4},
        {L"{\"type\":\"LineString\"}", false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CZKTLJson json = parse(c.text);
        const std::wstring before = json.Serialize();
        SZKTLVectorInfo shape;
        // A leftover point that must be gone afterwards, as the first case with its count of 0
        // shows. This reader replaces the points, unlike CvtJsonToPtAry.
        shape.points = {{9, 9, 9}};
        EXPECT_EQ(CZKTLGeoTool::CvtJsonToVectorInfo(json, shape), c.result);
        EXPECT_EQ(shape.type, c.type);
        EXPECT_EQ(shape.points.size(), c.points);
        EXPECT_EQ(json.Serialize(), before) << "reading leaves the document as it was";
    }
    SZKTLVectorInfo point;
    CZKTLGeoTool::CvtJsonToVectorInfo(parse(L"{\"type\":\"Point\",\"coordinates\":[1,2]}"), point);
    // Two coordinates do not make a point, yet the read succeeds and yields one default point.
    EXPECT_EQ(point.points.front(), CZKIMPosition());
}

TEST(GeometryJsonTest, BorderPrismForms)
{
    SZKTLBorderInfo border;
    // The z of 5 is there to be lost: the border is stored as x and y pairs and comes back with z
    // = 0.
    border.border = {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 0, 5}};
    border.bottom = -2;
    border.height = 3.5;
    CZKTLJson json;
    CZKTLGeoTool::CvtBorderInfoToJson(border, json);
    SZKTLBorderInfo back;
    ASSERT_TRUE(CZKTLGeoTool::CvtJsonToBorderInfo(parse(json.Serialize()), back));
    EXPECT_DOUBLE_EQ(back.bottom, -2.0);
    EXPECT_DOUBLE_EQ(back.height, 3.5);
    ASSERT_EQ(back.border.size(), 4u);
    EXPECT_EQ(back.border[2], CZKIMPosition(1, 1, 0)) << "z is not stored";

    // Two prisms that must not be written: a default one without a border, and one with a valid
    // triangle but a negative height.
    for (auto invalid : {SZKTLBorderInfo(), [] {
             SZKTLBorderInfo b;
             b.border = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
             b.height = -0.5;
             return b;
         }()}) {
        CZKTLJson none;
        CZKTLGeoTool::CvtBorderInfoToJson(invalid, none);
        EXPECT_TRUE(none.IsNull());
    }

    struct Case
    {
        const wchar_t* text;
        bool result;
        std::size_t points;
        double height;
    };
    // The border is a flat list of x and y, so six numbers give three points and a seventh without
    // a partner is dropped. A missing height becomes 0 once there are enough points. Two points or
    // a negative height make the read fail, though the values read so far stay in the result.
    const Case cases[] = {
        {L"{\"border\":[0,0,1,0,1,1]}", true, 3, 0.0},
        {L"{\"border\":[0,0,1,0,1,1,5],\"height\":2}", true, 3, 2.0},
        {L"{\"border\":[0]}", false, 0, -1.0},
        {L"{\"border\":[0,0,1,0],\"height\":2}", false, 2, 2.0},
        {L"{\"border\":[0,0,1,0,1,1],\"height\":-1}", false, 3, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SZKTLBorderInfo read;
        // None of the texts has a bottom, so the 9 must be reset to 0, even where the read fails.
        read.bottom = 9;
        EXPECT_EQ(CZKTLGeoTool::CvtJsonToBorderInfo(parse(c.text), read), c.result);
        EXPECT_EQ(read.border.size(), c.points);
        EXPECT_DOUBLE_EQ(read.height, c.height);
        EXPECT_DOUBLE_EQ(read.bottom, 0.0);
    }
}

}  // namespace
