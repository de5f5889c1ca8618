/*
 * Writes small tileset documents into a temporary folder, loads them and checks the resulting tile
 * tree, and saves trees to compare the text or load them again. The fixture supplies the file
 * helpers, and kUnitBox is the smallest set of members that makes a tile valid. Loading into a
 * tileset that already holds data keeps some of it, such as sub-tiles and the root transform, so
 * most cases start from a new object. The cases run from bounding volumes and invalid input
 * through saving to copies and write failures.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "core/tool/gis/CZKTLCesiumTileset.h"
#include "core/tool/gis/IZKTLCesiumEllipsoid.h"
#include "testing/TempDir.h"

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKSmartTool::CZKTLCesiumTile;
using ZKSmartTool::CZKTLCesiumTileset;
using ZKSmartTool::CZKTLJson;

namespace {

void expectNearTileset(const CZKIMPosition& actual, const CZKIMPosition& expected, double tolerance)
{
    EXPECT_NEAR(actual.GetX(), expected.GetX(), tolerance);
    EXPECT_NEAR(actual.GetY(), expected.GetY(), tolerance);
    EXPECT_NEAR(actual.GetZ(), expected.GetZ(), tolerance);
}

class CesiumTileset : public ::testing::Test
{
protected:
    // Creates the folders on the way and replaces a file of the same name. The stream is a
    // temporary that closes at the end of its statement, so the content is on disk before the path
    // is returned.
    std::wstring write(const std::string& name, const std::string& text) const
    {
        const auto path = folder_ / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.wstring();
    }
    std::wstring path(const std::string& name) const { return (folder_ / name).wstring(); }
    static std::string read(const std::wstring& file)
    {
        // Binary mode keeps the bytes as they are, which the comparisons with exact JSON text rely
        // on.
        std::ifstream in{std::filesystem::path(file), std::ios::binary};
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // A tileset whose root holds the given children.
    std::wstring writeTileset(const std::string& rootMembers, const std::string& children = "")
    {
        // The root members come without braces, so that the children can be appended to the same
        // object. Each call replaces the same tileset.json.
        std::string text = R"({"asset":{"version":"1.0"},"root":{)" + rootMembers;
        if (!children.empty())
            text += R"(,"children":[)" + children + "]";
        return write("tileset.json", text + "}}");
    }

    // Members are initialised in the order of declaration, so dir_ has to stay ahead of folder_,
    // which takes its path.
    TempDir dir_{"zk_tileset"};
    const std::filesystem::path& folder_ = dir_.path();
};

// Centre 0 and half axes of length 1, a cube from -1 to 1. The text has no outer braces, so a test
// can add further members to it.
const std::string kUnitBox = R"("boundingVolume":{"box":[0,0,0,1,0,0,0,1,0,0,0,1]},"geometricError":1)";

}  // namespace

TEST_F(CesiumTileset, BoundingVolumesBecomeBoxes)
{
    struct Case
    {
        const char* volume;
        CZKIMPosition low;
        CZKIMPosition high;
    };
    // A box is a centre followed by three half-axis vectors, and the extent per axis is the sum of
    // their absolute components. In the second case x gets 1 + 1 + 0 = 2 around 10, thus 8 to 12.
    // A sphere gives its centre plus and minus the radius, and an empty region is passed over in
    // favour of the sphere.
    const Case cases[] = {
        {R"({"box":[0,0,0,2,0,0,0,3,0,0,0,4]})", CZKIMPosition(-2, -3, -4), CZKIMPosition(2, 3, 4)},
        {R"({"box":[10,0,0,1,1,0,-1,1,0,0,0,0.5]})", CZKIMPosition(8, -2, -0.5), CZKIMPosition(12, 2, 0.5)},
        {R"({"sphere":[1,1,1,1]})", CZKIMPosition(0, 0, 0), CZKIMPosition(2, 2, 2)},
        {R"({"region":[],"sphere":[5,5,5,1]})", CZKIMPosition(4, 4, 4), CZKIMPosition(6, 6, 6)},
    };
    for (const Case& c : cases) {
        CZKTLCesiumTileset tileset;
        ASSERT_TRUE(tileset.LoadFile(writeTileset(std::string(R"("boundingVolume":)") + c.volume +
                                                  R"(,"geometricError":3)")))
            << c.volume;
        const CZKIMBoundingBox box = tileset.GetRootTile().GetBox();
        expectNearTileset(box.LowPt(), c.low, 1e-12);
        expectNearTileset(box.HighPt(), c.high, 1e-12);
        EXPECT_DOUBLE_EQ(tileset.GetRootTile().GetGeometricError(), 3.0);
    }
}

TEST_F(CesiumTileset, RegionBecomesEarthCentredBoxInTheTileFrame)
{
    CZKTLCesiumTileset tileset;
    // A region lists west, south, east and north in radians, then the lowest and highest height.
    // Root and child have the same region, but the child is shifted along X by the equatorial
    // radius.
    ASSERT_TRUE(tileset.LoadFile(
        writeTileset(R"("boundingVolume":{"region":[0,0,0.001,0.001,0,10]},"geometricError":3)",
                     R"({"boundingVolume":{"region":[0,0,0.001,0.001,0,10]},"geometricError":1,)"
                     R"("transform":[1,0,0,0,0,1,0,0,0,0,1,0,6378137,0,0,1]})")));
    const CZKIMBoundingBox expected = ZKSmartTool::GetCesiumEllipsoid()->CartographicBoxToCartesian(
        CZKIMBoundingBox(CZKIMPosition(0, 0, 0), CZKIMPosition(0.001, 0.001, 10)));
    const CZKTLCesiumTile& root = tileset.GetRootTile();
    expectNearTileset(root.GetBox().LowPt(), expected.LowPt(), 1e-6);
    expectNearTileset(root.GetBox().HighPt(), expected.HighPt(), 1e-6);
    // The highest X is the equatorial radius 6378137 plus the region's top height of 10.
    EXPECT_NEAR(root.GetBox().HighPt().GetX(), 6378147.0, 1e-6);

    // The child's region is taken into its own frame, shifted by its transform.
    ASSERT_EQ(root.GetSubTileAry().size(), 1u);
    // A region is fixed to the earth and does not move with the transform, so the child's box must
    // be shifted back: its highest X is 6378147 - 6378137 = 10.
    const CZKTLCesiumTile& child = *root.GetSubTileAry()[0];
    expectNearTileset(child.GetBox().HighPt(), expected.HighPt() - CZKIMVector(6378137, 0, 0), 1e-6);
    // The matrix is stored column by column, so the shift stands in elements 13 to 15 of the list.
    EXPECT_EQ(child.GetTransf().translation(), CZKIMVector(6378137, 0, 0));
}

TEST_F(CesiumTileset, InvalidTilesFailAndInvalidChildrenAreDropped)
{
    // In order: no bounding volume, an empty one, no geometric error, a region of five numbers, a
    // box of eleven, and an unknown kind. The fourth entry shows that a region of the wrong length
    // fails the tile even beside a good box, unlike the empty region above.
    const char* invalid[] = {
        R"("geometricError":1)",
        R"("boundingVolume":{},"geometricError":1)",
        R"("boundingVolume":{"box":[0,0,0,1,0,0,0,1,0,0,0,1]})",
        R"("boundingVolume":{"region":[0,0,1,1,0],"box":[0,0,0,1,0,0,0,1,0,0,0,1]},"geometricError":1)",
        R"("boundingVolume":{"box":[0,0,0,1,0,0,0,1,0,0,0]},"geometricError":1)",
        R"("boundingVolume":{"other":[1]},"geometricError":1)",
    };
    for (const char* members : invalid) {
        CZKTLCesiumTileset asRoot;
        EXPECT_FALSE(asRoot.LoadFile(writeTileset(members))) << members;

        // The same members are now placed beside a valid child. The load succeeds, and the content
        // name b.glb proves that the remaining child is the valid one.
        CZKTLCesiumTileset asChild;
        ASSERT_TRUE(asChild.LoadFile(
            writeTileset(kUnitBox, "{" + std::string(members) + "},{" + kUnitBox + R"(,"content":{"uri":"b.glb"}})")))
            << members;
        ASSERT_EQ(asChild.GetRootTile().GetSubTileAry().size(), 1u) << members;
        EXPECT_EQ(asChild.GetRootTile().GetSubTileAry()[0]->GetContentUri(), L"b.glb");
    }
}

TEST_F(CesiumTileset, DocumentLevelChecks)
{
    CZKTLCesiumTileset tileset;
    // A missing file, text that is no JSON, an asset without a version and a document without a
    // root all make the load return false.
    EXPECT_FALSE(tileset.LoadFile(path("missing.json")));
    EXPECT_FALSE(tileset.LoadFile(write("bad.json", "{not json")));
    EXPECT_FALSE(tileset.LoadFile(write("noversion.json", R"({"asset":{},"root":{)" + kUnitBox + "}}")));
    EXPECT_FALSE(tileset.LoadFile(write("noroot.json", R"({"asset":{"version":"1.0"}})")));

    CZKTLCesiumTileset zUp;
    // The axis name is accepted in lower case.
    ASSERT_TRUE(zUp.LoadFile(write("z.json", R"({"asset":{"version":"1.1","gltfUpAxis":"z"},"root":{)" + kUnitBox +
                                                 "}}")));
    EXPECT_TRUE(zUp.IsZUpAxis());
    EXPECT_EQ(zUp.GetVer(), L"1.1");
    ASSERT_TRUE(zUp.LoadFile(write("y.json", R"({"asset":{"version":"1.0","gltfUpAxis":"Y"},"root":{)" + kUnitBox +
                                                 "}}")));
    // The second load, with "Y", leaves the flag as the first one set it: a tileset used again
    // does not go back to Y up.
    EXPECT_TRUE(zUp.IsZUpAxis());
}

TEST_F(CesiumTileset, RefineIsInheritedUnlessExact)
{
    CZKTLCesiumTileset tileset;
    // The lower-case "replace" is not recognised, so the first child inherits REPLACE from the
    // root. The second child states ADD exactly, and its own child, which states nothing, inherits
    // that ADD and not the root's mode.
    ASSERT_TRUE(tileset.LoadFile(writeTileset(kUnitBox + R"(,"refine":"REPLACE")",
                                              "{" + kUnitBox + R"(,"refine":"replace"},{)" + kUnitBox +
                                                  R"(,"refine":"ADD","children":[{)" + kUnitBox + "}]}")));
    const auto& children = tileset.GetRootTile().GetSubTileAry();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_TRUE(tileset.GetRootTile().IsReplaceRefine());
    EXPECT_TRUE(children[0]->IsReplaceRefine());
    EXPECT_FALSE(children[1]->IsReplaceRefine());
    ASSERT_EQ(children[1]->GetSubTileAry().size(), 1u);
    EXPECT_FALSE(children[1]->GetSubTileAry()[0]->IsReplaceRefine());
    // Parent and tileset links must hold at depth two as well, not just for the direct children of
    // the root.
    EXPECT_EQ(children[1]->GetSubTileAry()[0]->GetParentTile(), children[1]);
    EXPECT_EQ(children[1]->GetSubTileAry()[0]->GetOwnTileset(), &tileset);
}

TEST_F(CesiumTileset, ContentReadsUriUrlAndComponentGuid)
{
    CZKTLCesiumTileset tileset;
    // The root uses the older "url" member and the child has both names, where "uri" wins. The
    // child's compGuid is a number and not a text.
    ASSERT_TRUE(tileset.LoadFile(
        writeTileset(kUnitBox + R"(,"content":{"url":"old.b3dm","compGuid":"6F9619FF-8B86-D011-B42D-00C04FC964FF"})",
                     "{" + kUnitBox + R"(,"content":{"uri":"new.glb","url":"ignored.b3dm","compGuid":7}})")));
    const CZKTLCesiumTile& root = tileset.GetRootTile();
    EXPECT_EQ(root.GetContentUri(), L"old.b3dm");
    // A readable GUID is kept as a value and written in lower case, leaving the text member empty;
    // an unusable one leaves "none" there instead.
    EXPECT_EQ(root.GetContentCompGuid().GetText(), L"6f9619ff-8b86-d011-b42d-00c04fc964ff");
    EXPECT_EQ(root.GetContentCompGuid().text, L"");
    const CZKTLCesiumTile& child = *root.GetSubTileAry()[0];
    EXPECT_EQ(child.GetContentUri(), L"new.glb");
    EXPECT_EQ(child.GetContentCompGuid().text, L"none");

    ASSERT_TRUE(tileset.SaveFile(path("saved.json")));
    const std::string saved = read(path("saved.json"));
    // Saving writes "uri" even for content that was read from "url", and the child's unusable
    // compGuid is left out.
    EXPECT_NE(saved.find(R"("content":{"compGuid":"6f9619ff-8b86-d011-b42d-00c04fc964ff","uri":"old.b3dm"})"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find(R"("content":{"uri":"new.glb"})"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("url"), std::string::npos);
}

TEST_F(CesiumTileset, SavesOnlyWhatDiffersFromDefaults)
{
    CZKTLCesiumTileset tileset;
    CZKTLCesiumTile& root = tileset.GetRootTile();
    root.SetBox(CZKIMBoundingBox(CZKIMPosition(-2, -3, -4), CZKIMPosition(2, 3, 4)));
    root.SetGeometricError(100);
    // This child keeps refinement and transform at their defaults and has no content, so nothing
    // but its volume and geometric error should be written.
    CZKTLCesiumTile same;
    same.SetBox(CZKIMBoundingBox(CZKIMPosition(0, 0, 0), CZKIMPosition(1, 1, 1)));
    same.SetGeometricError(10);
    root.AddSubTile(same);
    // The copy starts from the first child and changes three properties, so three more members are
    // expected in the file.
    CZKTLCesiumTile replace = same;
    replace.EnableReplaceRefine(true);
    replace.SetContentUri(L"a.glb");
    replace.SetTransf(ZKIM::GeometryPrimitiveResource::translate_transf(CZKIMVector(1, 2, 3)));
    root.AddSubTile(replace);

    ASSERT_TRUE(tileset.SaveFile(path("tileset.json")));
    // The box from 0 to 1 is written as centre 0.5 with half axes of 0.5, and the translation (1,
    // 2, 3) ends up in the last matrix column. The root states its refinement although it is ADD,
    // and its geometric error appears at document level too.
    EXPECT_EQ(read(path("tileset.json")),
              R"({"asset":{"version":"1.0"},"geometricError":100,"root":{"boundingVolume":{"box":[0,0,0,2,0,0,0,3,0,0,0,4]},)"
              R"("children":[{"boundingVolume":{"box":[0.5,0.5,0.5,0.5,0,0,0,0.5,0,0,0,0.5]},"geometricError":10},)"
              R"({"boundingVolume":{"box":[0.5,0.5,0.5,0.5,0,0,0,0.5,0,0,0,0.5]},"content":{"uri":"a.glb"},)"
              R"("geometricError":10,"refine":"REPLACE","transform":[1,0,0,0,0,1,0,0,0,0,1,0,1,2,3,1]}],)"
              R"("geometricError":100,"refine":"ADD"}})");
}

TEST_F(CesiumTileset, RoundTripKeepsTreeTransformsAndExternalTileset)
{
    CZKTLCesiumTileset child;
    child.EnableZUpAxis(true);
    child.GetRootTile().SetBox(CZKIMBoundingBox(CZKIMPosition(0, 0, 0), CZKIMPosition(4, 4, 2)));
    child.GetRootTile().SetGeometricError(5);
    child.GetRootTile().SetContentUri(L"model.b3dm");
    // Writing an empty file first creates the folder "sub", because SaveFile fails when the folder
    // does not exist. The empty file is then replaced.
    ASSERT_TRUE(child.SaveFile(write("sub/tileset.json", "")));

    CZKTLCesiumTileset parent;
    CZKTLCesiumTile& root = parent.GetRootTile();
    root.SetBox(CZKIMBoundingBox(CZKIMPosition(-10, -10, 0), CZKIMPosition(10, 10, 5)));
    root.SetGeometricError(50);
    root.EnableReplaceRefine(true);
    root.SetTransf(ZKIM::GeometryPrimitiveResource::translate_transf(CZKIMVector(100, 200, 0)));
    CZKTLCesiumTile external;
    external.SetBox(CZKIMBoundingBox(CZKIMPosition(0, 0, 0), CZKIMPosition(4, 4, 2)));
    external.SetGeometricError(20);
    // The content of this tile is another tileset document, and the reference is relative to the
    // parent's folder.
    external.SetContentUri(L"sub/tileset.json");
    external.SetTransf(ZKIM::GeometryPrimitiveResource::scale_transf(2.0));
    root.AddSubTile(external);
    ASSERT_TRUE(parent.SaveFile(path("tileset.json")));

    CZKTLCesiumTileset loaded;
    ASSERT_TRUE(loaded.LoadFile(path("tileset.json")));
    const CZKTLCesiumTile& loadedRoot = loaded.GetRootTile();
    // Exact comparison works here because the centres and half sizes, such as 2.5 for the range 0
    // to 5, have exact binary values.
    EXPECT_EQ(loadedRoot.GetTransf(), root.GetTransf());
    EXPECT_EQ(loadedRoot.GetBox(), root.GetBox());
    EXPECT_TRUE(loadedRoot.IsReplaceRefine());
    ASSERT_EQ(loadedRoot.GetSubTileAry().size(), 1u);
    const CZKTLCesiumTile& loadedExternal = *loadedRoot.GetSubTileAry()[0];
    // The reference stays a plain content name after loading; the test opens the document it
    // points to separately, further down.
    EXPECT_EQ(loadedExternal.GetContentUri(), L"sub/tileset.json");
    EXPECT_EQ(loadedExternal.GetTransf(), external.GetTransf());
    EXPECT_EQ(loadedExternal.GetBox(), external.GetBox());
    // The root replaces and this tile adds. A tile without a refine member inherits from its
    // parent on loading, so the difference has to survive in the saved file.
    EXPECT_FALSE(loadedExternal.IsReplaceRefine());
    EXPECT_DOUBLE_EQ(loadedExternal.GetGeometricError(), 20);

    CZKTLCesiumTileset loadedChild;
    ASSERT_TRUE(loadedChild.LoadFile(path("sub/tileset.json")));
    EXPECT_TRUE(loadedChild.IsZUpAxis());
    EXPECT_EQ(loadedChild.GetRootTile().GetContentUri(), L"model.b3dm");
    EXPECT_EQ(loadedChild.GetRootTile().GetBox(), child.GetRootTile().GetBox());
}

TEST_F(CesiumTileset, TransformSetBeforeLoadingPlacesTheTree)
{
    const std::wstring file = writeTileset(R"("boundingVolume":{"region":[0,0,0.001,0.001,0,10]},"geometricError":3)",
                                           R"({"boundingVolume":{"region":[0,0,0.001,0.001,0,10]},"geometricError":1})");
    CZKTLCesiumTileset placed;
    // The document has no transform of its own, so the one set beforehand stays in force and the
    // regions are taken into that frame.
    placed.GetRootTile().SetTransf(ZKIM::GeometryPrimitiveResource::translate_transf(CZKIMVector(6378137, 0, 0)));
    ASSERT_TRUE(placed.LoadFile(file));
    const CZKTLCesiumTile& child = *placed.GetRootTile().GetSubTileAry().at(0);
    // The child has no transform either, so it lies in the root's frame, where the highest X is
    // 6378147 - 6378137 = 10.
    EXPECT_NEAR(child.GetBox().HighPt().GetX(), 10.0, 1e-6);
    EXPECT_NEAR(placed.GetRootTile().GetBox().HighPt().GetX(), 10.0, 1e-6);

    // Loading again appends the loaded sub-tiles after the ones already held.
    ASSERT_TRUE(placed.LoadFile(file));
    // One sub-tile from the first load and one from the second; a caller that wants a fresh tree
    // needs a new tileset.
    EXPECT_EQ(placed.GetRootTile().GetSubTileAry().size(), 2u);
}

TEST_F(CesiumTileset, CopiesAreDeepAndOwnedByTheNewTileset)
{
    CZKTLCesiumTileset original;
    CZKTLCesiumTile sub;
    sub.SetContentUri(L"a.glb");
    // The extra level shows whether links are set throughout the copied tree and not just one step
    // below the root.
    sub.AddSubTile(CZKTLCesiumTile());
    original.GetRootTile().AddSubTile(sub);

    CZKTLCesiumTileset copy(original);
    CZKTLCesiumTileset assigned;
    // The target already has a sub-tile, so the count of 1 below proves that assignment replaces
    // the old tree and does not append to it.
    assigned.GetRootTile().AddSubTile(CZKTLCesiumTile());
    assigned = original;
    for (CZKTLCesiumTileset* tileset : {&copy, &assigned}) {
        const auto& subs = tileset->GetRootTile().GetSubTileAry();
        ASSERT_EQ(subs.size(), 1u);
        EXPECT_NE(subs[0], original.GetRootTile().GetSubTileAry()[0]);
        // Parent links have to lead into the copy. Links taken over unchanged would point into the
        // original and dangle once it is destroyed.
        EXPECT_EQ(subs[0]->GetParentTile(), &tileset->GetRootTile());
        EXPECT_EQ(subs[0]->GetContentUri(), L"a.glb");
        ASSERT_EQ(subs[0]->GetSubTileAry().size(), 1u);
        EXPECT_EQ(subs[0]->GetSubTileAry()[0]->GetParentTile(), subs[0]);
        EXPECT_EQ(subs[0]->GetSubTileAry()[0]->GetOwnTileset(), tileset);
    }
}

TEST_F(CesiumTileset, SaveReportsWriteFailure)
{
    CZKTLCesiumTileset tileset;
    // SaveFile does not create missing folders, and a path that names a folder cannot be written
    // either.
    EXPECT_FALSE(tileset.SaveFile(path("no/such/folder/tileset.json")));
    EXPECT_FALSE(tileset.SaveFile(folder_.wstring()));
    // The same object then saves without trouble, so the two failures came from the paths and not
    // from the content.
    EXPECT_TRUE(tileset.SaveFile(path("tileset.json")));
}
