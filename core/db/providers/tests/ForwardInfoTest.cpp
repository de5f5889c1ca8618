#include <gtest/gtest.h>

#include "core/db/providers/CZKDBMod3DTileProvider.h"
#include "core/db/providers/CZKDBModI3sProvider.h"
#include "core/tool/util/CZKTLJson.h"
#include "testing/db/TestValues.h"

namespace {

using namespace ZKSmartDB;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartTool::CZKTLJson;

CZKTLJson Parse(const std::wstring& text)
{
    CZKTLJson json;
    CZKTLJson::Parse(text, json);
    return json;
}

ZKSmartFormat::SZKFTGuid Guid(int n)
{
    return ZKSmartDB::testing::TestGuid(n);
}

std::wstring GuidText(int n)
{
    return Guid(n).GetText();
}

TEST(ForwardInfo, TilesetKeepsValidBordersAndTransposedHoleMatrices)
{
    const std::wstring text =
        LR"({"baseUrl": "http://host/gis/files/city", "flatten3DTiles": true, "borderInfos": [)"
        LR"({"guid": ")" + GuidText(1) + LR"(", "flatten": true, "border": [0, 0, 10, 0, 10, 10], "bottom": 1, "height": 5},)"
        LR"({"guid": ")" + GuidText(1) + LR"(", "flatten": false, "border": [0, 0, 1, 0, 1, 1], "bottom": 0, "height": 1},)"
        LR"({"guid": ")" + GuidText(2) + LR"(", "border": [0, 0, 10, 0], "bottom": 0, "height": 5},)"
        LR"({"guid": ")" + GuidText(3) + LR"(", "border": [0, 0, 10, 0, 10, 10], "bottom": 0, "height": -1},)"
        LR"({"border": [0, 0, 10, 0, 10, 10], "bottom": 0, "height": 5}],)"
        LR"("holeInfos": [{"guid": ")" + GuidText(4) + LR"(", "border": [0, 0, 4, 0, 4, 4], "bottom": -2, "height": 6,)"
        LR"("matrix": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1]}]})";
    CZKDBMod3DTileProvider provider(nullptr);
    ASSERT_TRUE(provider.LoadForwardInfo(CZKTLJson(), Parse(text)));

    ZKSmartPyramid::SZKTLHoleInfo hole;
    bool haveWall = false;
    ASSERT_TRUE(provider.GetHoleInfo(Guid(4), hole, haveWall));
    EXPECT_TRUE(haveWall);
    EXPECT_EQ(CZKIMPosition(0, 0, 0) * hole.transf, CZKIMPosition(7, 8, 9));
    EXPECT_EQ(hole.border.size(), 3u);
    EXPECT_FALSE(provider.GetHoleInfo(Guid(1), hole, haveWall));

    CZKTLJson saved;
    ASSERT_TRUE(provider.SaveForwardInfo(saved, saved));
    EXPECT_EQ(saved[L"baseUrl"].AsStr(), L"http://host/gis/files/city");
    EXPECT_TRUE(saved[L"flatten3DTiles"].AsBool());
    ASSERT_EQ(saved[L"borderInfos"].GetArySize(), 1u) << saved.Serialize();
    EXPECT_EQ(saved[L"borderInfos"][0][L"guid"].AsStr(), GuidText(1));
    EXPECT_TRUE(saved[L"borderInfos"][0][L"flatten"].AsBool());
    EXPECT_EQ(saved[L"borderInfos"][0][L"height"].AsDouble(), 5.0);
    ASSERT_EQ(saved[L"holeInfos"].GetArySize(), 1u);
    const CZKTLJson matrix = saved[L"holeInfos"][0][L"matrix"];
    ASSERT_EQ(matrix.GetArySize(), 16u);
    EXPECT_EQ(matrix[12].AsDouble(), 7.0);
    EXPECT_EQ(matrix[3].AsDouble(), 0.0);

    CZKDBMod3DTileProvider reloaded(nullptr);
    ASSERT_TRUE(reloaded.LoadForwardInfo(CZKTLJson(), saved));
    CZKTLJson again;
    reloaded.SaveForwardInfo(again, again);
    EXPECT_EQ(again.Serialize(), saved.Serialize());
}

TEST(ForwardInfo, EmptyTilesetSetsWriteNoListsAndLayersTheirTwoKeys)
{
    CZKDBMod3DTileProvider tileset(nullptr);
    CZKTLJson saved;
    tileset.SaveForwardInfo(saved, saved);
    EXPECT_FALSE(saved.HasObjKey(L"borderInfos"));
    EXPECT_FALSE(saved.HasObjKey(L"holeInfos"));
    EXPECT_FALSE(saved[L"flatten3DTiles"].AsBool());

    CZKDBModI3sProvider layer(nullptr);
    ASSERT_TRUE(layer.LoadForwardInfo(CZKTLJson(), Parse(LR"({"baseUrl": "http://host/layer", "localProj": true})")));
    CZKTLJson written;
    layer.SaveForwardInfo(written, written);
    EXPECT_EQ(written.Serialize(), LR"({"baseUrl":"http://host/layer","localProj":true})");
    CZKDBModI3sProvider missing(nullptr);
    missing.LoadForwardInfo(CZKTLJson(), CZKTLJson());
    CZKTLJson defaults;
    missing.SaveForwardInfo(defaults, defaults);
    EXPECT_EQ(defaults.Serialize(), LR"({"baseUrl":"","localProj":false})");
}

}  // namespace
