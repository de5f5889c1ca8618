/*
 * Saves small scenes into a temporary folder and checks what ends up on disk. The usual path is
 * SaveInit with the target file and texture root, then materials and strips through AddNodeMesh,
 * AddRelMesh or the batch calls, then SaveToFile; ReadScene loads the result for inspection. The
 * order matters, since batch stamping before SaveInit has no effect and instances refer to meshes
 * by name. Beside the scene itself, the checks compare the folder's contents with the files and
 * texture conversions the writer reports.
 */
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "core/tool/formats/builder/CZKTLGltfSence.h"
#include "core/tool/formats/builder/tests/SenceTestSupport.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/ImageCodec.h"
#include "core/tool/util/tests/DdsFixture.h"

using namespace sencetest;
using ZKSmartTool::CZKTLGltfSence;

namespace {

// An 8 x 4 RGB test image in the format its extension names.
void writeImage(const std::filesystem::path& file, unsigned char red = 200)
{
    // The image writers open the file but create no folders, so a missing parent would leave no
    // image behind.
    std::filesystem::create_directories(file.parent_path());
    unsigned char pixels[8 * 4 * 3];
    // The green value ends at 31 * 7 = 217 and so fits a byte. `red` alone sets the content of two
    // images of one format apart, and with it their MD5.
    for (int i = 0; i < 8 * 4; ++i) {
        pixels[3 * i] = red;
        pixels[3 * i + 1] = static_cast<unsigned char>(i * 7);
        pixels[3 * i + 2] = 30;
    }
    const std::string path = file.string();
    const std::string extension = file.extension().string();
    if (extension == ".png")
        stbi_write_png(path.c_str(), 8, 4, 3, pixels, 8 * 3);
    else if (extension == ".bmp")
        stbi_write_bmp(path.c_str(), 8, 4, 3, pixels);
    else if (extension == ".tga")
        stbi_write_tga(path.c_str(), 8, 4, 3, pixels);
    else
        stbi_write_jpg(path.c_str(), 8, 4, 3, pixels, 90);
}

// Equal texture names give equal map keys, so two calls with one name address the same map entry.
SZKTLMat texturedMat(const std::wstring& texture)
{
    SZKTLMat mat;
    mat.albedoTexture = texture;
    return mat;
}

std::set<std::string> filesIn(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::string magicOf(const std::filesystem::path& file)
{
    // A file that cannot be opened leaves four zero bytes, which match none of the expected
    // magics; a shorter file gives a shorter string.
    std::string text(4, '\0');
    if (std::FILE* handle = std::fopen(file.c_str(), "rb")) {
        text.resize(std::fread(text.data(), 1, 4, handle));
        std::fclose(handle);
    }
    return text;
}

// `magic` holds the first four bytes of the file. For text output these are the brace, a line
// break and two spaces of indentation, so the check also fixes the JSON layout.
struct OutputKind
{
    const char* name;
    bool binary;
    const char* magic;
};

class SenceOutputKind : public ::testing::TestWithParam<OutputKind>
{
};

}  // namespace

TEST_P(SenceOutputKind, ExtensionDecidesContainer)
{
    TempDir dir;
    CZKTLGltfSence sence;
    sence.SaveInit(L"scene", dir.wide(std::string("out/") + GetParam().name), dir.wide(), L"");
    sence.AddNodeMesh(L"node", L"geo.bin", MapOf(SZKTLMat(), MakeStrip(4)), false);
    ASSERT_TRUE(sence.SaveToFile());
    EXPECT_EQ(sence.IsBinary(), GetParam().binary);
    EXPECT_EQ(magicOf(dir.path() / "out" / GetParam().name).substr(0, 4), std::string(GetParam().magic).substr(0, 4));
    // Text output keeps geometry in its own file, binary output packs it inside; the reported file
    // list has to agree with that exactly.
    EXPECT_EQ(std::filesystem::exists(dir.path() / "out/geo.bin"), !GetParam().binary);

    std::set<std::wstring> files;
    sence.GetAllSaveFileSet(files);
    std::set<std::wstring> expected{dir.wide(std::string("out/") + GetParam().name)};
    if (!GetParam().binary)
        expected.insert(dir.wide("out/geo.bin"));
    EXPECT_EQ(files, expected);
    const auto scene = ReadScene(dir.wide(std::string("out/") + GetParam().name));
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->meshes.size(), 1u);
    EXPECT_EQ(scene->meshes[0]->primitives[0]->triangles.size(), 2u);
}

// Model.GLTF shows that letter case does not matter, and m.tile that an extension with no format
// of its own falls back to binary glTF.
INSTANTIATE_TEST_SUITE_P(Extensions, SenceOutputKind,
                         ::testing::Values(OutputKind{"Model.GLTF", false, "{\n  "}, OutputKind{"m.glb", true, "glTF"},
                                           OutputKind{"m.b3dm", true, "b3dm"}, OutputKind{"m.tile", true, "glTF"}));

TEST(GltfSenceSave, GeometryNormalsAndTexturelessVariant)
{
    TempDir dir;
    writeImage(dir.path() / "tex/wall.png");
    SZKLGZkgGeoTrangle textured = MakeStrip(10);
    textured.positions[0] = CZKIMPosition(1, 2, 3);
    // A zero normal has no direction to normalise; the last check expects a unit vector with equal
    // components in its place.
    textured.normals[1] = CZKIMVector(0, 0, 0);
    SZKLGZkgGeoTrangle short_uvs = MakeStrip(10, 20.0);
    // 9 uvs for 10 points make the uvs unusable. The set shares its material key with the full
    // one, but its layout differs, so it stays a separate set and gets a variant of the material
    // without the texture.
    short_uvs.uvs.pop_back();
    MatMap map;
    map[texturedMat(L"tex/wall.png")].AddGeoTrangle(textured);
    map[texturedMat(L"tex/wall.png")].AddGeoTrangle(short_uvs);

    CZKTLGltfSence sence;
    sence.SaveInit(L"scene", dir.wide("out/a.glb"), dir.wide(), L"");
    sence.AddNodeMesh(L"node", L"", map, false);
    ASSERT_TRUE(sence.SaveToFile());

    const auto scene = ReadScene(dir.wide("out/a.glb"));
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->materials.size(), 2u);
    ASSERT_EQ(scene->meshes[0]->primitives.size(), 2u);
    // Sets come in layout order: the one without valid uvs first.
    const auto& stripped = *scene->meshes[0]->primitives[0];
    const auto& full = *scene->meshes[0]->primitives[1];
    ASSERT_NE(full.material->pbrMetalRough, nullptr);
    EXPECT_NE(full.material->pbrMetalRough->baseColorTexture, nullptr);
    ASSERT_NE(stripped.material->pbrMetalRough, nullptr);
    EXPECT_EQ(stripped.material->pbrMetalRough->baseColorTexture, nullptr);

    // Native (x, y, z) is glTF (x, z, -y); v is flipped.
    EXPECT_EQ(full.positions[0], (ygltf::SceneVec3{1, 3, -2}));
    EXPECT_FLOAT_EQ(full.texcoords[1][1], 0.0f);
    EXPECT_NEAR(full.normals[0][1], 1.0f, 1e-6);
    // 1 / sqrt(3) = 0.57735, the length-one vector along (1, 1, 1).
    for (float component : full.normals[1])
        EXPECT_NEAR(component, 0.57735f, 1e-5);
}

// Nine sources cover the cases: two with equal bytes, other extensions, one above the texture
// root, one missing and one already in the output folder.
TEST(GltfSenceSave, TexturesAreWrittenOncePerContentUnderTheirMd5)
{
    TempDir dir;
    writeImage(dir.path() / "src/a.png");
    writeImage(dir.path() / "src/copy_of_a.png");
    writeImage(dir.path() / "src/b.bmp", 10);
    writeImage(dir.path() / "src/c.TGA", 20);
    writeImage(dir.path() / "src/d.jpeg", 40);
    dir.write("src/e.dds", DdsFile());
    writeImage(dir.path() / "secret.png", 60);
    writeImage(dir.path() / "out/inplace.png", 80);

    MatMap map;
    int shift = 0;
    for (const wchar_t* texture : {L"a.png", L"copy_of_a.png", L"b.bmp", L"c.TGA", L"d.jpeg", L"e.dds", L"../secret.png",
                                   L"missing.png", L"inplace"}) {
        // "inplace" is a marker for the absolute path, which is known only at run time. Comparing
        // against a std::wstring compares text, where two raw pointers would compare addresses.
        SZKTLMat mat = texturedMat(texture == std::wstring(L"inplace") ? dir.wide("out/inplace.png") : texture);
        mat.metalness = shift;  // keeps the materials apart
        map[mat].AddGeoTrangle(MakeStrip(4, shift++));
    }
    CZKTLGltfSence sence;
    sence.SaveInit(L"scene", dir.wide("out/t.gltf"), dir.wide("src/"), L"");
    sence.AddNodeMesh(L"node", L"t.bin", map, false);
    ASSERT_TRUE(sence.SaveToFile());

    const std::wstring out = dir.wide("out/");
    // Hashes the written file and not its source, since conversion may change the bytes and the
    // name has to match what lies on disk.
    const auto md5Of = [&](const std::string& name) {
        return CZKTLStrTool::CvtWStrToUtf8(CZKTLStrTool::CalcFileMd5(out + CZKTLStrTool::CvtUtf8ToWStr(name)));
    };
    std::set<std::string> written = filesIn(dir.path() / "out");
    written.erase("t.gltf");
    written.erase("t.bin");
    written.erase("inplace.png");
    // a.png and its copy are one file; bmp, tga and dds become PNG, jpeg becomes jpg.
    ASSERT_EQ(written.size(), 5u);
    int png = 0;
    for (const std::string& name : written) {
        EXPECT_EQ(name.find("_tmp"), std::string::npos);
        EXPECT_EQ(md5Of(name) + name.substr(name.size() - 4), name);
        png += name.substr(name.size() - 4) == ".png";
    }
    EXPECT_EQ(png, 4);

    const auto scene = ReadScene(dir.wide("out/t.gltf"));
    ASSERT_NE(scene, nullptr);
    std::set<std::string> paths;
    for (const auto& texture : scene->textures)
        paths.insert(texture->path);
    EXPECT_EQ(paths.size(), scene->textures.size());
    EXPECT_EQ(paths.count("inplace.png"), 1u);
    // Five converted files plus the one in place: 5 + 1 = 6. The missing and the outside image get
    // no texture.
    EXPECT_EQ(scene->textures.size(), 6u);

    // Keyed by source, so a.png and its copy are two entries that lead to one file.
    std::map<std::wstring, std::wstring> converted;
    sence.GetNewTextureFileMap(converted);
    EXPECT_EQ(converted.size(), 6u);  // all but the missing, the outside and the one in place
    std::set<std::wstring> files;
    sence.GetAllSaveFileSet(files);
    EXPECT_EQ(files.count(dir.wide("out/inplace.png")), 1u);
    EXPECT_EQ(files.count(dir.wide("out/t.bin")), 1u);
}

// The map goes from one writer to the next: the first pass fills it, the second hands it over
// before adding the mesh and must point at the same file.
TEST(GltfSenceSave, SharedTextureMapAvoidsConvertingAgain)
{
    TempDir dir;
    writeImage(dir.path() / "src/a.png");
    std::map<std::wstring, std::wstring> converted;
    for (const char* file : {"out/one.gltf", "out/two.gltf"}) {
        CZKTLGltfSence sence;
        sence.SaveInit(L"scene", dir.wide(file), dir.wide("src/"), L"");
        sence.SetNewTextureFileMap(converted);
        sence.AddNodeMesh(L"node", L"", MapOf(texturedMat(L"a.png"), MakeStrip(4)), false);
        ASSERT_TRUE(sence.SaveToFile());
        sence.GetNewTextureFileMap(converted);
        // The first scene's file is reused, even when it is gone by now.
        std::filesystem::remove(CZKTLStrTool::CvtWStrToUtf8(converted.begin()->second));
    }
    EXPECT_EQ(converted.size(), 1u);
    const auto scene = ReadScene(dir.wide("out/two.gltf"));
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->textures.size(), 1u);
    EXPECT_EQ(CZKTLStrTool::CvtUtf8ToWStr(scene->textures[0]->path),
              CZKTLFileTool::GetRealFileName(converted.begin()->second));
}

TEST(GltfSenceSave, SizeLimitAppliesOnlyWithBothSides)
{
    struct Case
    {
        unsigned width, height;
        int expectedWidth, expectedHeight;
    };
    // A zero side switches the limit off, so 1024 x 0 leaves 8 x 4 as it is. With 4 x 4 the longer
    // side decides: 4 / 8 = 0.5, which gives 4 x 2 and keeps the proportions.
    for (const Case& limit : {Case{1024, 0, 8, 4}, Case{4, 4, 4, 2}}) {
        TempDir dir;
        writeImage(dir.path() / "src/a.png");
        CZKTLGltfSence sence;
        sence.SaveInit(L"scene", dir.wide("out/s.glb"), dir.wide("src/"), L"");
        sence.SetSaveImageSize(limit.width, limit.height);
        sence.AddNodeMesh(L"node", L"", MapOf(texturedMat(L"a.png"), MakeStrip(4)), false);
        ASSERT_TRUE(sence.SaveToFile());
        std::map<std::wstring, std::wstring> converted;
        sence.GetNewTextureFileMap(converted);
        ASSERT_EQ(converted.size(), 1u);
        const auto image = ZKSmartTool::LoadImageRgba(CZKTLStrTool::CvtWStrToUtf8(converted.begin()->second));
        EXPECT_EQ(image.width, limit.expectedWidth);
        EXPECT_EQ(image.height, limit.expectedHeight);
    }
}

TEST(GltfSenceSave, EmbeddedImagesGoIntoTheBinaryFile)
{
    TempDir dir;
    writeImage(dir.path() / "src/a.png");
    CZKTLGltfSence sence;
    sence.SaveInit(L"scene", dir.wide("out/e.glb"), dir.wide("src/"), L"");
    sence.SetSaveImageBinary(true);
    sence.AddNodeMesh(L"node", L"", MapOf(texturedMat(dir.wide("src/a.png")), MakeStrip(4)), false);
    ASSERT_TRUE(sence.SaveToFile());
    EXPECT_EQ(filesIn(dir.path() / "out"), std::set<std::string>{"e.glb"});
    const auto scene = ReadScene(dir.wide("out/e.glb"));
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->textures.size(), 1u);
    EXPECT_TRUE(scene->textures[0]->path.empty() || scene->textures[0]->path == "inlines");
}

TEST(GltfSenceSave, InstancedMeshesStayInBinaryOutput)
{
    TempDir dir;
    CZKTLGltfSence sence;
    sence.SaveInit(L"scene", dir.wide("out/i.glb"), dir.wide(), L"");
    sence.AddNodeMesh(L"plain", L"plain.bin", MapOf(SZKTLMat(), MakeStrip(4)), false);
    ASSERT_TRUE(sence.AddRelMesh(L"door", L"door.bin", MapOf(SZKTLMat(), MakeStrip(6))));
    // A map without geometry is refused and its name is not registered, which IsHaveMeshByName
    // confirms below.
    EXPECT_FALSE(sence.AddRelMesh(L"empty", L"empty.bin", MatMap()));
    EXPECT_TRUE(sence.IsHaveMeshByName(L"door"));
    EXPECT_FALSE(sence.IsHaveMeshByName(L"empty"));
    ZKIM::GeometryPrimitiveResource::CZKIMTransf move;
    move.SetCADMatrixData(std::array<double, 16>{1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}.data());
    sence.AddNodeRel(L"door-1", {L"door", move});
    // A node for an unregistered mesh is dropped: two nodes remain, the plain one and door-1.
    sence.AddNodeRel(L"nothing", {L"unknown", move});
    ASSERT_TRUE(sence.SaveToFile());

    std::set<std::wstring> files;
    sence.GetAllSaveFileSet(files);
    EXPECT_EQ(files, std::set<std::wstring>{dir.wide("out/i.glb")});
    const auto scene = ReadScene(dir.wide("out/i.glb"));
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->nodes.size(), 2u);
    EXPECT_EQ(scene->nodes[1]->mesh->primitives[0]->triangles.size(), 4u);
    // The shift (1, 2, 3) from the fourth column of the matrix follows the same axis change as
    // positions: (x, z, -y) = (1, 3, -2).
    EXPECT_EQ(scene->nodes[1]->translation, (ygltf::SceneVec3{1, 3, -2}));
}

TEST(GltfSenceSave, TextOutputWritesEveryBuffer)
{
    TempDir dir;
    CZKTLGltfSence sence;
    sence.SaveInit(L"scene", dir.wide("out/Part.gltf"), dir.wide(), L"");
    sence.AddNodeMesh(L"plain", L"", MapOf(SZKTLMat(), MakeStrip(4)), false);
    ASSERT_TRUE(sence.AddRelMesh(L"door", L"door.bin", MapOf(SZKTLMat(), MakeStrip(6))));
    // An empty buffer name selects the file named after the scene. The plain mesh and the window
    // share Part.bin while the door keeps its own, so three meshes need two buffer files.
    ASSERT_TRUE(sence.AddRelMesh(L"window", L"", MapOf(SZKTLMat(), MakeStrip(5))));
    sence.AddNodeRel(L"door-1", {L"door", {}});
    sence.AddNodeRel(L"window-1", {L"window", {}});
    ASSERT_TRUE(sence.SaveToFile());

    std::set<std::wstring> files;
    sence.GetAllSaveFileSet(files);
    EXPECT_EQ(files, (std::set<std::wstring>{dir.wide("out/Part.gltf"), dir.wide("out/Part.bin"),
                                             dir.wide("out/door.bin")}));
    for (const auto& file : files)
        EXPECT_TRUE(std::filesystem::exists(CZKTLStrTool::CvtWStrToUtf8(file)));
    const auto scene = ReadScene(dir.wide("out/Part.gltf"));
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->meshes.size(), 3u);
}

TEST(GltfSenceSave, BatchIdsAndInstanceTables)
{
    TempDir dir;
    CZKTLGltfSence sence;
    MatMap early = MapOf(SZKTLMat(), MakeStrip(3));
    sence.DealBatchForMatMap(L"wall", L"g0", 0, L"", L"", early);  // no scene yet: nothing happens
    EXPECT_TRUE(early.begin()->second.trangleMap.begin()->second.batchIds.empty());
    sence.SaveInit(L"scene", dir.wide("out/b.b3dm"), dir.wide(), L"");
    EXPECT_EQ(sence.DealBatch(L"wall", L"g0", 0, L"d", L"i"), 0);

    SZKLGZkgGeoTrangle stamped = MakeStrip(4);
    // Ids already present survive: this set keeps 7, while the unstamped one gets batch 1.
    // Clearing the uvs below gives the second set another layout, so the two are not joined and
    // can be checked apart.
    stamped.batchIds.assign(4, 7);
    SZKLGZkgGeoTrangle unstamped = MakeStrip(3);
    unstamped.uvs.clear();
    MatMap map;
    map[SZKTLMat()].AddGeoTrangle(stamped);
    map[SZKTLMat()].AddGeoTrangle(unstamped);
    map[SZKTLMat()].stepLine.points = {CZKIMPosition(0, 0, 0), CZKIMPosition(1, 0, 0)};
    sence.DealBatchForMatMap(L"wall", L"g1", 1, L"d", L"i", map);
    const auto& sets = map.begin()->second.trangleMap;
    ASSERT_EQ(sets.size(), 2u);
    for (const auto& [flag, set] : sets) {
        // The flag is the map key, so a set that was given ids must also sit under a key with that
        // bit set.
        EXPECT_NE(flag & SZKLGZkgGeoTrangle::kBatchIds, 0);
        EXPECT_EQ(set.batchIds.front(), set.positions.size() == 4 ? 7 : 1);
    }
    EXPECT_EQ(map.begin()->second.stepLine.batchIds, (std::vector<std::int32_t>{1, 1}));

    ASSERT_TRUE(sence.AddRelMesh(L"door", L"", map));
    ZKIM::GeometryPrimitiveResource::CZKIMTransf move;
    move.SetCADMatrixData(std::array<double, 16>{1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}.data());
    // Two placements of the door, the second with the default transform, both under batch 2; the
    // entry for the unknown mesh adds nothing.
    sence.DealBatchRel(L"door", L"g2", 2, L"", L"", {{L"door", {move, {}}}, {L"unknown", {move}}});
    ASSERT_TRUE(sence.SaveToFile());

    const auto scene = ReadScene(dir.wide("out/b.b3dm"));
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->meshes.size(), 1u);
    const auto& mesh = *scene->meshes[0];
    EXPECT_EQ(mesh.transfbatchids, (std::vector<std::int32_t>{2, 2}));
    ASSERT_EQ(mesh.transfs.size(), 2u);
    EXPECT_EQ((std::array<float, 3>{mesh.transfs[0][12], mesh.transfs[0][13], mesh.transfs[0][14]}),
              (std::array<float, 3>{1, 3, -2}));
    // Indexed by batch id: batches 0 and 1 both name the wall and share class 0, the door's batch
    // 2 is class 1.
    EXPECT_EQ(scene->classIds, (std::vector<std::int32_t>{0, 0, 1}));
}

TEST(GltfSenceSave, BatchModeMergesPlainMaterialsAndReplacesPbrRecords)
{
    TempDir dir;
    CZKTLGltfSence sence;
    sence.SaveInit(L"scene", dir.wide("out/m.b3dm"), dir.wide(), L"");
    sence.DealBatch(L"wall", L"g0", 0, L"", L"");
    SZKTLMat red;
    red.albedoColor = {255, 0, 0, 255};
    red.metalness = 0.25;
    red.geometryInflation = true;
    red.geometryInflationCoefficient = -0.03;
    SZKTLMat blue;
    blue.albedoColor = {0, 0, 255, 255};
    SZKTLMat glass = blue;
    // Same colour as blue, so transparency alone keeps it out of the merged primitive.
    glass.comTransparent = true;
    MatMap first;
    first[red].AddGeoTrangle(MakeStrip(4));
    sence.AddNodeMesh(L"first", L"", first, true);
    MatMap second;
    second[red].AddGeoTrangle(MakeStrip(4));
    second[blue].AddGeoTrangle(MakeStrip(5));
    second[glass].AddGeoTrangle(MakeStrip(3));
    sence.AddNodeMesh(L"second", L"", second, true);
    ASSERT_TRUE(sence.SaveToFile());

    const auto scene = ReadScene(dir.wide("out/m.b3dm"));
    ASSERT_NE(scene, nullptr);
    // Red is used in both meshes but recorded once, and blue precedes it although it comes later,
    // so the index follows material order. Glass gets no record.
    ASSERT_EQ(scene->pbrRecords.size(), 2u);
    const std::vector<std::pair<SZKTLMat, ygltf::BatchPbrRecord>> expected{
        {blue, {{0, 0, 1}, 0, 1, 0}}, {red, {{1, 0, 0}, 0.25f, 1, 3}}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(scene->pbrRecords[i].color, expected[i].second.color);
        EXPECT_FLOAT_EQ(scene->pbrRecords[i].factor1, expected[i].second.factor1);
        EXPECT_FLOAT_EQ(scene->pbrRecords[i].code, expected[i].second.code);
    }
    // The second mesh: the merged plain materials (ids by material order), then the glass.
    const auto& mesh = *scene->meshes[1];
    ASSERT_EQ(mesh.primitives.size(), 2u);
    const auto& ids = mesh.primitives[0]->materialIds;
    EXPECT_EQ(std::set<float>(ids.begin(), ids.end()), (std::set<float>{0, 1}));
    EXPECT_TRUE(mesh.primitives[0]->material->doubleSided);
    // The merged primitive draws its values from the records through materialIds, so its own
    // material carries no metal-rough block.
    EXPECT_EQ(mesh.primitives[0]->material->pbrMetalRough, nullptr);
    EXPECT_EQ(mesh.primitives[1]->material->alphaMode, 2);
}

TEST(GltfSenceSave, FailuresAreReported)
{
    TempDir dir;
    CZKTLGltfSence unstarted;
    EXPECT_FALSE(unstarted.SaveToFile());

    // A regular file takes the folder's name, so the folder cannot be created and the save has to
    // fail.
    dir.write("blocked", "a file where the output folder should be");
    CZKTLGltfSence blocked;
    blocked.SaveInit(L"scene", dir.wide("blocked/x.glb"), dir.wide(), L"");
    blocked.AddNodeMesh(L"node", L"", MapOf(SZKTLMat(), MakeStrip(4)), false);
    EXPECT_FALSE(blocked.SaveToFile());
    // The message is compared word for word, so rewording it in the writer breaks this test.
    EXPECT_EQ(blocked.GetLastError(), "could not write binary file");
}
