/*
 * Tests the conversion of native models and 3D files to glTF by writing small inputs into a
 * temporary folder, converting them and reading the result back. Most cases go through
 * CZKTLGltfCvt and check the returned names as well as the geometry. Two drive CZKTLZkgCvtWalker
 * directly, where the error text or the split into parts is what matters. The helpers at the top
 * build boxes and components, and gather triangle corners from the written files for comparison.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <assimp/scene.h>
#include <gtest/gtest.h>

#include "core/tool/formats/builder/tests/SenceTestSupport.h"
#include "core/tool/formats/convert/CZKTLGltfCvt.h"
#include "core/tool/formats/convert/CZKTLZkgCvtWalker.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/geometry/tests/GeoToolTestSupport.h"
#include "platform/trans/tests/TransFixture.h"

using namespace sencetest;
using ZKSmartTool::CZKTLGltfCvt;
using ZKSmartTool::CZKTLZkgCvtWalker;
using ZKSmartZkg::SZKLGZkgComp;
using ZKSmartZkg::SZKLGZkgCompGeo;
using ZKSmartZkg::SZKLGZkgGeo;

namespace {

// A cube with edges of `size`, in the model's own unit. The native model test expects it centred
// on the origin, so 1000 reaches from -500 to 500 along each axis.
SZKLGZkgGeoTrangle box(double size)
{
    SZKLGZkgGeoTrangle set;
    EXPECT_TRUE(CZKTLGeoTool::GenerateBoxMesh(CZKIMVector(size, size, size), set));
    return set;
}

// Wraps one geometry in a named component on a floor, the form in which WriteZkg takes placed
// geometry.
SZKLGZkgComp componentOf(const SZKLGZkgGeo& geo)
{
    SZKLGZkgComp comp;
    comp.name = L"wall";
    comp.floorName = L"F1";
    SZKLGZkgCompGeo entry;
    entry.geo = geo;
    comp.geos.push_back(entry);
    return comp;
}

// Every triangle position of the written files, in the glTF frame.
std::vector<ygltf::SceneVec3> writtenPositions(const std::wstring& dir, const std::vector<std::wstring>& names)
{
    std::vector<ygltf::SceneVec3> positions;
    for (const auto& name : names) {
        const auto scene = ReadScene(dir + name);
        EXPECT_NE(scene, nullptr);
        // EXPECT_NE does not stop the function, so an unreadable file is skipped here instead of
        // being dereferenced.
        if (!scene)
            continue;
        // Mode 4 is triangles. The converter also writes edge lines as primitives of their own,
        // and their points would otherwise be counted too.
        for (const auto& mesh : scene->meshes)
            for (const auto& primitive : mesh->primitives)
                if (primitive->mode == 4)
                    positions.insert(positions.end(), primitive->positions.begin(), primitive->positions.end());
    }
    return positions;
}

}  // namespace

TEST(GltfCvt, NativeModelBecomesItsOutlineWithEveryPlacement)
{
    TempDir dir;
    SZKLGZkgGeo wall;
    wall.trangles.push_back(box(1000));
    // Five doors in a row after the wall, one bar with it: a compact model
    // takes the outline renderer few zoomed views.
    for (int i = 0; i < 5; ++i) {
        ZKSmartZkg::SZKLGZkgGeoInclude door;
        door.identification = L"door";
        // The centres lie at 1000, 2000, up to 5000, one cube width apart, so each door touches
        // its neighbour and the first one touches the wall.
        door.transf = ZKIM::GeometryPrimitiveResource::translate_transf(CZKIMVector(1000.0 * (i + 1), 0, 0));
        wall.includes.push_back(door);
    }
    SZKLGZkgGeo door;
    door.trangles.push_back(box(1000));
    // The door is stored once under the name that the five includes refer to; the wall is the one
    // placed component.
    geotooltest::WriteZkg(dir.path() / "model.zkg", {{L"door", door}}, {componentOf(wall)});

    // A folder given with "\" and no final separator.
    std::wstring out = dir.wide("out");
    std::replace(out.begin(), out.end(), L'/', L'\\');
    // The entry already present must survive, since the converter appends: two names are expected
    // afterwards, with the new one at index 1.
    std::vector<std::wstring> names{L"kept.gltf"};
    ASSERT_TRUE(CZKTLGltfCvt().CvtZkgToGltf(dir.wide("model.zkg"), out, names, false));
    ASSERT_EQ(names.size(), 2u);
    // Cuts the 5 characters of ".gltf" to get the GUID, which the buffer file shares.
    const std::wstring name = names[1].substr(0, names[1].size() - 5);
    EXPECT_EQ(names[1].substr(name.size()), L".gltf");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "out" / CZKTLStrTool::CvtWStrToUtf8(name + L".zkbin")));

    // The wall in metres, and the fifth door 5 m along x.
    const auto positions = writtenPositions(dir.wide("out/"), {names[1]});
    ASSERT_FALSE(positions.empty());
    // Comparing x alone is enough, because the doors are lined up along that axis.
    const auto [low, high] = std::minmax_element(positions.begin(), positions.end(),
                                                 [](const auto& a, const auto& b) { return a[0] < b[0]; });
    // The wall starts at -500 units, which is -0.5 m. The last door is centred at 5000 and ends at
    // 5500, which is 5.5 m; a lost placement would leave the maximum at 4.5 or less.
    EXPECT_NEAR((*low)[0], -0.5, 1e-4);
    EXPECT_NEAR((*high)[0], 5.5, 1e-4);
}

TEST(GltfCvt, NativeModelFailures)
{
    TempDir dir;
    // A well-formed file without definitions or components, as opposed to the next one, which
    // cannot be parsed at all.
    geotooltest::WriteZkg(dir.path() / "empty.zkg", {}, {});
    dir.write("broken.zkg", "not a model file");
    std::vector<std::wstring> names;
    CZKTLGltfCvt cvt;
    EXPECT_FALSE(cvt.CvtZkgToGltf(dir.wide("empty.zkg"), dir.wide("out"), names, false));
    EXPECT_FALSE(cvt.CvtZkgToGltf(dir.wide("broken.zkg"), dir.wide("out"), names, false));
    EXPECT_FALSE(cvt.CvtZkgToGltf(dir.wide("missing.zkg"), dir.wide("out"), names, false));
    EXPECT_FALSE(cvt.CvtZkgToGltf(L"", dir.wide("out"), names, false));
    EXPECT_FALSE(cvt.CvtZkgToGltf(dir.wide("empty.zkg"), L"", names, false));
    // One list is shared by the five calls, so a name left behind by any of them would show here.
    EXPECT_TRUE(names.empty());

    // CvtZkgToGltf returns just a bool, so the reason is read from the walker itself. Outline has
    // to be true, because the empty check sits in ConvertToOutline.
    CZKTLZkgCvtWalker walker(dir.wide("out/"), true, false);
    walker.OnEnd();
    EXPECT_EQ(walker.GetErrorText(), L"empty zkg");
}

TEST(GltfCvt, LargeModelsAreWrittenInParts)
{
    TempDir dir;
    SZKLGZkgGeo geo;
    geo.trangles.push_back(MakeStrip(150000));
    // Without the outline step the collected maps go straight to the split, so the triangle count
    // does not depend on what is visible.
    CZKTLZkgCvtWalker walker(dir.wide(), false, false);
    walker.AddGeo(ZKSmartZkg::SZKLGZkgAttr(), geo, nullptr);
    walker.OnEnd();
    ASSERT_TRUE(walker.GetErrorText().empty());
    const auto& names = walker.GetOutputNames();
    // 150000 is above the limit of 100000 per part, so one file cannot hold the strip.
    ASSERT_GE(names.size(), 2u);
    std::size_t triangles = 0;
    for (const auto& name : names) {
        EXPECT_TRUE(std::filesystem::exists(CZKTLStrTool::CvtWStrToUtf8(dir.wide() + name + L".zkbin")));
        const auto scene = ReadScene(dir.wide() + name + L".gltf");
        ASSERT_NE(scene, nullptr);
        for (const auto& primitive : scene->meshes.at(0)->primitives) {
            // The check leaves room for one triangle above the limit, so 100001 still passes.
            EXPECT_LE(primitive->triangles.size(), CZKTLZkgCvtWalker::kPartLimit + 1);
            triangles += primitive->triangles.size();
        }
    }
    // The sum runs over the parts: 150000 - 2 = 149998 is the least that must arrive, so a split
    // that loses triangles at a boundary fails here.
    EXPECT_GE(triangles, 149998u);
}

TEST(GltfCvt, ObjWithMaterialAndTextureBecomesGltf)
{
    TempDir dir;
    dir.write("model/house.obj",
              "mtllib house.mtl\nv 1 2 3\nv 4 2 3\nv 1 5 3\nvt 0 0\nvt 1 0\nvt 0 1\nusemtl brick\nf 1/1 2/2 3/3\n");
    // The material and its image are named without a folder, so they have to be found beside the
    // OBJ file and not in the working directory.
    dir.write("model/house.mtl", "newmtl brick\nKd 0.8 0.4 0.2\nmap_Kd brick.png\n");
    const auto png = transtest::EncodePng(transtest::TwoPixels(), 2, 1);
    dir.write("model/brick.png", std::string(png.begin(), png.end()));

    std::vector<std::wstring> names;
    ASSERT_TRUE(CZKTLGltfCvt().Cvt3DFileToGltf(dir.wide("model/house.obj"), dir.wide("out"), names));
    ASSERT_EQ(names.size(), 1u);
    const auto scene = ReadScene(dir.wide("out/") + names[0]);
    ASSERT_NE(scene, nullptr);
    // The triangles follow the edge lines made for them.
    const auto& primitives = scene->meshes.at(0)->primitives;
    ASSERT_EQ(primitives.size(), 2u);
    // Mode 1 is lines.
    EXPECT_EQ(primitives[0]->mode, 1);
    const auto& primitive = *primitives[1];
    ASSERT_EQ(primitive.triangles.size(), 1u);
    // Metres stay metres, and Y stays up, as in both formats.
    EXPECT_NE(std::find(primitive.positions.begin(), primitive.positions.end(), ygltf::SceneVec3{1, 2, 3}),
              primitive.positions.end());
    ASSERT_NE(primitive.material->pbrMetalRough, nullptr);
    const ygltf::SceneTexture* texture = primitive.material->pbrMetalRough->baseColorTexture;
    ASSERT_NE(texture, nullptr);
    // The texture lies beside the file, named by its content.
    const std::wstring file = dir.wide("out/") + CZKTLStrTool::CvtUtf8ToWStr(texture->path);
    // The name must equal the MD5 of the written file plus ".png". Hashing that file also shows
    // that it exists under the path the glTF gives.
    EXPECT_EQ(CZKTLStrTool::CalcFileMd5(file) + L".png", CZKTLStrTool::CvtUtf8ToWStr(texture->path));
}

TEST(GltfCvt, FbxWrittenByAssimpBecomesGltf)
{
    TempDir dir;
    const std::unique_ptr<aiScene> source(transtest::NewTriangleScene());
    // "fbxa" is Assimp's export id for the ASCII form of FBX.
    ASSERT_TRUE(transtest::ExportScene(*source, "fbxa", dir.path() / "tri.fbx"));
    std::vector<std::wstring> names;
    ASSERT_TRUE(CZKTLGltfCvt().Cvt3DFileToGltf(dir.wide("tri.fbx"), dir.wide("out/"), names));
    ASSERT_EQ(names.size(), 1u);
    const auto positions = writtenPositions(dir.wide("out/"), names);
    EXPECT_EQ(positions.size(), 3u);
    // The triangle (0, 0, 0), (1, 0, 0), (0, 2, 3) keeps its shape, up to the
    // unit scale and the axes of the FBX file: its sides are 1, sqrt(13) and sqrt(14) long.
    ASSERT_EQ(positions.size(), 3u);
    std::vector<double> sides;
    for (const auto& [a, b] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 2}}) {
        double sum = 0;
        for (int i = 0; i < 3; ++i)
            sum += (positions[a][i] - positions[b][i]) * (positions[a][i] - positions[b][i]);
        sides.push_back(std::sqrt(sum));
    }
    // Sorting makes the check independent of the order in which the corners were written.
    std::sort(sides.begin(), sides.end());
    ASSERT_GT(sides[0], 0.0);
    // Dividing by the shortest side, 1 in the source, cancels the unit scale. The others come from
    // 0 + 4 + 9 = 13 and 1 + 4 + 9 = 14 under the root.
    EXPECT_NEAR(sides[1] / sides[0], std::sqrt(13.0), 1e-4);
    EXPECT_NEAR(sides[2] / sides[0], std::sqrt(14.0), 1e-4);
}

TEST(GltfCvt, ThreeDFileFailuresAndEmptyFiles)
{
    TempDir dir;
    dir.write("empty.gltf", R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": []}], "scene": 0})");
    std::vector<std::wstring> names;
    CZKTLGltfCvt cvt;
    // A readable file with nothing to draw counts as success without output, so callers must use
    // the return value and not the list to detect failure.
    EXPECT_TRUE(cvt.Cvt3DFileToGltf(dir.wide("empty.gltf"), dir.wide("out"), names));
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(cvt.Cvt3DFileToGltf(dir.wide("missing.obj"), dir.wide("out"), names));
    EXPECT_FALSE(cvt.Cvt3DFileToGltf(L"", dir.wide("out"), names));
    EXPECT_TRUE(names.empty());
}
