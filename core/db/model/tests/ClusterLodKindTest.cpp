/*
 * Tests the cluster and level-of-detail kinds on small files written into a temporary project.
 * Objects are pointed at these files, and the show record, the saved row or the built engine nodes
 * are compared with what was written. The glTF files hold one triangle and one line under one
 * material, so position counts are multiples of three and a line that is drawn can be told from
 * the triangle.
 */
#include <filesystem>
#include <tuple>

#include "core/db/model/CZKDBModCluster.h"
#include "core/db/model/CZKDBModLod.h"
#include "core/db/model/CZKDBModMesh.h"
#include "core/db/model/tests/KindFixture.h"
#include "core/engine/scene/object/IZKUNSceneObject.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/Image.h"
#include "platform/engine/detail/ObjectMeshCluster.h"

namespace KindTest {
namespace {

using ZKSmartPyramid::SZKTLRelInclude;
using ZKSmartTool::CZKTLJson;

// A triangle set and a line under one material, one node.
void writeTriangleAndLine(ZKSmartTool::CZKTLGltfSence& sence, const SZKTLMat& mat = SZKTLMat())
{
    // The triangle and the line share the entry of mat, so dropping the line must not drop the
    // entry's triangle with it.
    MatMap map = MapOf(mat, Triangles(1));
    map[mat].stepLine.points = {CZKIMPosition(0, 0, 0), CZKIMPosition(1, 0, 0)};
    sence.AddNodeMesh(L"part", L"part.bin", map, false);
}

// A line can sit in the record in two ways, under a key of the step-line type or as points within
// a batch. Either counts, so false rules out both.
bool hasLines(const SZKDBShowInfo& info)
{
    for (const auto& [key, batch] : info.surfaces)
        if (key.mat.type == SZKTLMat::kStepLineType || !batch.stepLine.points.empty())
            return true;
    return false;
}

class ClusterLodKind : public KindFixture
{
protected:
    // The path is set before the object goes to Add. The tests use the returned pointer without
    // deleting it.
    template <class Kind>
    Kind* New(const std::wstring& path)
    {
        auto* mod = new Kind;
        mod->SetPath(path);
        Add(mod);
        return mod;
    }

    // A description with the levels (min, max, path) as written.
    std::wstring WriteDescription(const std::string& name,
                                  const std::vector<std::tuple<double, double, std::string>>& levels)
    {
        // The text ends in '[' only before the first level, so the comma goes in front of each
        // later one. A distance of 100 is written as 100.000000. The path is not escaped and must
        // hold no quote or backslash.
        std::string text = "{\"generator\":\"test\",\"modlod\":[";
        for (const auto& [minDist, maxDist, path] : levels)
            text += std::string(text.back() == '[' ? "" : ",") + "{\"min_visible_distance\":" +
                    std::to_string(minDist) + ",\"max_visible_distance\":" + std::to_string(maxDist) +
                    ",\"path\":\"" + path + "\"}";
        const std::wstring resPath = ResPath(name);
        temp.write(Local(resPath), text + "]}");
        return resPath;
    }
};

}  // namespace

// A cluster takes either a glTF file or a description of levels, and draws the triangles only. The
// mesh object at the end loads the same glTF file and does show its line, which proves that the
// line was there for the cluster to leave out.
TEST_F(ClusterLodKind, ClusterPreparesItsFileByExtension)
{
    WriteGltf(ResPath("clustergltf/a.GLTF"), [](auto& sence) { writeTriangleAndLine(sence); });
    WriteGltf(ResPath("clustergltf/lod0.gltf"), [](auto& sence) { writeTriangleAndLine(sence); });
    const std::wstring description = WriteDescription("clustergltf/modlod.json", {{0, 100, "lod0.gltf"}});
    struct Case
    {
        std::wstring path;
        std::wstring text;
        bool drawn;
    };
    // The upper-case GLTF shows that the case of the extension does not matter. No a.glb is
    // written, yet its text is about the format, so the extension is judged before the file is
    // looked up; absent.gltf passes that step and fails at the lookup.
    const Case cases[] = {
        {ResPath("clustergltf/a.GLTF"), L"", true},
        {description, L"", true},
        {ResPath("clustergltf/a.glb"), L"no support format", false},
        {L"", L"path empty", false},
        {ResPath("clustergltf/absent.gltf"), L"local path empty", false},
    };
    for (const Case& c : cases) {
        CZKDBModCluster* cluster = New<CZKDBModCluster>(c.path);
        SZKDBShowInfo info;
        EXPECT_EQ(Show(*cluster, info), c.text) << Local(c.path);
        EXPECT_EQ(!info.surfaces.empty(), c.drawn) << Local(c.path);
        EXPECT_FALSE(hasLines(info)) << Local(c.path);
    }
    // The file's lines, which a cluster does not draw.
    CZKDBModMesh* mesh = New<CZKDBModMesh>(ResPath("clustergltf/a.GLTF"));
    SZKDBShowInfo meshInfo;
    ASSERT_EQ(Show(*mesh, meshInfo), L"");
    EXPECT_TRUE(hasLines(meshInfo));
}

// Setting a second matrix for a replaces the first, so two entries remain and a comes back with x
// = 2. The rest follows the placements through saving, loading and removal.
TEST_F(ClusterLodKind, PlacementsKeepOneEntryPerComponentAndRoundTrip)
{
    auto cluster = std::make_unique<CZKDBModCluster>();
    const SZKFTGuid a = fake::TestGuid(1), b = fake::TestGuid(2);
    cluster->SetGuidTransf(a, fake::Translation(1, 0, 0));
    cluster->SetGuidTransf(a, fake::Translation(2, 0, 0));
    cluster->SetGuidTransf(b, fake::Translation(0, 3, 0));
    std::vector<SZKTLRelInclude> placements;
    cluster->GetRelIncludeAry(placements);
    ASSERT_EQ(placements.size(), 2u);
    EXPECT_EQ(placements[0].guid, a);
    EXPECT_EQ(placements[0].transf.At(0, 3), 2);
    CZKIMTransf moved;
    EXPECT_TRUE(cluster->GetGuidTransf(b, moved));
    EXPECT_EQ(moved.At(1, 3), 3);
    EXPECT_FALSE(cluster->GetGuidTransf(fake::TestGuid(3), moved));

    // Matrices are stored as they are, not transposed like the object's own.
    CZKTLJson json;
    ASSERT_TRUE(cluster->SaveInfo(json));
    const CZKTLJson info = json[L"properties"][L"clusterInfo"];
    ASSERT_EQ(info.GetArySize(), 2u);
    EXPECT_EQ(info[1ull][L"guid"].AsStr(), b.GetText());
    // Row 1, column 3 is element 1 * 4 + 3 = 7 when the matrix is written row by row. Transposed,
    // the 3 would stand at element 13.
    EXPECT_EQ(info[1ull][L"matrix"][7ull].AsDouble(), 3);
    EXPECT_TRUE(json[L"properties"].HasObjKey(L"previewImagePath"));
    CZKDBModCluster loaded;
    ASSERT_TRUE(loaded.LoadInfo(json));
    std::vector<SZKTLRelInclude> back;
    loaded.GetRelIncludeAry(back);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].transf.At(1, 3), 3);

    cluster->RemoveGuid(a);
    cluster->RemoveGuid(b);
    CZKTLJson empty;
    ASSERT_TRUE(cluster->SaveInfo(empty));
    EXPECT_TRUE(empty[L"properties"].HasObjKey(L"clusterInfo"));
    EXPECT_TRUE(empty[L"properties"][L"clusterInfo"].IsEmpty()) << "saved as null";

    // A placement whose matrix is not 16 numbers is skipped.
    CZKTLJson row;
    // The row goes through the assembly's loader and not straight into a cluster, so the type text
    // has to pick the class as well.
    CZKTLJson::Parse(L"{\"type\":\"CLUSTER\",\"properties\":{\"clusterInfo\":[{\"guid\":\"x\",\"matrix\":[1,2]}]}}",
                     row);
    CZKDBAss ass(proj);
    ASSERT_TRUE(ass.LoadInfo(row)) << "the factory builds clusters";
    // back still holds two entries from the earlier load, so finding it empty also shows that the
    // call replaces the vector's content. The cast is unchecked and rests on the row's type.
    static_cast<CZKDBModCluster*>(ass.GetMod())->GetRelIncludeAry(back);
    EXPECT_TRUE(back.empty());
}

// An image given by its local path ends up in the project's clustergltf folder under its own file
// name, and is then found through its resource path. A resource path that leads out of the project
// folder gives an empty local path and no image.
TEST_F(ClusterLodKind, PreviewImagesStayInTheProjectFolder)
{
    auto* cluster = New<CZKDBModCluster>(ResPath("clustergltf/a.gltf"));
    ZKSmartUnigine::CZKUNImage image;
    EXPECT_FALSE(cluster->GetPreviewImage(image)) << "no preview yet";
    EXPECT_EQ(cluster->GetLocalPreviewImagePath(), L"");

    const auto pixels = Unigine::Image::create();
    pixels->create2D(4, 2, Unigine::Image::FORMAT_RGBA8, 1, 1, 1);
    std::filesystem::create_directories(temp.path() / "source");
    ASSERT_TRUE(pixels->save(temp.file("source/thumb.png").c_str()));
    cluster->SetLocalPreviewImagePath(temp.wide("source/thumb.png"));
    const std::wstring expected = ResPath("clustergltf/thumb.png");
    EXPECT_TRUE(temp.exists(Local(expected)));
    EXPECT_EQ(cluster->GetLocalPreviewImagePath(), proj->GetResMgr()->GetRootDir() + expected);
    ASSERT_TRUE(cluster->GetPreviewImage(image));
    EXPECT_EQ(image.GetWidth(), 4);

    // A real image is put at the first refused path, so that refusal comes from the folder and not
    // from a missing file.
    temp.write("proj_other/clustergltf/secret.png", temp.read(Local(expected)));
    for (const wchar_t* hostile : {L"/proj_other/clustergltf/secret.png", L"/proj_x/../proj_other/secret.png"}) {
        cluster->SetPreviewImagePath(hostile);
        EXPECT_EQ(cluster->GetLocalPreviewImagePath(), L"") << CZKTLStrTool::CvtWStrToUtf8(hostile);
        EXPECT_FALSE(cluster->GetPreviewImage(image));
    }
}

// Builds a cluster with two placements and counts the instances the engine holds. The selectable
// switch is tried on both sides of the build.
TEST_F(ClusterLodKind, ClusterBuildsOneInstancePerShownPlacement)
{
    WriteGltf(ResPath("clustergltf/a.gltf"), [](auto& sence) { writeTriangleAndLine(sence); });
    auto* cluster = New<CZKDBModCluster>(ResPath("clustergltf/a.gltf"));
    cluster->SetRelIncludeAry({{fake::TestGuid(1), fake::Translation(0, 0, 0), 0},
                               {fake::TestGuid(2), fake::Translation(10, 0, 0), 0}});
    // Set before there is an engine object, so the build has to carry the value over.
    cluster->SetSelectable(false);
    Build(cluster->GetAss());
    ZKSmartUnigine::IZKUNSceneObject* object = Scene()->GetSceneObject(cluster->GetGuid(), false);
    ASSERT_NE(object, nullptr);
    std::vector<Unigine::Ptr<Unigine::Node>> nodes;
    object->GetNodes(nodes);
    // The instances are summed over all cluster nodes, so the check does not depend on how many
    // nodes the build spreads them over.
    int instances = 0;
    for (const auto& node : nodes)
        if (const auto shown = Unigine::ObjectMeshCluster::cast(node))
            instances += shown->getNumMeshes();
    EXPECT_EQ(instances, 2);
    EXPECT_FALSE(object->IsSelectable());
    cluster->SetSelectable(true);
    EXPECT_TRUE(object->IsSelectable()) << "the switch reaches the built object";
}

// Both files use the same material, so only the visible range can keep their batches apart in the
// record.
TEST_F(ClusterLodKind, LevelsKeepTheirRangesAndMergeEqualKeys)
{
    SZKTLMat stone;
    stone.albedoColor = {9, 9, 9, 255};
    WriteGltf(ResPath("clustergltf/x/lod1/a.gltf"), [&](auto& sence) { writeTriangleAndLine(sence, stone); });
    WriteGltf(ResPath("clustergltf/x/lod2/b.gltf"), [&](auto& sence) { writeTriangleAndLine(sence, stone); });
    // Level paths are relative to the folder of the description. The first level is listed twice
    // to make two batches with equal keys.
    const std::wstring path = WriteDescription(
        "clustergltf/x/modlod.JSON", {{0, 100, "lod1/a.gltf"}, {100, 1000, "lod2/b.gltf"}, {0, 100, "lod1/a.gltf"}});
    auto* lod = New<CZKDBModLod>(path);
    SZKDBShowInfo info;
    ASSERT_EQ(Show(*lod, info), L"");
    std::map<std::pair<double, double>, std::size_t> positions;
    for (const auto& [key, batch] : info.surfaces) {
        EXPECT_EQ(key.mat.albedoColor.r, 9) << "materials as the files give them";
        for (const auto& entry : batch.trangleMap)
            positions[{key.minVisibleDistance, key.maxVisibleDistance}] += entry.second.positions.size();
    }
    // Each file adds one triangle of 3 positions. Range 0 to 100 is loaded twice and holds 3 + 3 =
    // 6, so the second batch is added to the first and does not replace it; range 100 to 1000
    // holds 3.
    EXPECT_EQ(positions, (std::map<std::pair<double, double>, std::size_t>{{{0, 100}, 6}, {{100, 1000}, 3}}));
}

// In the first two cases a.gltf can be loaded and only the second level fails; the record must
// stay empty all the same, so nothing is merged before every level has succeeded.
TEST_F(ClusterLodKind, OneFailingLevelFailsTheWholeAndMergesNothing)
{
    WriteGltf(ResPath("lod/a.gltf"), [](auto& sence) { writeTriangleAndLine(sence); });
    // This file exists, so its error text can only come from the extension.
    temp.write(Local(ResPath("lod/notes.txt")), "{}");
    struct Case
    {
        std::wstring path;
        std::wstring text;
    };
    // A description without levels is no error: it gives an empty text and an empty record. The
    // escape case is refused with the text for paths outside the project, not the one for a
    // missing file.
    const Case cases[] = {
        {WriteDescription("lod/missing.json", {{0, 10, "a.gltf"}, {10, 20, "gone.gltf"}}), L"local path empty"},
        {WriteDescription("lod/escape.json", {{0, 10, "a.gltf"}, {10, 20, "../../proj_other/a.gltf"}}),
         L"path outside the project folder"},
        {WriteDescription("lod/none.json", {}), L""},
        {ResPath("lod/notes.txt"), L"no support format"},
        {ResPath("lod/absent.json"), L"local path empty"},
        {L"", L"path empty"},
    };
    for (const Case& c : cases) {
        auto* lod = New<CZKDBModLod>(c.path);
        SZKDBShowInfo info;
        EXPECT_EQ(Show(*lod, info), c.text) << Local(c.path);
        EXPECT_TRUE(info.IsEmpty()) << Local(c.path);
    }
}

}  // namespace KindTest
