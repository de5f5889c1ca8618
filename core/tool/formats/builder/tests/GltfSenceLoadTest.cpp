/*
 * Exercises the loading side of CZKTLGltfSence with files written on the spot. A test fills a
 * SceneBuilder, writeScene converts the scene to glTF, lets the test alter the document and saves
 * it in a temporary folder, and the loader then reads it back. Loading has two stages that must
 * run in order: LoadInit takes the file and the root folder, and LoadRelData brings in the buffers
 * and converts the document. Files, bounds and images are queried through the loader, while
 * geometry is compared after mapping glTF's Y-up points to the native Z-up frame with nativeOf.
 */
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tool/formats/builder/CZKTLGltfSence.h"
#include "core/tool/formats/gltf/glTFDocumentWriter.h"
#include "core/tool/formats/gltf/glTFFile.h"
#include "core/tool/formats/scene/SceneBatchTable.h"
#include "core/tool/formats/scene/SceneWriter.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "testing/TempDir.h"

namespace {

using namespace ygltf;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartFormat::SZKFTGuid;
using ZKSmartPyramid::SZKTLMat;
using ZKSmartPyramid::SZKTLMatMapGether;
using ZKSmartTool::CZKTLGltfSence;

// Has the shape of a GUID, so as a node name it is parsed and leaves the guid's text member empty.
// A name such as "wall" is kept as text instead.
constexpr char kGuidText[] = "0a1b2c3d-4e5f-6789-abcd-ef0123456789";
// A 1 x 1 PNG.
constexpr char kPngDataUri[] =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

// The native frame (Z up) of a point given in the glTF frame (Y up).
CZKIMPosition nativeOf(double x, double y, double z) { return CZKIMPosition(x, -z, y); }

// Coordinates pass through 32-bit floats in the file, so they are compared within 1e-5 and not for
// equality.
void expectPoint(const CZKIMPosition& expected, const CZKIMPosition& actual)
{
    EXPECT_NEAR(expected.GetX(), actual.GetX(), 1e-5);
    EXPECT_NEAR(expected.GetY(), actual.GetY(), 1e-5);
    EXPECT_NEAR(expected.GetZ(), actual.GetZ(), 1e-5);
}

// Where a transform puts the origin.
CZKIMPosition origin(const CZKIMTransf& transf) { return CZKIMPosition(0, 0, 0) * transf; }

SceneMatrix translation(float x, float y, float z)
{
    // The array is column-major, so the translation fills the fourth column: row r of column 3 is
    // element 4 * 3 + r, which gives 12, 13 and 14.
    SceneMatrix matrix = kSceneIdentityMatrix;
    matrix[12] = x;
    matrix[13] = y;
    matrix[14] = z;
    return matrix;
}

// A scene model built by hand, with one default scene.
struct SceneBuilder
{
    // The group owns its objects through unique_ptr, and links between them are raw pointers. The
    // references returned by the methods below therefore survive later additions, but not the end
    // of the builder.
    std::unique_ptr<SceneGroup> group = std::make_unique<SceneGroup>();

    SceneBuilder()
    {
        group->scenes.push_back(std::make_unique<Scene>());
        group->defaultScene = group->scenes.back().get();
    }

    SceneMaterial& Material()
    {
        group->materials.push_back(std::make_unique<SceneMaterial>());
        return *group->materials.back();
    }

    SceneTexture& Texture(const std::string& path)
    {
        group->textures.push_back(std::make_unique<SceneTexture>());
        group->textures.back()->path = path;
        return *group->textures.back();
    }

    // A texture whose pixels go into the file; the translucent pixel keeps it lossless (PNG).
    SceneTexture& EmbeddedTexture()
    {
        SceneTexture& texture = Texture("");
        texture.ldr.width = 2;
        // Red sits in the lowest byte and alpha in the highest: 0xFE336699 is expected back as the
        // bytes 0x99, 0x66, 0x33, 0xFE.
        texture.ldr.height = 1;
        texture.ldr.pixels = {0xFE336699u, 0xFF102030u};
        return texture;
    }

    // A buffer name puts the geometry into a file of that name beside the text glTF. The tests
    // pass "" when they write one binary file that holds everything.
    SceneMesh& Mesh(const std::string& buffer)
    {
        group->meshes.push_back(std::make_unique<SceneMesh>());
        group->meshes.back()->path = buffer;
        return *group->meshes.back();
    }

    static ScenePrimitive& Triangle(SceneMesh& mesh, SceneMaterial* material, int mode = 4)
    {
        mesh.primitives.push_back(std::make_unique<ScenePrimitive>());
        ScenePrimitive& primitive = *mesh.primitives.back();
        primitive.mode = mode;
        primitive.material = material;
        primitive.positions = {{0, 1, 2}, {1, 0, 0}, {0, 0, 1}};
        primitive.batchIds = {3, 3, 4};
        // Other modes, used here for lines, get positions and batch ids only. Tests may overwrite
        // the positions afterwards, since the primitive is returned by reference.
        if (mode == 4) {
            primitive.normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
            primitive.texcoords = {{0, 0.25f}, {1, 0}, {0, 1}};
            primitive.triangles = {{0, 1, 2}};
            primitive.cornerBytes = {5, 6, 7};
        }
        return primitive;
    }

    // A node under `parent`, or a root of the default scene.
    SceneNode& Node(const std::string& name, SceneMesh* mesh, SceneNode* parent = nullptr)
    {
        group->nodes.push_back(std::make_unique<SceneNode>());
        SceneNode& node = *group->nodes.back();
        node.name = name;
        node.mesh = mesh;
        // A node is linked in one place only, under its parent or as a root, so its world matrix
        // is the product along a single chain.
        if (parent)
            parent->children.push_back(&node);
        else
            group->defaultScene->nodes.push_back(&node);
        return node;
    }
};

// Writes the scene below the folder, as text glTF, GLB or b3dm by extension;
// `edit` changes the document first.
std::wstring writeScene(const TempDir& folder, const std::string& relative, const SceneGroup& scene,
                        const std::function<void(glTF&)>& edit = {})
{
    // The checks in this helper are EXPECT and not ASSERT because GoogleTest's ASSERT macros can
    // be used only in functions returning void. The explicit return stops a failed conversion from
    // being dereferenced.
    auto converted = SceneToGltf(scene, nullptr);
    EXPECT_TRUE(converted) << converted.reason();
    if (!converted)
        return {};
    glTF& document = *converted.value();
    // Runs on the converted document just before it is saved, so a test can put values into the
    // file that the scene model has no way to express.
    if (edit)
        edit(document);
    const std::filesystem::path file = folder.path() / relative;
    std::filesystem::create_directories(file.parent_path());
    const std::string extension = file.extension().string();
    const Status written = extension == ".gltf" ? WriteGltfText(file.string(), document)
                                                : WriteGltfBinary(file.string(), document, extension == ".b3dm");
    EXPECT_TRUE(written) << written.reason();
    return folder.wide(relative);
}

std::unique_ptr<CZKTLGltfSence> loadScene(const std::wstring& file, const std::wstring& root)
{
    // Both stages are run and checked here. The object is returned even when one fails, so the
    // test goes on and reports its own mismatches as well.
    auto sence = std::make_unique<CZKTLGltfSence>();
    EXPECT_TRUE(sence->LoadInit(file, root));
    EXPECT_TRUE(sence->LoadRelData());
    return sence;
}

std::vector<SZKTLMatMapGether> matMapsOf(CZKTLGltfSence& sence)
{
    std::vector<SZKTLMatMapGether> gethers;
    sence.GetMatMapGether(gethers);
    return gethers;
}

SZKFTGuid guidOf(const std::wstring& text)
{
    SZKFTGuid guid;
    guid.SetText(text);
    return guid;
}

// Checks how the root folder is matched against the path of the file, and that a loader holding a
// document refuses another.
TEST(GltfSenceLoadInit, AcceptsOnlyFilesBelowTheRootFolder)
{
    TempDir folder;
    SceneBuilder builder;
    SceneBuilder::Triangle(builder.Mesh("a.zkbin"), nullptr);
    const std::wstring file = writeScene(folder, "proj/ModGltf/a.gltf", *builder.group);
    struct Case
    {
        std::wstring root;
        bool loads;
    };
    const Case cases[] = {
        {folder.wide("proj"), true},
        {folder.wide("proj") + L"/", true},
        {folder.wide("PROJ"), true},  // compared case-blind
        {folder.wide("pro"), false},  // a name prefix is no parent folder
        {folder.wide("other"), false},
    };
    for (const Case& c : cases) {
        CZKTLGltfSence sence;
        EXPECT_EQ(c.loads, sence.LoadInit(file, c.root)) << c.root;
    }
    CZKTLGltfSence sence;
    ASSERT_TRUE(sence.LoadInit(file, folder.wide("proj")));
    EXPECT_FALSE(sence.IsBinary());
    // The same call succeeded two lines earlier. It is refused now because the object already
    // holds a document.
    EXPECT_FALSE(sence.LoadInit(file, folder.wide("proj")));
}

TEST(GltfSenceLoadInit, RefusesB3dmWhoseBatchTableDoesNotParse)
{
    TempDir folder;
    SceneBuilder builder;
    SceneBuilder::Triangle(builder.Mesh(""), nullptr);
    // One instance gives the file a batch table, so there is JSON to damage further down.
    AddBatchInstance(*builder.group, L"Wall", L"w1", 0, L"", L"");
    const std::wstring file = writeScene(folder, "tiles/t.b3dm", *builder.group);
    // Header: magic, version, byteLength, then the feature table's JSON and binary lengths.
    std::string bytes = folder.read("tiles/t.b3dm");
    // The b3dm header is seven 4-byte fields, 28 bytes in all. The two feature table lengths are
    // the fourth and fifth of them, at offsets 12 and 16.
    ASSERT_GT(bytes.size(), 28u);
    std::uint32_t lengths[2];
    std::memcpy(lengths, bytes.data() + 12, sizeof lengths);
    // The batch table's JSON follows the header and both parts of the feature table. The next
    // check confirms the position by its opening brace before anything is overwritten.
    const std::size_t batchTable = 28 + lengths[0] + lengths[1];
    ASSERT_EQ('{', bytes[batchTable]);
    // Replaces one byte by another, so the lengths in the header still hold and only the JSON
    // parse can fail.
    bytes[batchTable] = '#';
    folder.write("tiles/t.b3dm", bytes);

    CZKTLGltfSence sence;
    EXPECT_FALSE(sence.LoadInit(file, folder.wide("")));
    EXPECT_NE(sence.GetLastError().find("parse_error"), std::string::npos) << sence.GetLastError();
    // After a failed LoadInit there is no document to complete. The call reports false and also
    // clears the parse error left by the first stage.
    EXPECT_FALSE(sence.LoadRelData());
    EXPECT_EQ(sence.GetLastError(), "");
}

TEST(GltfSenceRelFiles, ListsExternalFilesThatStayBelowTheRoot)
{
    TempDir folder;
    SceneBuilder builder;
    SceneMaterial& material = builder.Material();
    material.pbrMetalRough = std::make_unique<ScenePbrMetalRough>();
    material.pbrMetalRough->baseColorTexture = &builder.Texture("tex/wall.png");
    // The file lies in ModGltf, so the first ".." reaches the root and the second leaves it. This
    // image must be missing from both lists.
    material.normalTexture = &builder.Texture("../../up.png");
    SceneBuilder::Triangle(builder.Mesh("a.zkbin"), &material);
    const std::wstring file = writeScene(folder, "ModGltf/a.gltf", *builder.group);
    // Buffers the writer refuses to place outside its folder, named in the JSON alone.
    const auto read = ReadGltfText(folder.path() / "ModGltf/a.gltf");
    ASSERT_TRUE(read);
    glTF& document = *read.value();
    // Of these five only "../shared.bin" names a file below the root. The data uri carries its own
    // bytes, and "sub/../../../x.bin" enters one folder and climbs three, which ends one level
    // above the root.
    for (const char* uri : {"data:application/octet-stream;base64,AAAA", "../shared.bin", "../../up.bin", "/abs.bin",
                            "sub/../../../x.bin"}) {
        document.buffers.push_back(std::make_unique<glTFBuffer>());
        document.buffers.back()->uri = uri;
        document.buffers.back()->byteLength = 3;
    }
    nlohmann::json text;
    // Produces the JSON without writing buffer files, so the added entries need no data behind
    // them.
    WriteDocument(document, text);
    folder.write("ModGltf/a.gltf", text.dump());

    CZKTLGltfSence sence;
    std::vector<std::wstring> buffers, images;
    // Without a document the query fails instead of returning empty lists as a success.
    EXPECT_FALSE(sence.GetRelFileAry(buffers, images, true));
    ASSERT_TRUE(sence.LoadInit(file, folder.wide("")));
    // With false the uris come back as the file has them. With true, below, they are resolved
    // against the file's folder and given from the root with a leading slash, so "../shared.bin"
    // turns into "/shared.bin".
    ASSERT_TRUE(sence.GetRelFileAry(buffers, images, false));
    EXPECT_EQ((std::vector<std::wstring>{L"a.zkbin", L"../shared.bin"}), buffers);
    EXPECT_EQ((std::vector<std::wstring>{L"tex/wall.png"}), images);
    buffers.clear();
    images.clear();
    ASSERT_TRUE(sence.GetRelFileAry(buffers, images, true));
    EXPECT_EQ((std::vector<std::wstring>{L"/ModGltf/a.zkbin", L"/shared.bin"}), buffers);
    EXPECT_EQ((std::vector<std::wstring>{L"/ModGltf/tex/wall.png"}), images);
}

TEST(GltfSenceBoundingBox, SpansDeclaredBoundsOfPlacedMeshesInTheNativeFrame)
{
    TempDir folder;
    SceneBuilder builder;
    SceneMesh& placed = builder.Mesh("");
    // Moved by 10 along x, these points span (10, 0, 0) to (11, 2, 3) in the glTF frame. The
    // native point is (x, -z, y), so z from 0 to 3 becomes y from -3 to 0 and the box runs from
    // (10, -3, 0) to (11, 0, 2).
    SceneBuilder::Triangle(placed, nullptr).positions = {{0, 0, 0}, {1, 2, 3}, {0, 1, 0}};
    builder.Node("", &placed).translation = {10, 0, 0};
    SceneMesh& far = builder.Mesh("");
    SceneBuilder::Triangle(far, nullptr).positions = {{100, 100, 100}, {101, 100, 100}, {100, 101, 100}};
    builder.Node("", &far);
    const std::wstring file = writeScene(folder, "b.glb", *builder.group, [](glTF& document) {
        // Leaves the far mesh with a minimum of two components. Incomplete bounds are passed over,
        // or the box would reach beyond 100.
        document.accessors[document.meshes[1]->primitives[0]->attributes.at("POSITION")]->min.resize(2);
    });

    CZKTLGltfSence sence;
    ASSERT_TRUE(sence.LoadInit(file, folder.wide("")));
    // Asked before LoadRelData: the declared accessor bounds are enough, and no vertex data has to
    // be converted.
    const auto box = sence.GetBoundingBox();
    expectPoint(CZKIMPosition(10, -3, 0), box.LowPt());
    expectPoint(CZKIMPosition(11, 0, 2), box.HighPt());
}

TEST(GltfSenceLoadRelData, LoadsOnceTheMissingBufferFileIsThere)
{
    TempDir folder;
    SceneBuilder builder;
    SceneBuilder::Triangle(builder.Mesh("a.zkbin"), nullptr);
    builder.Node("n", builder.group->meshes[0].get());
    const std::wstring file = writeScene(folder, "m/a.gltf", *builder.group);
    // Moves the buffer out of the way while the glTF stays. LoadInit still succeeds, since it does
    // not need the buffer, and the lack shows only in LoadRelData.
    std::filesystem::rename(folder.path() / "m/a.zkbin", folder.path() / "kept.zkbin");

    CZKTLGltfSence sence;
    ASSERT_TRUE(sence.LoadInit(file, folder.wide("")));
    EXPECT_FALSE(sence.LoadRelData());
    EXPECT_EQ(sence.GetLastError(), "could not load binary file " + (folder.path() / "m/a.zkbin").string());
    std::filesystem::rename(folder.path() / "kept.zkbin", folder.path() / "m/a.zkbin");
    // The failed attempt kept the document, so putting the file back and repeating this stage is
    // enough. Once it has succeeded, a further call returns false.
    ASSERT_TRUE(sence.LoadRelData());
    EXPECT_EQ(sence.GetLastError(), "");
    const auto gethers = matMapsOf(sence);
    EXPECT_EQ(1u, gethers.size());
    EXPECT_FALSE(sence.LoadRelData());
}

TEST(GltfSenceLoadRelData, DropsADocumentThatDoesNotConvert)
{
    TempDir folder;
    SceneBuilder builder;
    SceneBuilder::Triangle(builder.Mesh(""), nullptr);
    // The document has no materials, so index 9 points at nothing. LoadInit accepts the file all
    // the same, because references are resolved only when the document is converted.
    const std::wstring file = writeScene(folder, "bad.glb", *builder.group,
                                         [](glTF& document) { document.meshes[0]->primitives[0]->material = 9; });

    CZKTLGltfSence sence;
    ASSERT_TRUE(sence.LoadInit(file, folder.wide("")));
    EXPECT_FALSE(sence.LoadRelData());
    EXPECT_EQ(sence.GetLastError(), "invalid vector<T> subscript");
    // Unlike a missing buffer, a failed conversion drops the document, so a retry has nothing to
    // work on. That also frees the object for a new LoadInit, which succeeds at the end.
    EXPECT_FALSE(sence.LoadRelData());
    const auto gethers = matMapsOf(sence);
    EXPECT_TRUE(gethers.empty());
    EXPECT_TRUE(sence.LoadInit(file, folder.wide("")));
}

TEST(GltfSenceMatMaps, PlacesEachNodeByItsWorldMatrixAndName)
{
    TempDir folder;
    SceneBuilder builder;
    SceneMaterial& material = builder.Material();
    SceneMesh& mesh = builder.Mesh("");
    SceneBuilder::Triangle(mesh, &material);
    // Shares the material with the triangle above but draws lines, which is why the result has two
    // map entries: lines are filed under a material type of their own.
    SceneBuilder::Triangle(mesh, &material, 1);
    SceneNode& group = builder.Node("group", nullptr);
    // The group shifts by (1, 2, 3), its child by (0, 0, 1) and the vertex adds (0, 1, 2), which
    // together give (1, 3, 6).
    group.translation = {1, 2, 3};
    builder.Node(kGuidText, &mesh, &group).translation = {0, 0, 1};
    builder.Node("wall", &mesh);
    builder.Node("", &mesh);
    const std::wstring file = writeScene(folder, "n.glb", *builder.group);

    const auto sence = loadScene(file, folder.wide(""));
    const auto gethers = matMapsOf(*sence);
    // Three nodes use one mesh, so there is one gether with three guids and three transforms in
    // matching order. The group node has no mesh and adds no entry.
    ASSERT_EQ(1u, gethers.size());
    const SZKTLMatMapGether& gether = gethers[0];
    EXPECT_EQ((std::vector<SZKFTGuid>{guidOf(CZKTLStrTool::CvtUtf8ToWStr(kGuidText)), guidOf(L"wall"), SZKFTGuid()}),
              gether.guids);
    EXPECT_TRUE(gether.guids[0].text.empty());
    EXPECT_EQ(L"wall", gether.guids[1].text);
    EXPECT_EQ(L"none", gether.guids[2].text);
    EXPECT_TRUE(gether.batchIds.empty());
    ASSERT_EQ(3u, gether.transfs.size());
    // The first vertex (0, 1, 2) lies at (1, 3, 6) in the glTF frame.
    ASSERT_EQ(2u, gether.matMap.size());
    const auto& triangles = gether.matMap.begin()->second.trangleMap;
    ASSERT_EQ(1u, triangles.size());
    const auto& set = triangles.begin()->second;
    // The stored positions stay as they are in the file. The change of axes is part of each node's
    // transform, so (1, 3, 6) appears as (1, -6, 3) only after multiplying.
    expectPoint(CZKIMPosition(0, 1, 2), set.positions[0]);
    expectPoint(nativeOf(1, 3, 6), set.positions[0] * gether.transfs[0]);
    expectPoint(nativeOf(0, 1, 2), set.positions[0] * gether.transfs[1]);
    EXPECT_EQ((std::vector<std::int32_t>{0, 1, 2}), set.indices);
    EXPECT_EQ((std::vector<std::int32_t>{3, 3, 4}), set.batchIds);
    EXPECT_EQ((std::vector<std::uint8_t>{5, 6, 7}), set.edgeFlags);
    // The file holds v = 0.25 counted from the top, and the set counts from the bottom: 1 - 0.25.
    EXPECT_DOUBLE_EQ(0.75, set.uvs[0].v);
    // The map is ordered by material and the line type sorts last here, so the lines are the final
    // entry and the triangles the first.
    const auto& lines = std::prev(gether.matMap.end());
    EXPECT_EQ(SZKTLMat::kStepLineType, lines->first.type);
    EXPECT_EQ(3u, lines->second.stepLine.points.size());
    EXPECT_EQ((std::vector<std::int32_t>{3, 3, 4}), lines->second.stepLine.batchIds);
}

// glTF's default material for primitives that name none: white, fully metallic
// and rough, single-sided and opaque; the plain geometry of such files loads.
TEST(GltfSenceMatMaps, GivesPrimitivesWithoutMaterialTheDefaultMaterial)
{
    TempDir folder;
    SceneBuilder builder;
    SceneMesh& mesh = builder.Mesh("");
    SceneBuilder::Triangle(mesh, nullptr);
    SceneBuilder::Triangle(mesh, nullptr);
    builder.Node("wall", &mesh);
    // An ASSERT that fails inside this lambda leaves only the lambda. The file is still written
    // and the test continues.
    const std::wstring file = writeScene(folder, "plain.glb", *builder.group, [](glTF& document) {
        // The file names no material.
        for (const auto& gltfMesh : document.meshes)
            for (const auto& primitive : gltfMesh->primitives)
                ASSERT_LT(primitive->material, 0);
    });

    const auto sence = loadScene(file, folder.wide(""));
    const auto gethers = matMapsOf(*sence);
    ASSERT_EQ(1u, gethers.size());
    ASSERT_EQ(1u, gethers[0].matMap.size()) << "both primitives share the one default material";
    const auto& [mat, gether] = *gethers[0].matMap.begin();
    EXPECT_EQ(SZKTLMat().albedoColor, mat.albedoColor);
    EXPECT_TRUE(mat.albedoTexture.empty());
    EXPECT_DOUBLE_EQ(1.0, mat.metalness);
    EXPECT_DOUBLE_EQ(1.0, mat.roughness);
    EXPECT_FALSE(mat.twoSidedFace);
    EXPECT_FALSE(mat.alphaTest);
    EXPECT_FALSE(mat.comTransparent);
    std::size_t triangles = 0;
    // Adds up over the sets of the material, so the total of two holds however the primitives are
    // divided among layouts.
    for (const auto& [layout, set] : gether.trangleMap)
        triangles += set.indices.size() / 3;
    EXPECT_EQ(2u, triangles);
}

TEST(GltfSenceMatMaps, PlacesInstancesWhoseBatchIdHasAGuid)
{
    TempDir folder;
    SceneBuilder builder;
    // The five instances occupy batch ids 0 to 4, in the order they are added.
    for (const wchar_t* guid : {L"b0", L"b1", L"b2", L"b3", L"b4"})
        AddBatchInstance(*builder.group, L"Door", guid, 0, L"", L"");
    SceneMesh& mesh = builder.Mesh("");
    SceneBuilder::Triangle(mesh, &builder.Material());
    mesh.transfs = {translation(1, 0, 0), translation(2, 0, 0), translation(0, 0, 5)};
    // Each id belongs to the transform at the same position. Id 7 has no instance, so the middle
    // transform is dropped together with it, and the remaining two must still pair up with b0 and
    // b1.
    mesh.transfbatchids = {0, 7, 1};
    builder.Node("holder", &mesh);
    const std::wstring file = writeScene(folder, "i.glb", *builder.group);

    const auto sence = loadScene(file, folder.wide(""));
    const auto gethers = matMapsOf(*sence);
    ASSERT_EQ(1u, gethers.size());
    EXPECT_EQ((std::vector<std::int32_t>{0, 1}), gethers[0].batchIds);
    // The guids come from the batch instances. The node's own name, "holder", is not used for an
    // instanced mesh.
    EXPECT_EQ((std::vector<SZKFTGuid>{guidOf(L"b0"), guidOf(L"b1")}), gethers[0].guids);
    ASSERT_EQ(2u, gethers[0].transfs.size());
    expectPoint(nativeOf(1, 0, 0), origin(gethers[0].transfs[0]));
    expectPoint(nativeOf(0, 0, 5), origin(gethers[0].transfs[1]));
}

TEST(GltfSenceMaterial, CarriesEverySettingBackIntoTheMaterialRecord)
{
    TempDir folder;
    SceneBuilder builder;
    SceneMaterial& full = builder.Material();
    full.emission = {0.5f, 0.25f, 0};
    full.emissionScale = 2;
    full.emissionTexture = &builder.Texture("glow.png");
    full.pbrMetalRough = std::make_unique<ScenePbrMetalRough>();
    // Colour channels are scaled by 255 and truncated: 0.5 gives 127.5 and then 127, and 0.25
    // gives 63.75 and then 63. The same holds for the emission colour, whose alpha is expected as
    // 255.
    full.pbrMetalRough->baseColor = {0.5f, 1, 1, 0.5f};
    full.pbrMetalRough->metallic = 0.25f;
    full.pbrMetalRough->roughness = 0.75f;
    full.pbrMetalRough->baseColorTexture = &builder.Texture("tex/wall.png");
    // Relative to the folder modgltf this resolves to "/shared/mr.png", still below the root, so
    // it is kept. The two uris of the second material leave the root and come back empty.
    full.pbrMetalRough->metalRoughTexture = &builder.Texture("../shared/mr.png");
    full.normalTexture = &builder.Texture("n.png");
    full.doubleSided = true;
    full.alphaMode = 2;
    // A priority is turned into an inflation coefficient of -priority / 100, so 250 comes back as
    // -2.5. The second material sets none and must have no inflation.
    full.zbufferPriority = 250;
    full.useTexturePbrMat = true;
    full.specular = 0.25f;
    full.normalScale = 2;
    full.translucent = 0.5f;
    full.castWorldShadow = false;
    full.castShadow = false;
    full.aoMapTxtFile = "ao.png";
    full.lightMap = true;
    full.lightMapIntensity = 3;
    full.lightMapTxtFile = "lm.png";
    full.planarReflection = true;
    full.plnReflectDis = 4;
    full.materialMask = 6;
    full.deferredRender = false;
    full.virSize = 8;
    full.virTxtFile = "vir.png";
    full.edgeLine = true;
    full.uvTrans = {2, 3, 0.5f, 0.25f};
    full.subsurfaceColor = {0.5f, 0.25f, 0.125f, 1};
    full.underwaterFogColor = {0.25f, 0.5f, 1, 0};
    SceneMaterial& outside = builder.Material();
    // Mode 1 comes back as alphaTest, while mode 2 of the first material comes back as
    // comTransparent. The loop below tells the two records apart by that flag.
    outside.alphaMode = 1;
    outside.pbrMetalRough = std::make_unique<ScenePbrMetalRough>();
    outside.pbrMetalRough->baseColorTexture = &builder.Texture("../../up.png");
    outside.normalTexture = &builder.Texture("/abs/n.png");
    SceneMesh& mesh = builder.Mesh("");
    SceneBuilder::Triangle(mesh, &full);
    SceneBuilder::Triangle(mesh, &outside);
    builder.Node("m", &mesh);
    const std::wstring file = writeScene(folder, "modgltf/m.glb", *builder.group);

    const auto sence = loadScene(file, folder.wide(""));
    const auto gethers = matMapsOf(*sence);
    ASSERT_EQ(1u, gethers.size());
    ASSERT_EQ(2u, gethers[0].matMap.size());
    const SZKTLMat* mat = nullptr;
    const SZKTLMat* masked = nullptr;
    for (const auto& entry : gethers[0].matMap)
        (entry.first.alphaTest ? masked : mat) = &entry.first;
    // Both pointers are needed by the checks that follow, so the test stops here if one of the
    // materials was not found.
    ASSERT_TRUE(mat && masked);

    EXPECT_TRUE(mat->emission);
    EXPECT_EQ(ZKSmartZkg::SZKLGZkgClr(127, 63, 0, 255), mat->emissionColor);
    EXPECT_EQ(2.0, mat->emissionPower);
    EXPECT_EQ(L"/modgltf/glow.png", mat->emissionTexture);
    EXPECT_EQ(ZKSmartZkg::SZKLGZkgClr(127, 255, 255, 127), mat->albedoColor);
    EXPECT_EQ(0.25, mat->metalness);
    EXPECT_EQ(0.75, mat->roughness);
    EXPECT_EQ(L"/modgltf/tex/wall.png", mat->albedoTexture);
    EXPECT_EQ(L"/shared/mr.png", mat->metalRoughImage);
    EXPECT_EQ(L"/modgltf/n.png", mat->normalTexture);
    EXPECT_TRUE(mat->name.empty());
    EXPECT_TRUE(mat->twoSidedFace);
    EXPECT_TRUE(mat->comTransparent);
    EXPECT_FALSE(mat->alphaTest);
    EXPECT_TRUE(mat->geometryInflation);
    EXPECT_DOUBLE_EQ(-2.5, mat->geometryInflationCoefficient);
    EXPECT_TRUE(mat->texturePbrMat);
    EXPECT_EQ(0.25, mat->specular);
    EXPECT_EQ(2.0, mat->normalScale);
    EXPECT_EQ(0.5, mat->translucent);
    EXPECT_FALSE(mat->castWorldShadow);
    EXPECT_FALSE(mat->castShadow);
    EXPECT_EQ(L"/modgltf/ao.png", mat->aoMapTexture);
    EXPECT_TRUE(mat->lightmap);
    EXPECT_EQ(3.0, mat->lightmapIntensity);
    EXPECT_EQ(L"/modgltf/lm.png", mat->lightmapTexture);
    EXPECT_TRUE(mat->planarReflection);
    EXPECT_EQ(4.0, mat->plnReflectDis);
    EXPECT_EQ(6, mat->materialMask);
    EXPECT_FALSE(mat->deferred);
    EXPECT_EQ(8.0f, mat->virSize);
    EXPECT_EQ(L"/modgltf/vir.png", mat->virTexture);
    EXPECT_TRUE(mat->virEdgeLine);
    EXPECT_EQ(SZKTLMat::CZKIMVector4(2, 3, 0.5, 0.25), mat->uvTrans);
    EXPECT_EQ(SZKTLMat::CZKIMVector4(0.5, 0.25, 0.125, 1), mat->subsurfaceClr);
    EXPECT_EQ(SZKTLMat::CZKIMVector4(0.25, 0.5, 1, 0), mat->underwaterFogClr);
    EXPECT_FALSE(mat->flatNormal);
    EXPECT_EQ(0, mat->type);

    // Uris that leave the root folder give no path.
    EXPECT_TRUE(masked->albedoTexture.empty());
    EXPECT_TRUE(masked->normalTexture.empty());
    EXPECT_FALSE(masked->emission);
    EXPECT_FALSE(masked->geometryInflation);
}

TEST(GltfSenceImages, HandsOverEmbeddedImagesUnderTheMaterialsImageNames)
{
    TempDir folder;
    SceneBuilder builder;
    SceneMesh& mesh = builder.Mesh("");
    for (int m = 0; m < 2; ++m) {
        SceneMaterial& material = builder.Material();
        material.pbrMetalRough = std::make_unique<ScenePbrMetalRough>();
        material.pbrMetalRough->baseColorTexture = &builder.EmbeddedTexture();
        // The materials differ in specular alone among their plain settings, so 0 and 1 serve to
        // find each one again in the ordered map.
        material.specular = m;
        SceneBuilder::Triangle(mesh, &material);
    }
    builder.Node("m", &mesh);
    // The second image becomes a "data:" uri.
    const std::wstring file = writeScene(folder, "img.glb", *builder.group, [](glTF& document) {
        // Takes the image out of the binary chunk and gives it a uri instead, so that one file
        // covers both ways of embedding. The new picture is 1 pixel wide and the first is 2, which
        // shows whether they were swapped.
        document.images[1]->bufferView = -1;
        document.images[1]->mimeType = glTFImageMimeType::NotSet;
        document.images[1]->uri = kPngDataUri;
    });

    const auto sence = loadScene(file, folder.wide(""));
    const auto gethers = matMapsOf(*sence);
    ASSERT_EQ(1u, gethers.size());
    std::map<double, std::wstring> imageOfMaterial;
    for (const auto& entry : gethers[0].matMap) {
        EXPECT_TRUE(entry.first.albedoTexture.empty());
        // An embedded image has no path, so the texture stays empty and the material's name
        // carries the key into the image map.
        imageOfMaterial[entry.first.specular] = entry.first.name;
    }
    ASSERT_EQ(2u, imageOfMaterial.size());

    std::map<std::wstring, ZKSmartZkg::SZKLGZkgGeoImage*> images;
    sence->PopImageMap(images);
    ASSERT_EQ(2u, images.size());
    ASSERT_EQ(1u, images.count(imageOfMaterial[0]));
    ASSERT_EQ(1u, images.count(imageOfMaterial[1]));
    EXPECT_EQ(2u, images[imageOfMaterial[0]]->width);
    EXPECT_EQ((std::vector<std::uint8_t>{0x99, 0x66, 0x33, 0xFE, 0x30, 0x20, 0x10, 0xFF}),
              images[imageOfMaterial[0]]->pixels);
    EXPECT_EQ(1u, images[imageOfMaterial[1]]->width);
    std::map<std::wstring, ZKSmartZkg::SZKLGZkgGeoImage*> again;
    // The first call hands over the images, so a second one finds nothing. The caller owns the raw
    // pointers from then on and deletes them at the end.
    sence->PopImageMap(again);
    EXPECT_TRUE(again.empty());
    for (const auto& entry : images)
        delete entry.second;
}

TEST(GltfSenceBatches, ClassGuidsStopAtTheFirstBadBatchId)
{
    TempDir folder;
    SceneBuilder builder;
    AddBatchInstance(*builder.group, L"Wall", L"wall-1", 0, L"", L"");
    AddBatchInstance(*builder.group, L"Door", L"door-1", 0, L"", L"");
    BatchPbrRecord record;
    record.color = {0.5f, 0.25f, 1};
    record.factor1 = 0.5f;
    record.factor2 = 2;
    record.code = -2.75f;
    builder.group->pbrRecords = {record};
    SceneBuilder::Triangle(builder.Mesh(""), nullptr);
    struct Case
    {
        std::vector<int> classIds;
        bool complete;
        std::vector<SZKFTGuid> guids;
    };
    // Two instances exist, so the ids 0 and 1 are valid. In {0, 2, 1} the 2 ends the list and the
    // valid 1 after it is not reached. In {1, 0, 1} the third id repeats one already used, and the
    // two guids before it are kept. A negative id ends the list at once.
    const Case cases[] = {
        {{0, 1}, true, {guidOf(L"wall-1"), guidOf(L"door-1")}},
        {{1, 0, 1}, false, {guidOf(L"door-1"), guidOf(L"wall-1")}},
        {{0, 2, 1}, false, {guidOf(L"wall-1")}},
        {{-1}, false, {}},
    };
    for (const Case& c : cases) {
        const std::wstring file = writeScene(folder, "batch.glb", *builder.group, [&c](glTF& document) {
            // Overwrites the ids the writer derived from the instances, as that is the only way to
            // get inconsistent ones into the file.
            document.asset->extras["batchInfo"]["classIds"] = c.classIds;
        });
        const auto sence = loadScene(file, folder.wide(""));
        std::vector<SZKFTGuid> guids;
        EXPECT_EQ(c.complete, sence->GetBatchClassAry(guids));
        EXPECT_EQ(c.guids, guids);
    }
    const auto sence = loadScene(writeScene(folder, "pbr.glb", *builder.group), folder.wide(""));
    std::vector<ZKSmartPyramid::SZKTLSimpPbrMat> records;
    ASSERT_TRUE(sence->GetBatchPbrMatAry(records));
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(0.25, records[0].color.GetY());
    EXPECT_EQ(2.0f, records[0].factor2);
    // The code is stored as a float and truncated toward zero, so -2.75 gives -2 and not -3.
    EXPECT_EQ(-2, records[0].code);
}

TEST(GltfSenceSkeletal, GivesBonesRelativeToTheirParentsAndSampledFrames)
{
    TempDir folder;
    SceneBuilder builder;
    SceneMesh& body = builder.Mesh("");
    SceneBuilder::Triangle(body, &builder.Material());
    SceneNode& hip = builder.Node("hip", nullptr);
    hip.translation = {1, 0, 0};
    SceneNode& skinned = builder.Node("body", &body);
    // These two nodes only take up indices. Counting from hip as 0, body is 1, lamp 2 and tree 3,
    // so the nameless joint is node 4 and must be called "node4".
    builder.Node("lamp", nullptr);
    builder.Node("tree", nullptr);
    // Node 4 stays unnamed; the joint below it has a Cyrillic name.
    SceneNode& unnamed = builder.Node("", nullptr, &hip);
    unnamed.translation = {0, 2, 0};
    SceneNode& bone = builder.Node("Кость", nullptr, &unnamed);
    bone.translation = {0, 0, 3};
    builder.group->skins.push_back(std::make_unique<SceneSkin>());
    SceneSkin& skin = *builder.group->skins.back();
    skin.joints = {&hip, &unnamed, &bone};
    // Inverse bind matrices: the joints' world positions are (1, 0, 0), (1, 2, 0) and (1, 2, 3),
    // and each pose moves its joint back to the origin.
    skin.poses = {translation(-1, 0, 0), translation(-1, -2, 0), translation(-1, -2, -3)};
    skinned.skin = &skin;

    builder.group->animations.push_back(std::make_unique<SceneAnimationGroup>());
    builder.group->animations.back()->name = "walk";
    builder.group->animations.back()->animations.push_back(std::make_unique<SceneAnimation>());
    SceneAnimation& walk = *builder.group->animations.back()->animations.back();
    walk.interpolation = kSceneInterpolationLinear;
    walk.targets = {&hip};
    // Ten keys from 0 to 3 seconds, with x equal to the time in seconds. A sampled position
    // therefore shows directly which moment was sampled.
    for (int k = 0; k < 10; ++k) {
        walk.times.push_back(k / 3.0f);
        walk.translation.push_back({k / 3.0f, 0, 0});
    }
    // Has neither a name nor channels. It must still be listed, named after its position as
    // "animation1", with one empty frame list per joint.
    builder.group->animations.push_back(std::make_unique<SceneAnimationGroup>());
    const std::wstring file = writeScene(folder, "skel.glb", *builder.group);

    const auto sence = loadScene(file, folder.wide(""));
    const auto gethers = matMapsOf(*sence);
    // The only mesh in the scene hangs on a skinned node, so it is left out of the static maps and
    // appears in the skeletal data alone.
    EXPECT_TRUE(gethers.empty());
    std::vector<ZKSmartPyramid::SZKTLSkeletalMeshInfo> meshes;
    ZKSmartPyramid::SZKTLSurfaceIndex surface;
    // The caller's index acts as a template for the surface keys: code1 is carried over, but the
    // material is replaced by the mesh's own, so type 3 comes back as 0.
    surface.code1 = 7;
    surface.mat.type = 3;
    sence->GetSketalAnimInfo(meshes, surface);
    ASSERT_EQ(1u, meshes.size());
    const auto& info = meshes[0];

    ASSERT_EQ(3u, info.bones.size());
    EXPECT_EQ(L"hip", info.bones[0].name);
    EXPECT_EQ(L"node4", info.bones[1].name);
    EXPECT_EQ(L"Кость", info.bones[2].name);
    EXPECT_EQ(-1, info.bones[0].parent);
    EXPECT_EQ(0, info.bones[1].parent);
    EXPECT_EQ(1, info.bones[2].parent);
    EXPECT_EQ(2, info.bones[2].index);
    // Each transform is relative to the parent bone. The third is therefore (0, 0, 3) and not its
    // world position (1, 2, 3).
    expectPoint(nativeOf(1, 0, 0), origin(info.bones[0].transf));
    expectPoint(nativeOf(0, 2, 0), origin(info.bones[1].transf));
    expectPoint(nativeOf(0, 0, 3), origin(info.bones[2].transf));

    ASSERT_EQ(1u, info.surfaces.size());
    const auto& key = info.surfaces.begin()->first;
    EXPECT_EQ(7, key.code1);
    EXPECT_EQ(0, key.mat.type);
    EXPECT_TRUE(key.mat.flatNormal);
    const auto& set = info.surfaces.begin()->second.trangleMap.begin()->second;
    // Skinned positions are already in the native frame, in contrast to the static sets, which
    // leave the change of axes to the node transform.
    expectPoint(nativeOf(0, 1, 2), set.positions[0]);

    ASSERT_EQ(2u, info.animations.size());
    const auto& sampled = info.animations[0];
    EXPECT_EQ(L"walk", sampled.name);
    EXPECT_EQ((std::vector<std::int32_t>{0, 1, 2}), sampled.joints);
    ASSERT_EQ(3u, sampled.frames.size());
    ASSERT_EQ(10u, sampled.frames[0].size());
    for (int f = 0; f < 10; ++f) {
        // Ten frames cover the 3 seconds in steps of 0.3, so frame f has x = 0.3 * f and the last
        // one is at 2.7. The second joint has no channel and keeps its resting transform in each
        // frame.
        expectPoint(nativeOf(0.3 * f, 0, 0), origin(sampled.frames[0][f]));
        expectPoint(nativeOf(0, 2, 0), origin(sampled.frames[1][f]));
    }
    EXPECT_EQ(L"animation1", info.animations[1].name);
    EXPECT_EQ(3u, info.animations[1].frames.size());
    EXPECT_TRUE(info.animations[1].frames[0].empty());
}

}  // namespace
