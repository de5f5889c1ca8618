/*
 * Checks, without rendering a frame, how the tileset, layer and related-project providers turn
 * JSON into state and back, and how a box is divided into decal tiles. The forward-info tests load
 * properties, save them into a fresh object and compare keys, values or the whole serialized text.
 * The tileset and layer providers are made with a null project, while the related-project provider
 * goes through a project manager that saves, closes and reopens a project on disk.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/db/model/CZKDBAss.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/db/providers/CZKDBMod3DTileProvider.h"
#include "core/db/providers/CZKDBModI3sProvider.h"
#include "core/db/providers/CZKDBModProjProvider.h"
#include "core/db/providers/RegisterProviderKinds.h"
#include "testing/TempDir.h"
#include "core/tool/util/CZKTLJson.h"
#include "core/tool/util/CZKTLStrTool.h"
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

// The same number gives the same text in the JSON input and in the expected values, so entries can
// be matched by number.
std::wstring GuidText(int n)
{
    return Guid(n).GetText();
}

TEST(ForwardInfo, TilesetKeepsValidBordersAndTransposedHoleMatrices)
{
    // Five borders go in and one comes out. The second repeats the guid of the first, the third
    // has only two points, the fourth has a negative height and the fifth has no guid. Adjacent
    // literals join before + applies, so the text is broken only where a guid is inserted.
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
    // The translation stands in elements 12 to 14 of the JSON matrix, so the origin must land on
    // (7, 8, 9). A matrix read without the transposition would fail here.
    EXPECT_EQ(CZKIMPosition(0, 0, 0) * hole.transf, CZKIMPosition(7, 8, 9));
    EXPECT_EQ(hole.border.size(), 3u);
    // Guid 1 names a border, and borders must not be found as holes.
    EXPECT_FALSE(provider.GetHoleInfo(Guid(1), hole, haveWall));

    CZKTLJson saved;
    // One object serves as both arguments, so the keys are found in it whichever of the two the
    // provider writes to.
    ASSERT_TRUE(provider.SaveForwardInfo(saved, saved));
    EXPECT_EQ(saved[L"baseUrl"].AsStr(), L"http://host/gis/files/city");
    EXPECT_TRUE(saved[L"flatten3DTiles"].AsBool());
    ASSERT_EQ(saved[L"borderInfos"].GetArySize(), 1u) << saved.Serialize();
    EXPECT_EQ(saved[L"borderInfos"][0][L"guid"].AsStr(), GuidText(1));
    // True and a height of 5 belong to the first entry with guid 1; the later duplicate, with
    // false and 1, must not replace it.
    EXPECT_TRUE(saved[L"borderInfos"][0][L"flatten"].AsBool());
    EXPECT_EQ(saved[L"borderInfos"][0][L"height"].AsDouble(), 5.0);
    ASSERT_EQ(saved[L"holeInfos"].GetArySize(), 1u);
    const CZKTLJson matrix = saved[L"holeInfos"][0][L"matrix"];
    ASSERT_EQ(matrix.GetArySize(), 16u);
    // Saving has to transpose back: 7 returns to index 12, and index 3, its mirror place, stays 0.
    EXPECT_EQ(matrix[12].AsDouble(), 7.0);
    EXPECT_EQ(matrix[3].AsDouble(), 0.0);

    // A second load and save must give identical text, so repeated saves neither lose entries nor
    // turn the matrix round.
    CZKDBMod3DTileProvider reloaded(nullptr);
    ASSERT_TRUE(reloaded.LoadForwardInfo(CZKTLJson(), saved));
    CZKTLJson again;
    reloaded.SaveForwardInfo(again, again);
    EXPECT_EQ(again.Serialize(), saved.Serialize());
}

// The lists are left out when empty, but a layer writes both its keys even when neither was
// loaded, with an empty address and false. The layer texts are compared whole, so an added key or
// another order fails too.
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

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;

struct DecalCase
{
    const char* name;
    double dx, dy;
    // Low and high x and y of each tile, relative to the box's low corner.
    std::vector<std::array<double, 4>> tiles;
};

}  // namespace

// The quadrant rule, the 2000 side, and two choices of the implementation: a
// box without an extent in x or y gives no tile (its renders would frame
// nothing), and a box needing more than 16 tiles gets larger ones, so that a
// large related project does not take a 2048 x 2048 image per 2 km.
TEST(DecalTiles, BoxesAreDividedIntoQuadrantsOrTilesOfBoundedSideAndNumber)
{
    // 4100 m needs three tiles to keep each side within 2000 m, and they share the length equally,
    // about 1366.67 m each.
    const double third = 4100.0 / 3.0;
    DecalCase cases[] = {
        {"1500 x 800", 1500, 800, {{0, 0, 750, 400}, {750, 0, 1500, 400}, {750, 400, 1500, 800}, {0, 400, 750, 800}}},
        {"4100 x 1000", 4100, 1000, {{0, 0, third, 1000}, {third, 0, 2 * third, 1000}, {2 * third, 0, 4100, 1000}}},
        {"3000 x 0", 3000, 0, {}},
        {"1500 x 0", 1500, 0, {}},
        {"36000 x 2000: 18 tiles of 2000 become 9 of 4000", 36000, 2000, {}},
    };
    // Fills the last case, so the index 4 depends on its place in the array. Tile 8, for example,
    // runs from 32000 to 36000 in x.
    for (int i = 0; i < 9; ++i)
        cases[4].tiles.push_back({4000.0 * i, 0, 4000.0 * (i + 1), 2000});
    // A corner away from the origin shows that tiles are placed from the box's own low corner.
    const CZKIMPosition low(100, -200, 7);
    for (const DecalCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CZKIMBoundingBox> tiles;
        CZKDBModProjProvider::DivideDecalBox(
            CZKIMBoundingBox(low, CZKIMPosition(low.GetX() + c.dx, low.GetY() + c.dy, 9)), tiles);
        // Must stop the test on a mismatch, since the loop below indexes both lists with one
        // counter. Tiles are compared in order, quadrants running counter-clockwise from the low
        // corner.
        ASSERT_EQ(tiles.size(), c.tiles.size());
        EXPECT_LE(tiles.size(), CZKDBModProjProvider::kMaxDecalTiles);
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(tiles[i].LowPt().GetX() - low.GetX(), c.tiles[i][0], 1e-6);
            EXPECT_NEAR(tiles[i].LowPt().GetY() - low.GetY(), c.tiles[i][1], 1e-6);
            EXPECT_NEAR(tiles[i].HighPt().GetX() - low.GetX(), c.tiles[i][2], 1e-6);
            EXPECT_NEAR(tiles[i].HighPt().GetY() - low.GetY(), c.tiles[i][3], 1e-6);
        }
    }
    std::vector<CZKIMBoundingBox> none;
    CZKDBModProjProvider::DivideDecalBox(CZKIMBoundingBox(), none);
    EXPECT_TRUE(none.empty()) << "the empty box";
}

TEST(ForwardInfo, TheProjectProviderKeepsItsKeysThroughASaveAndAReload)
{
    RegisterProviderKinds();
    // Declared before the manager and so destroyed after it: the folder outlives the project that
    // is open in it.
    TempDir root{"zkdb-proj-provider"};
    CZKDBProjMgr mgr;
    mgr.SetUpdateOnOpen(false);
    auto* proj = static_cast<CZKDBProj*>(mgr.CreateProj(Guid(1), L"owner", L"CIM", CZKIMPosition(), root.wide()));
    ASSERT_NE(proj, nullptr);
    auto* provider = new CZKDBModProjProvider(proj);
    // Read rather than switched on: switching makes the decals at once.
    const CZKTLJson properties = Parse(L"{\"bDecalMode\": true, \"decalZOrder\": 5}");
    ASSERT_TRUE(provider->LoadForwardInfo(properties, properties));
    provider->SetRelProjGuid(Guid(2));
    // Kept by value, because after the project closes only the reopened provider is used, and it
    // must carry the same guid.
    const ZKSmartFormat::SZKFTGuid guid = provider->GetGuid();
    mgr.AddMod(proj, provider);
    ASSERT_TRUE(mgr.SaveChange()) << CZKTLStrTool::CvtWStrToUtf8(mgr.GetLastError());
    ASSERT_TRUE(mgr.CloseProj(Guid(1)));

    proj = static_cast<CZKDBProj*>(mgr.OpenProj(Guid(1), root.wide()));
    ASSERT_NE(proj, nullptr);
    std::vector<CZKDBAss*> asses;
    mgr.GetProjAssList(proj, asses);
    ASSERT_EQ(asses.size(), 1u);
    // The cast checks that the reopened object came back as this provider type and not merely as
    // some model.
    auto* loaded = dynamic_cast<CZKDBModProjProvider*>(asses[0]->GetMod());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetGuid(), guid);
    EXPECT_EQ(loaded->GetRelProjGuid(), Guid(2));
    EXPECT_TRUE(loaded->GetDecalMode());
    EXPECT_EQ(loaded->GetDecalZOrder(), 5);
    CZKTLJson root2;
    CZKTLJson saved;
    // Separate objects here, unlike the tests above: the keys must arrive in the second argument.
    ASSERT_TRUE(loaded->SaveForwardInfo(root2, saved));
    EXPECT_EQ(saved[L"relProjId"].AsStr(), GuidText(2));
    EXPECT_TRUE(saved[L"bDecalMode"].AsBool());
    EXPECT_EQ(saved[L"decalZOrder"].AsInt(), 5);
}
