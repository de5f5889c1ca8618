/*
 * Checks how attribute values are converted and how features are loaded by the dataset reader. The
 * conversion test feeds single engine variables to the static CvtVariable. The loading tests first
 * write a real vector file with VectorFileWriter into a temporary folder and then read it back.
 * The writer lives in an inner block, because the file is complete only once its destructor has
 * closed the dataset.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/engine/scene/dataset/CZKUNDatasetReader.h"
#include "core/engine/scene/dataset/tests/VectorFileWriter.h"
#include "testing/TempDir.h"
#include "testing/engine/LogCapture.h"
#include "platform/engine/MathLib.h"

using namespace ZKSmartUnigine;
using Unigine::Variable;
namespace Math = Unigine::Math;

namespace {

TEST(CZKUNDatasetReader, StoresEveryVariableTypeButTwoComponentVectors) {
    struct Case {
        Variable variable;
        bool stored;
        // Compared only for stored cases; refused ones carry 0 as a filler.
        std::int32_t kind;
        double x;  // number, or the vector's x
        double w;
    };
    // The numbers are picked to expose a narrowing conversion: 1 << 40 does not fit into 32 bits,
    // and 300.7 passed through a float would no longer equal the double 300.7. The two-component
    // vectors are the refused cases.
    const Case cases[] = {
        {Variable(7), true, SZKUNDatasetValue::KindNumber, 7.0, 0.0},
        {Variable(1LL << 40), true, SZKUNDatasetValue::KindNumber, double(1LL << 40), 0.0},
        {Variable(2.5f), true, SZKUNDatasetValue::KindNumber, 2.5, 0.0},
        {Variable(300.7), true, SZKUNDatasetValue::KindNumber, 300.7, 0.0},
        {Variable(Math::vec2(1, 2)), false, 0, 0.0, 0.0},
        {Variable(Math::dvec2(1, 2)), false, 0, 0.0, 0.0},
        {Variable(Math::ivec2(1, 2)), false, 0, 0.0, 0.0},
        {Variable(Math::vec3(1, 2, 3)), true, SZKUNDatasetValue::KindVector, 1.0, 0.0},
        {Variable(Math::dvec3(4, 5, 6)), true, SZKUNDatasetValue::KindVector, 4.0, 0.0},
        {Variable(Math::ivec3(7, 8, 9)), true, SZKUNDatasetValue::KindVector, 7.0, 0.0},
        {Variable(Math::vec4(1, 2, 3, 4)), true, SZKUNDatasetValue::KindVector4, 1.0, 4.0},
        {Variable(Math::dvec4(5, 6, 7, 8)), true, SZKUNDatasetValue::KindVector4, 5.0, 8.0},
        {Variable(Math::ivec4(9, 10, 11, 12)), true, SZKUNDatasetValue::KindVector4, 9.0, 12.0},
        {Variable(Math::translate(Math::vec3(1, 2, 3))), true, SZKUNDatasetValue::KindTransform, 1.0, 0.0},
        {Variable(Math::dmat4(Math::translate(Math::vec3(4, 5, 6)))), true, SZKUNDatasetValue::KindTransform, 4.0,
         0.0},
        {Variable(Math::quat(0, 0, 0, 1)), true, SZKUNDatasetValue::KindTransform, 0.0, 0.0},
        {Variable("house"), true, SZKUNDatasetValue::KindText, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable.getType());
        SZKUNDatasetValue value;
        // A wrong result ends the whole test here, since the value could not be judged any
        // further; the trace above names the variable type that was being converted.
        ASSERT_EQ(CZKUNDatasetReader::CvtVariable(c.variable, value), c.stored);
        if (!c.stored) continue;
        EXPECT_EQ(value.kind, c.kind);
        switch (value.kind) {
            case SZKUNDatasetValue::KindNumber:
                EXPECT_DOUBLE_EQ(value.number, c.x);
                break;
            case SZKUNDatasetValue::KindVector:
            case SZKUNDatasetValue::KindVector4:
                EXPECT_DOUBLE_EQ(value.vector.GetX(), c.x);
                // Three-component vectors take this path too, so their w must come out as 0.
                EXPECT_DOUBLE_EQ(value.w, c.w);
                break;
            case SZKUNDatasetValue::KindTransform:
                // Row 0, column 3 holds the x of the translation: 1 for translate(1, 2, 3), and 0
                // for the identity quaternion, which only rotates.
                EXPECT_DOUBLE_EQ(value.transform.GetCADMatrixData()[0][3], c.x);
                break;
            default:
                EXPECT_EQ(value.text, L"house");
        }
    }
}

TEST(CZKUNDatasetReader, KeepsFeaturesWithPointsLayerByLayer) {
    TempDir temp("zkun-dataset-reader");
    {
        // The block ends before the reader opens the file, so that GDALClose has written
        // everything out.
        VectorFileWriter writer(temp.file("two.gpkg"), "GPKG");
        ASSERT_TRUE(writer.AddLayer("a_first"));
        ASSERT_TRUE(writer.Add({"house", "A1", 1, 2, 10, 20, 30, Square(0, 0, 4)}));
        // An empty ring gives a record without geometry. The reader has to drop it, which leaves
        // two of the three records.
        ASSERT_TRUE(writer.Add({"house", "no geometry", 1, 2, 10, 20, 30, {}}));
        ASSERT_TRUE(writer.AddLayer("b_second"));
        ASSERT_TRUE(writer.Add({"shop", "B1", 0, 0, 0, 0, 0, Square(5, 5, 1, 3)}));
    }
    CZKUNDatasetReader reader;
    ASSERT_TRUE(reader.Load(temp.wide("two.gpkg")));
    const auto& features = reader.GetFeatures();
    ASSERT_EQ(features.size(), 2u);
    EXPECT_EQ(features[0].layerName, L"a_first");
    EXPECT_EQ(features[0].fields.at(L"ZK_NAME").text, L"A1");
    // Green is the second of the three colour numbers 10, 20, 30, so a shifted field order would
    // show up here.
    EXPECT_DOUBLE_EQ(features[0].fields.at(L"ZK_CLR_G").number, 20.0);
    ASSERT_EQ(features[0].geometries.size(), 1u);
    // The writer stores five points for a square, the first one repeated at the end; the bound of
    // four accepts a ring with or without that repetition.
    EXPECT_GE(features[0].geometries[0].size(), 4u);
    EXPECT_EQ(features[1].layerName, L"b_second");
    // The height passed to Square as its last argument must survive as z.
    EXPECT_DOUBLE_EQ(features[1].geometries[0][0].GetZ(), 3.0);
}

TEST(CZKUNDatasetReader, FailsWithoutAFeatureWithPoints) {
    TempDir temp("zkun-dataset-reader");
    {
        VectorFileWriter writer(temp.file("empty.shp"), "ESRI Shapefile");
        ASSERT_TRUE(writer.AddLayer("empty"));
        ASSERT_TRUE(writer.Add({"house", "nothing", 1, 2, 3, 4, 5, {}}));
    }
    CZKUNDatasetReader reader;
    // The file itself is valid and holds one record, but without any point the load counts as
    // failed.
    EXPECT_FALSE(reader.Load(temp.wide("empty.shp")));
    EXPECT_TRUE(reader.GetFeatures().empty());
    // Created after the first Load, so the errors it holds belong to the missing file.
    LogCapture log;
    EXPECT_FALSE(reader.Load(temp.wide("missing.shp")));
    EXPECT_FALSE(log.errors.empty());
}

}  // namespace
