/*
 * Tests of the mesh object, which loads a glTF model and turns it into surface batches for the
 * engine. Most tests write a small model into the project, point a mesh at it and read the show
 * record; the last two build the mesh and count triangles in the scene. What links file and engine
 * are ids: class GUIDs and batch materials in the file become numbers handed out by the scene
 * manager and stored per vertex. The tests ask the manager for the same numbers again and compare.
 */
#include <cmath>
#include <filesystem>

#include "core/db/model/CZKDBModMesh.h"
#include "core/db/model/tests/KindFixture.h"
#include "core/engine/scene/object/IZKUNSceneObject.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "testing/db/CloudClientFixture.h"
#include "testing/db/ServiceManager.h"

namespace KindTest {
namespace {

const std::wstring kWallGuid = L"6f9619ff-8b86-d011-b42d-00c04fc964ff";
const std::wstring kDoorGuid = L"1b4e28ba-2fa1-11d2-883f-0016d3cca427";
const std::wstring kSlabGuid = L"0f8fad5b-d9cb-469f-a165-70867728950e";

SZKFTGuid guidOf(const std::wstring& text)
{
    SZKFTGuid guid;
    guid.SetText(text);
    return guid;
}

class MeshKind : public KindFixture
{
protected:
    // A wall of 2 triangles with per-vertex batch ids and a door of 1
    // triangle placed twice, one batch class each.
    std::wstring WriteWallAndDoors(const std::string& name = "modgltf/house.gltf")
    {
        const std::wstring path = ResPath(name);
        WriteGltf(path, [](ZKSmartTool::CZKTLGltfSence& sence) {
            MatMap wall = MapOf(SZKTLMat(), Triangles(2));
            // The batch data is added to the map before AddNodeMesh writes it, so the written
            // vertices carry it. The wall is batch 0 and the door 1.
            sence.DealBatchForMatMap(L"wall", kWallGuid, 0, L"", L"", wall);
            sence.AddNodeMesh(kWallGuid, L"wall.bin", wall, false);
            // An ASSERT inside the lambda leaves only the lambda; WriteGltf then still saves the
            // file.
            ASSERT_TRUE(sence.AddRelMesh(L"door", L"door.bin", MapOf(SZKTLMat(), Triangles(1, 10))));
            sence.AddNodeRel(L"doors", {L"door", CZKIMTransf()});
            // The door is stored once and placed at y 100 and y 200, so the model shows 2 + 2 * 1
            // = 4 triangles.
            sence.DealBatchRel(L"door", kDoorGuid, 1, L"", L"",
                               {{L"door", {fake::Translation(0, 100, 0), fake::Translation(0, 200, 0)}}});
        });
        return path;
    }

    CZKDBModMesh* NewMesh(const std::wstring& path)
    {
        auto* mesh = new CZKDBModMesh;
        // The path is set before the mesh goes to the manager.
        mesh->SetPath(path);
        Add(mesh);
        return mesh;
    }

    // Edits the JSON of a written text glTF.
    void EditGltf(const std::wstring& resPath, const std::function<void(ZKSmartTool::CZKTLJson&)>& edit)
    {
        // The file is read, changed and written back in place, so a second edit starts from the
        // result of the first.
        const std::string file = Local(resPath);
        ZKSmartTool::CZKTLJson json;
        ZKSmartTool::CZKTLJson::Parse(CZKTLStrTool::CvtUtf8ToWStr(temp.read(file)), json);
        edit(json);
        temp.write(file, CZKTLStrTool::CvtWStrToUtf8(json.Serialize()));
    }

    // The patch ids the scene manager holds for the classes.
    std::vector<std::int32_t> PatchIds(const std::vector<std::wstring>& classes)
    {
        std::vector<SZKFTGuid> guids;
        for (const std::wstring& text : classes)
            guids.push_back(guidOf(text));
        std::vector<std::int32_t> ids;
        // The call hands out ids for new classes and is relied on to return the existing ones for
        // known classes, in the order asked. That lets a test call it after Show and compare with
        // the ids in the record.
        EXPECT_TRUE(Scene()->AddPatchIds(guids, ids));
        return ids;
    }

    // The triangles of the built mesh's scene object; none, and a failure,
    // when the scene has no object for it.
    std::size_t ShownTriangles(const CZKDBModMesh& mesh)
    {
        ZKSmartUnigine::IZKUNSceneObject* object = Scene()->GetSceneObject(mesh.GetGuid(), false);
        if (!object) {
            ADD_FAILURE() << "no scene object for the mesh";
            return 0;
        }
        std::map<SZKTLSurfaceIndex, ZKSmartPyramid::SZKTLTrangleGether> shown;
        object->GetMesh(shown);
        std::size_t triangles = 0;
        for (const auto& [key, batch] : shown)
            for (const auto& entry : batch.trangleMap)
                triangles += entry.second.indices.size() / 3;
        // Three indices make one triangle, and the sum runs over every batch, so it does not
        // depend on how the engine groups them.
        return triangles;
    }
};

}  // namespace

TEST_F(MeshKind, BatchClassesBecomePatchIdsOfEveryVertex)
{
    CZKDBModMesh* mesh = NewMesh(WriteWallAndDoors());
    SZKDBShowInfo info;
    ASSERT_EQ(Show(*mesh, info), L"");
    const std::vector<std::int32_t> ids = PatchIds({kWallGuid, kDoorGuid});
    // One surface key is enough for two classes because the class is kept per vertex and not in
    // the key.
    ASSERT_EQ(info.surfaces.size(), 1u) << "batched and instanced triangles share one kind-4 key";
    const auto& [key, batch] = *info.surfaces.begin();
    EXPECT_EQ(key.mat.type, 4);
    EXPECT_EQ(key.minVisibleDistance, -1e9);
    EXPECT_EQ(key.maxVisibleDistance, 1e9);
    EXPECT_EQ(key.code2, 1);
    ASSERT_EQ(batch.trangleMap.size(), 1u);
    const SZKLGZkgGeoTrangle& set = batch.trangleMap.begin()->second;
    // The wall gives 2 * 3 = 6 positions, and the two door copies 3 each, 12 in all. Each position
    // needs a batch id of its own.
    ASSERT_EQ(set.positions.size(), 6u + 2 * 3);
    ASSERT_EQ(set.batchIds.size(), set.positions.size());
    std::map<std::int32_t, int> vertices;
    for (std::int32_t id : set.batchIds)
        ++vertices[id];
    EXPECT_EQ(vertices, (std::map<std::int32_t, int>{{ids[0], 6}, {ids[1], 6}}));
    // The door copies stand where their placements put them.
    std::set<double> doorRows;
    for (std::size_t i = 0; i < set.positions.size(); ++i)
        if (set.batchIds[i] == ids[1])
            doorRows.insert(std::round(set.positions[i].GetY() / 100) * 100);
    EXPECT_EQ(doorRows, (std::set<double>{100, 200}));
    EXPECT_TRUE(mesh->GetCompGuidSet().empty()) << "only tiles take their classes as components";
}

TEST_F(MeshKind, VisibleRangeAndTileFlagsFollowTheObject)
{
    const std::wstring path = WriteWallAndDoors();
    struct Case
    {
        double error, minVisible, maxVisible;
        bool tile;
        double rangeStart, rangeEnd;
    };
    // Errors of 1e9 and 0 leave the object's own visible range in force. An error of 200 replaces
    // both ends: 5 to 500 becomes -1e9 to 200. The tile flag changes code2 from 1 to 0 and makes
    // the mesh report its classes as components.
    const Case cases[] = {
        {1e9, 5, 500, false, 5, 500},
        {0, 5, 500, false, 5, 500},
        {200, 5, 500, false, -1e9, 200},
        {1e9, -1e9, 1e9, true, -1e9, 1e9},
    };
    for (const Case& c : cases) {
        CZKDBModMesh* mesh = NewMesh(path);
        mesh->SetGeometricError(c.error);
        mesh->SetMinVisible(c.minVisible);
        mesh->SetMaxVisible(c.maxVisible);
        mesh->EnableTileMod(c.tile);
        SZKDBShowInfo info;
        ASSERT_EQ(Show(*mesh, info), L"");
        ASSERT_FALSE(info.surfaces.empty());
        for (const auto& [key, batch] : info.surfaces) {
            EXPECT_EQ(key.minVisibleDistance, c.rangeStart) << c.error;
            EXPECT_EQ(key.maxVisibleDistance, c.rangeEnd) << c.error;
            EXPECT_EQ(key.code2, c.tile ? 0 : 1) << c.error;
        }
        const std::set<SZKFTGuid> classes{guidOf(kWallGuid), guidOf(kDoorGuid)};
        EXPECT_EQ(mesh->GetCompGuidSet(), c.tile ? classes : std::set<SZKFTGuid>()) << c.error;
    }
}

TEST_F(MeshKind, FailuresComeBackAsTextsBeforeAnythingIsDrawn)
{
    const std::wstring good = WriteWallAndDoors();
    temp.write(Local(ResPath("modgltf/broken.gltf")), "{ not gltf");
    WriteWallAndDoors("modgltf/lost.gltf");
    // Here the glTF itself still loads and only the buffer of the instanced door is gone, so this
    // failure comes at a later stage than the broken file and has its own text.
    std::filesystem::remove(temp.path() / Local(ResPath("modgltf/door.bin")));
    struct Case
    {
        std::wstring path;
        std::wstring text;
    };
    const Case cases[] = {
        {L"", L"path empty"},
        {ResPath("modgltf/absent.gltf"), L"local path empty"},
        {ResPath("modgltf/broken.gltf"), L"load gltf error"},
        {ResPath("modgltf/lost.gltf"), L"load gltf rel error"},
    };
    for (const Case& c : cases) {
        CZKDBModMesh* mesh = NewMesh(c.path);
        SZKDBShowInfo info;
        EXPECT_EQ(Show(*mesh, info), c.text) << Local(c.path);
        // The record must stay empty even for the last case, where the wall's data is still there
        // to be read.
        EXPECT_TRUE(info.IsEmpty()) << Local(c.path);
    }
}

TEST_F(MeshKind, BatchPbrMaterialsBecomeEngineIds)
{
    SZKTLMat red, blue;
    red.albedoColor = {255, 0, 0, 255};
    blue.albedoColor = {0, 0, 255, 255};
    const std::wstring path = ResPath("modgltf/slab.glb");
    WriteGltf(path, [&](ZKSmartTool::CZKTLGltfSence& sence) {
        MatMap slab;
        slab[red].AddGeoTrangle(Triangles(1));
        slab[blue].AddGeoTrangle(Triangles(1, 5));
        // Both materials belong to one class, so the two triangles differ only in their material.
        sence.DealBatchForMatMap(L"slab", kSlabGuid, 0, L"", L"", slab);
        sence.AddNodeMesh(L"slab", L"", slab, true);
    });
    // A second reader gets the material list straight from the file, independently of the mesh.
    // The file has to be opened and its related data loaded before the list is asked for.
    ZKSmartTool::CZKTLGltfSence reader;
    ASSERT_TRUE(reader.LoadInit(proj->GetResMgr()->GetAbsPath(path), proj->GetResMgr()->GetRootDir()));
    ASSERT_TRUE(reader.LoadRelData());
    std::vector<ZKSmartPyramid::SZKTLSimpPbrMat> materials;
    ASSERT_TRUE(reader.GetBatchPbrMatAry(materials));
    ASSERT_EQ(materials.size(), 2u);

    CZKDBModMesh* mesh = NewMesh(path);
    SZKDBShowInfo info;
    ASSERT_EQ(Show(*mesh, info), L"");
    // Equal materials keep the ids they were given.
    std::vector<std::int32_t> pbrIds;
    ASSERT_TRUE(Scene()->AddPatchPbrMats(materials, pbrIds));
    // The red and blue triangles end up under one key, because their colour is now a material id
    // on each vertex.
    ASSERT_EQ(info.surfaces.size(), 1u);
    const SZKLGZkgGeoTrangle& set = info.surfaces.begin()->second.trangleMap.begin()->second;
    // The set folds the 6 vertex ids down to the distinct ones, which must be exactly the two that
    // the scene manager gave.
    std::set<std::int32_t> ids(set.materialIds.begin(), set.materialIds.end());
    EXPECT_EQ(ids, (std::set<std::int32_t>{pbrIds[0], pbrIds[1]}));
    EXPECT_EQ(set.materialIds.size(), set.positions.size());
}

TEST_F(MeshKind, MaterialKindsTellTheDrawHowToMakeEachPart)
{
    const std::wstring path = ResPath("modgltf/kinds.gltf");
    WriteGltf(path, [](ZKSmartTool::CZKTLGltfSence& sence) {
        SZKLGZkgGeoTrangle bare = Triangles(1);
        // Without normals in the file, one of the parts has to be drawn with flat normals.
        bare.normals.clear();
        MatMap plain = MapOf(SZKTLMat(), bare);
        // The line shares the material entry with the triangle, yet must come out as a separate
        // kind, 5.
        plain[SZKTLMat()].stepLine.points = {CZKIMPosition(0, 0, 0), CZKIMPosition(1, 0, 0)};
        // A node named by a plain GUID stands for one component.
        sence.AddNodeMesh(kWallGuid, L"plain.bin", plain, false);
        SZKTLMat named;
        named.albedoColor = {1, 2, 3, 255};
        sence.AddNodeMesh(L"named", L"named.bin", MapOf(named, bare), false);
    });
    CZKDBModMesh* mesh = NewMesh(path);
    SZKDBShowInfo info;
    ASSERT_EQ(Show(*mesh, info), L"");
    std::map<std::int32_t, std::size_t> positionsByKind;
    std::size_t linePoints = 0;
    for (const auto& [key, batch] : info.surfaces) {
        for (const auto& entry : batch.trangleMap) {
            positionsByKind[key.mat.type] += entry.second.positions.size();
            // Both parts lack normals, but only kind 3 may carry the flat normal flag, so missing
            // normals alone do not decide it.
            EXPECT_EQ(key.mat.flatNormal, key.mat.type == 3);
        }
        if (!batch.stepLine.points.empty()) {
            EXPECT_EQ(key.mat.type, 5);
            linePoints += batch.stepLine.points.size();
        }
    }
    // One triangle of 3 positions falls to each of the kinds 0 and 3; the line adds no triangles.
    EXPECT_EQ(positionsByKind, (std::map<std::int32_t, std::size_t>{{0, 3}, {3, 3}}));
    EXPECT_EQ(linePoints, 2u);
}

TEST_F(MeshKind, AnInstanceOfAClassWithoutPatchIdIsNotDrawn)
{
    const std::wstring path = WriteWallAndDoors("modgltf/odd.gltf");
    // The doors' batch id names no class any more.
    EditGltf(path, [](ZKSmartTool::CZKTLJson& json) {
        // The class list shrinks to a single entry. The wall's batch 0 still finds its class
        // there, while the doors' batch 1 now points past the end.
        ZKSmartTool::CZKTLJson classIds = json[L"asset"][L"extras"][L"batchInfo"][L"classIds"];
        classIds = ZKSmartTool::CZKTLJson();
        classIds.AryPushBack() = 0;
    });
    CZKDBModMesh* mesh = NewMesh(path);
    SZKDBShowInfo info;
    ASSERT_EQ(Show(*mesh, info), L"");
    const std::vector<std::int32_t> ids = PatchIds({kWallGuid});
    ASSERT_EQ(info.surfaces.size(), 1u);
    const SZKLGZkgGeoTrangle& set = info.surfaces.begin()->second.trangleMap.begin()->second;
    std::map<std::int32_t, int> vertices;
    for (std::int32_t id : set.batchIds)
        ++vertices[id];
    // Showing still succeeds: the doors are left out and the 6 wall vertices keep their id.
    EXPECT_EQ(vertices, (std::map<std::int32_t, int>{{ids[0], 6}})) << "the wall alone, no door";
}

TEST_F(MeshKind, ReferencedFilesOutsideTheProjectFolderAreRefused)
{
    // This file really exists in a neighbouring project folder, so the first path below is refused
    // for where it leads and not because nothing is there.
    WriteGltf(L"/proj_other/modgltf/secret.gltf", [](ZKSmartTool::CZKTLGltfSence& sence) {
        sence.AddNodeMesh(L"secret", L"secret.bin", MapOf(SZKTLMat(), Triangles(1)), false);
    });
    const std::wstring path = WriteWallAndDoors("modgltf/evil.gltf");
    // From the model's folder two steps up reach the resource root, where the other project lies;
    // three steps up leave the root altogether.
    for (const wchar_t* uri : {L"../../proj_other/modgltf/secret.bin", L"../../../outside.bin"}) {
        EditGltf(path, [uri](ZKSmartTool::CZKTLJson& json) { json[L"buffers"][0ull][L"uri"] = std::wstring(uri); });
        CZKDBModMesh* mesh = NewMesh(path);
        SZKDBShowInfo info;
        // Only some error text is required, not a certain one, and the record must stay empty.
        EXPECT_NE(Show(*mesh, info), L"") << CZKTLStrTool::CvtWStrToUtf8(uri);
        EXPECT_TRUE(info.IsEmpty());
    }
}

TEST_F(MeshKind, ShowsInTheEngineWithItsPatchIds)
{
    CZKDBModMesh* mesh = NewMesh(WriteWallAndDoors());
    Build(mesh->GetAss());
    // Two wall triangles and two placed copies of the one door triangle make 4, now counted in the
    // scene and not in the record.
    EXPECT_EQ(ShownTriangles(*mesh), 4u);
}

TEST_F(MeshKind, AModelKeptOnlyInTheCloudIsFetchedAndShown)
{
    LocalCloud::testing::ServerProcess server(LocalCloud::testing::TestSeed());
    ASSERT_TRUE(server.Started()) << server.Error();
    // The manager must be connected before the project is saved and uploaded, and the upload must
    // be done before the local files are removed.
    fake::ConnectManager(*mgr, server.Url());
    CZKDBModMesh* mesh = NewMesh(WriteWallAndDoors());
    ASSERT_TRUE(mgr->SaveChange()) << CZKTLStrTool::CvtWStrToUtf8(mgr->GetLastError());
    ASSERT_TRUE(mgr->UploadProj(proj->GetGuid(), temp.wide(), true, nullptr))
        << CZKTLStrTool::CvtWStrToUtf8(mgr->GetLastError());
    // Only the service has the model and its buffers now.
    const std::filesystem::path local = temp.path() / Local(ResPath("modgltf"));
    std::filesystem::remove_all(local);
    // The count is taken after the upload, so any increase comes from fetching the model.
    const std::size_t before = fake::CountRoute(server.Journal(), "/v1.0/service");

    Build(mesh->GetAss());
    EXPECT_EQ(ShownTriangles(*mesh), 4u);
    // The model and both of its buffers must be back, since the triangle count alone would not
    // show where the data was stored.
    for (const char* file : {"house.gltf", "wall.bin", "door.bin"})
        EXPECT_TRUE(std::filesystem::is_regular_file(local / file)) << file << " was fetched into the project folder";
    EXPECT_GT(fake::CountRoute(server.Journal(), "/v1.0/service"), before) << "through the service";
}

}  // namespace KindTest
