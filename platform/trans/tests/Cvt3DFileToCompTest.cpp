/*
 * Runs Cvt3DFileToComp on small models in temporary folders and checks the component and the image
 * map it fills. Some models are typed out as text; the others start as an Assimp scene that is
 * altered in memory, exported in the format under test and read back. The checks cover names,
 * positions in native millimetres, winding, texture coordinates, materials, texture streams, the
 * triangle limit and files that must be refused. Where a call has to fail, the outputs hold a
 * marker beforehand, so that a change to them shows.
 */
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "platform/trans/ZKSmartTrans.h"
#include "platform/trans/tests/TransFixture.h"
#include "testing/engine/LogCapture.h"

namespace transtest {
namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKSmartTrans::Cvt3DFileToComp;
using ZKSmartZkg::SZKLGZkgAttr;
using ZKSmartZkg::SZKLGZkgClr;
using ZKSmartZkg::SZKLGZkgComp;
using ZKSmartZkg::SZKLGZkgCompGeo;
using ZKSmartZkg::SZKLGZkgGeoImageStream;
using ZKSmartZkg::SZKLGZkgGeoTrangle;
using ImageMap = std::map<std::wstring, SZKLGZkgGeoImageStream>;

// The largest 32-bit signed int, far above the triangle count of the models here.
constexpr int kNoLimit = 0x7fffffff;
// An absolute tolerance, used for positions in millimetres and for the components of unit normals.
constexpr double kTol = 1e-3;

// ASSERT_EQ returns from this helper only: on a size mismatch the corners are not compared, but
// the calling test runs on.
void expectCorners(const std::vector<Corner>& actual, const std::vector<Corner>& expected, const std::string& label)
{
    ASSERT_EQ(actual.size(), expected.size()) << label;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, kTol) << label << " corner " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, kTol) << label << " corner " << i;
        EXPECT_NEAR(actual[i].z, expected[i].z, kTol) << label << " corner " << i;
    }
}

// Cross product of the first triangle's edges: its front side by winding.
CZKIMVector windingNormal(const SZKLGZkgGeoTrangle& set)
{
    const std::vector<Corner> c = FirstTriangle(set);
    const CZKIMVector a(c[1].x - c[0].x, c[1].y - c[0].y, c[1].z - c[0].z);
    const CZKIMVector b(c[2].x - c[0].x, c[2].y - c[0].y, c[2].z - c[0].z);
    // For these vectors * is the cross product, so the order matters: b * a would point to the
    // back.
    return (a * b).normalise();
}

// Sets the value, the last field, of an ASCII FBX property line `P: "name", ...`.
bool setFbxProperty(std::string& text, const std::string& name, const std::string& value)
{
    // The closing quote and comma are part of the pattern so that "UpAxis" does not match the
    // "UpAxisSign" line.
    const std::size_t line = text.find("P: \"" + name + "\",");
    if (line == std::string::npos)
        return false;
    const std::size_t end = text.find('\n', line);
    // Searching backwards from the end of the line finds the separator before the last field, so a
    // line ending in `, 1` ends in `, 2` for the value "2". The fields must be separated by a
    // comma and a space.
    const std::size_t last = text.rfind(", ", end);
    text.replace(last + 2, end - last - 2, value);
    return true;
}

// Hands the root's mesh list to a new child that carries the transformation, so the reader has to
// apply a node transform to place the mesh. The root must hold exactly one mesh.
void moveMeshToChild(aiScene& scene, const aiMatrix4x4& transformation)
{
    auto* child = new aiNode("part");
    child->mTransformation = transformation;
    child->mNumMeshes = 1;
    child->mMeshes = scene.mRootNode->mMeshes;
    // The child owns the index array from here on. If the root kept the pointer, both nodes would
    // delete it.
    scene.mRootNode->mNumMeshes = 0;
    scene.mRootNode->mMeshes = nullptr;
    // addChildren copies the pointer out and sets the child's parent, so the address of a local
    // will do.
    scene.mRootNode->addChildren(1, &child);
}

// Writes the scene with Assimp's exporter and reads the file back.
::testing::AssertionResult exportAndRead(const aiScene& scene, const char* formatId, const std::filesystem::path& path,
                                         SZKLGZkgComp& comp, ImageMap& images)
{
    if (!ExportScene(scene, formatId, path))
        return ::testing::AssertionFailure() << "the " << formatId << " exporter failed";
    if (!Cvt3DFileToComp(Wide(path), comp, images, kNoLimit))
        return ::testing::AssertionFailure() << "cannot read " << path;
    return ::testing::AssertionSuccess();
}

// Makes `texture` the scene's only embedded texture ("*0") and the material's diffuse texture.
void embedAsDiffuseTexture(aiScene& scene, aiTexture* texture)
{
    // The scene deletes its textures and the array that holds them, so both must come from new and
    // the caller must not free the texture.
    scene.mNumTextures = 1;
    scene.mTextures = new aiTexture*[1]{texture};
    const aiString reference("*0");
    scene.mMaterials[0]->AddProperty(&reference, AI_MATKEY_TEXTURE_DIFFUSE(0));
}

// An OBJ under a non-ASCII folder and name with three materials: "wall" with a
// PNG in a subfolder (named with "\"), "brick" with a BMP named by a path that
// does not exist beside its bare name, and "ghost" with a missing texture.
class ObjModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A quad and two triangles over the same four corners: 2 + 1 + 1 = 4 triangles, the count
        // on which the limit test relies.
        dir_.write("模型/房子.obj",
                   "mtllib 房子.mtl\n"
                   "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                   "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                   "usemtl wall\nf 1/1 2/2 3/3 4/4\n"
                   "usemtl brick\nf 1/1 2/2 4/4\n"
                   "usemtl ghost\nf 2/2 3/3 4/4\n");
        // Each material has its own green in Kd: 0.5, 1 and 0 are read back as 128, 255 and 0, by
        // which byGreen tells the geometries apart. Changing a Kd here means changing those
        // lookups.
        dir_.write("模型/房子.mtl",
                   "newmtl wall\nKd 1 0.5 0.25\nd 0.5\nmap_Kd tex\\wall.png\n"
                   "newmtl brick\nKd 0 1 0\nmap_Kd C:\\textures\\brick.bmp\n"
                   "newmtl ghost\nKd 0 0 1\nmap_Kd nothere.png\n");
        png_ = EncodePng(TwoPixels(), 2, 1);
        // The same pixels as the PNG in a format that is not passed through, so the reader has to
        // encode them again.
        bmp_ = EncodeBmp(TwoPixels(), 2, 1);
        dir_.write("模型/tex/wall.png", png_);
        dir_.write("模型/brick.bmp", bmp_);
        path_ = Wide(dir_.path("模型/房子.obj"));
        // The path goes in with backslashes, so the tests also cover Windows separators in the
        // model's own path.
        std::replace(path_.begin(), path_.end(), L'/', L'\\');
    }

    // The geometry whose colour has the given green byte.
    const SZKLGZkgCompGeo& byGreen(const SZKLGZkgComp& comp, std::uint8_t green) const
    {
        const auto found = std::find_if(comp.geos.begin(), comp.geos.end(),
                                        [&](const SZKLGZkgCompGeo& geo) { return AttrOf(geo).color.g == green; });
        // ASSERT macros need a function that returns void, so a miss is thrown, which gtest
        // reports as a failure.
        if (found == comp.geos.end())
            throw std::runtime_error("no geometry of that colour");
        // Refers into comp.geos, so the component must outlive the result and keep its geometries
        // unchanged.
        return *found;
    }

    TempDir dir_;
    // The source images are kept so that the stored streams can be compared with them.
    std::vector<std::uint8_t> png_;
    std::vector<std::uint8_t> bmp_;
    std::wstring path_;
    LogCapture log_;  // the ghost material names a texture that is missing
};

TEST_F(ObjModelTest, ReadsEachMaterialAsOneUprightTriangleSet)
{
    SZKLGZkgComp comp;
    ImageMap images;
    ASSERT_TRUE(Cvt3DFileToComp(path_, comp, images, kNoLimit));
    // The component is named after the file, without folder or extension.
    EXPECT_EQ(comp.name, L"房子");
    // One geometry for each material, not for each face.
    ASSERT_EQ(comp.geos.size(), 3u);

    const SZKLGZkgCompGeo& wall = byGreen(comp, 128);
    const SZKLGZkgAttr& attr = AttrOf(wall);
    ASSERT_TRUE(attr.flags & SZKLGZkgAttr::kColor);
    // Kd 1 0.5 0.25 with d 0.5: 127.5 rounds to 128 and 63.75 to 64, and the opacity becomes the
    // alpha.
    EXPECT_EQ(attr.color, SZKLGZkgClr(255, 128, 64, 128));

    const SZKLGZkgGeoTrangle& set = TrianglesOf(wall);
    // The quad is cut into two triangles of three indices each.
    EXPECT_EQ(set.indices.size(), 6u);
    // Texture coordinates and normals run parallel to the positions, so one index serves all three
    // arrays; the lookup by `at` below depends on it.
    ASSERT_EQ(set.uvs.size(), set.positions.size());
    ASSERT_EQ(set.normals.size(), set.positions.size());
    // The corner (1, 1, 0) of the Y-up quad stands at (1000, 0, 1000) mm, Z up, with its texture coordinate.
    const auto corner = std::find_if(set.positions.begin(), set.positions.end(), [](const auto& p) {
        return std::abs(p.GetX() - 1000) < kTol && std::abs(p.GetY()) < kTol && std::abs(p.GetZ() - 1000) < kTol;
    });
    ASSERT_NE(corner, set.positions.end());
    const std::size_t at = static_cast<std::size_t>(corner - set.positions.begin());
    EXPECT_DOUBLE_EQ(set.uvs[at].u, 1.0);
    // The V given in the file is kept; turned upside down it would be 0 here.
    EXPECT_DOUBLE_EQ(set.uvs[at].v, 1.0);
    // Generated normals face the quad's front, which is now -Y; the winding agrees.
    for (const CZKIMVector& normal : set.normals)
        EXPECT_TRUE(normal.IsEqual(CZKIMVector(0, -1, 0), kTol));
    EXPECT_TRUE(windingNormal(set).IsEqual(CZKIMVector(0, -1, 0), kTol));
}

TEST_F(ObjModelTest, KeepsTexturesUnderTheAttributesNames)
{
    SZKLGZkgComp comp;
    ImageMap images;
    ASSERT_TRUE(Cvt3DFileToComp(path_, comp, images, kNoLimit));
    // The one texture it cannot find is named.
    ASSERT_EQ(log_.warnings.size(), 1u);
    EXPECT_NE(log_.warnings[0].find("\"nothere.png\" of \"房子.obj\""), std::string::npos) << log_.warnings[0];

    const SZKLGZkgAttr& wall = AttrOf(byGreen(comp, 128));
    ASSERT_TRUE(wall.flags & SZKLGZkgAttr::kTexture);
    // The name is the reference as the MTL spells it, backslash included, and not the path that
    // was opened.
    EXPECT_EQ(wall.texture, L"tex\\wall.png");
    ASSERT_EQ(images.count(wall.texture), 1u);
    const SZKLGZkgGeoImageStream& png = images.at(wall.texture);
    EXPECT_EQ(png.name, wall.texture);
    EXPECT_EQ(png.format, L"png");
    EXPECT_EQ(png.data, png_);  // PNG bytes pass through
    EXPECT_EQ(png.size, png.data.size());

    const SZKLGZkgAttr& brick = AttrOf(byGreen(comp, 255));
    ASSERT_TRUE(brick.flags & SZKLGZkgAttr::kTexture);
    // The image was found by its bare name beside the model, yet it is stored under the full
    // reference.
    EXPECT_EQ(brick.texture, L"C:\\textures\\brick.bmp");
    ASSERT_EQ(images.count(brick.texture), 1u);
    const SZKLGZkgGeoImageStream& bmp = images.at(brick.texture);
    EXPECT_EQ(bmp.format, L"png");
    EXPECT_EQ(bmp.size, bmp.data.size());
    // Two empty results would compare equal on the next line, so make sure first that there are
    // pixels.
    EXPECT_FALSE(DecodeRgba(bmp.data).empty());
    // Pixels are compared, since the bytes of a new PNG differ from those of the BMP.
    EXPECT_EQ(DecodeRgba(bmp.data), DecodeRgba(bmp_));

    const SZKLGZkgAttr& ghost = AttrOf(byGreen(comp, 0));
    EXPECT_FALSE(ghost.flags & SZKLGZkgAttr::kTexture);
    EXPECT_TRUE(ghost.texture.empty());
    // Only wall and brick have entries; the missing texture leaves none behind.
    EXPECT_EQ(images.size(), 2u);
}

TEST_F(ObjModelTest, FailsAboveTheTriangleLimitLeavingTheOutputsUntouched)
{
    SZKLGZkgComp comp;
    comp.name = L"kept";
    ImageMap images;
    images[L"kept"].name = L"kept";
    // The model has four triangles, so a limit of 3 is one too few.
    EXPECT_FALSE(Cvt3DFileToComp(path_, comp, images, 3));
    EXPECT_EQ(comp.name, L"kept");
    EXPECT_TRUE(comp.geos.empty());
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images.begin()->first, L"kept");

    // The limit is inclusive: four triangles pass with a limit of 4.
    EXPECT_TRUE(Cvt3DFileToComp(path_, comp, images, 4));
}

// One export format and what should come back from it.
struct FormatCase
{
    // Assimp's exporter id, which need not equal the file extension: "glb2" writes a .glb file and
    // "collada" a .dae.
    const char* formatId;
    const char* extension;
    // The native length of one scene unit: 1000 where a unit is read as a metre, 10 where it is
    // read as a centimetre.
    double millimetresPerUnit;
    bool zUp;  // the format is Z up; Assimp's exporter writes the scene's coordinates unturned
    // False for STL, which has no place for texture coordinates; the check on them is then
    // skipped.
    bool hasUvs;
};

TEST(Cvt3DFileToCompFormats, ReadsTheSameTriangleFromEachExportedFormat)
{
    const FormatCase cases[] = {
        {"obj", "obj", 1000, false, true},
        {"glb2", "glb", 1000, false, true},
        {"collada", "dae", 1000, false, true},
        {"ply", "ply", 1000, false, true},
        {"stl", "stl", 1000, false, false},
        {"3ds", "3ds", 1000, true, true},
        {"fbxa", "fbx", 10, false, true},  // the exporter declares centimetres
    };
    TempDir dir;
    // One scene serves all the formats, so a difference between cases comes from the format or its
    // reader.
    const std::unique_ptr<aiScene> scene(NewTriangleScene());
    for (const FormatCase& c : cases) {
        const std::string label = c.formatId;
        SZKLGZkgComp comp;
        ImageMap images;
        ASSERT_TRUE(exportAndRead(*scene, c.formatId, dir.path(std::string("model.") + c.extension), comp, images));
        EXPECT_EQ(comp.name, L"model") << label;
        ASSERT_EQ(comp.geos.size(), 1u) << label;
        const SZKLGZkgGeoTrangle& set = TrianglesOf(comp.geos[0]);
        EXPECT_EQ(set.indices.size(), 3u) << label;

        const double s = c.millimetresPerUnit;
        // The third corner of the scene is (0, 2, 3). Read as Y up, native (x, -z, y) makes it (0,
        // -3, 2) times the unit; a Z-up format keeps (0, 2, 3).
        const std::vector<Corner> yUp = {{0, 0, 0}, {s, 0, 0}, {0, -3 * s, 2 * s}};
        const std::vector<Corner> zUp = {{0, 0, 0}, {s, 0, 0}, {0, 2 * s, 3 * s}};
        expectCorners(FirstTriangle(set), c.zUp ? zUp : yUp, label);
        if (!c.hasUvs)
            continue;
        ASSERT_EQ(set.uvs.size(), set.positions.size()) << label;
        const double expectedV[] = {0, 0, 1};
        // Each corner is looked up through its index, because the order in which vertices are
        // stored need not be the order of the corners.
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(set.uvs[static_cast<std::size_t>(set.indices[i])].v, expectedV[i], 1e-6) << label;
    }
}

TEST(Cvt3DFileToCompFbx, TurnsADeclaredZUpFileAndHonoursItsUnit)
{
    TempDir dir;
    const std::unique_ptr<aiScene> scene(NewTriangleScene());
    aiMatrix4x4 moved;
    // Translation fills `moved` and returns a reference to it. The child is lifted by 5 along the
    // scene's Y, so an offset that is not turned or scaled with the mesh would show.
    moveMeshToChild(*scene, aiMatrix4x4::Translation(aiVector3D(0, 5, 0), moved));
    const auto exported = dir.path("yup.fbx");
    ASSERT_TRUE(ExportScene(*scene, "fbxa", exported));

    // The same file declaring 3ds Max's axes (Z up, front -Y) and metres.
    std::ifstream in(exported);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // Axes count 0 = X, 1 = Y, 2 = Z, so these edits declare up as Z and front as -Y; the right
    // axis stays as exported.
    ASSERT_TRUE(setFbxProperty(text, "UpAxis", "2"));
    ASSERT_TRUE(setFbxProperty(text, "FrontAxis", "1"));
    ASSERT_TRUE(setFbxProperty(text, "FrontAxisSign", "-1"));
    // FBX gives its unit in centimetres, so 100 makes one unit a metre, or 1000 mm.
    ASSERT_TRUE(setFbxProperty(text, "UnitScaleFactor", "100"));
    dir.write("zup.fbx", text);

    SZKLGZkgComp comp;
    ImageMap images;
    ASSERT_TRUE(Cvt3DFileToComp(Wide(exported), comp, images, kNoLimit));
    ASSERT_EQ(comp.geos.size(), 1u);
    // With the lift the third corner is (0, 7, 3). Turned to (0, -3, 7) and scaled by 10, it lands
    // at (0, -30, 70).
    expectCorners(FirstTriangle(TrianglesOf(comp.geos[0])), {{0, 0, 50}, {10, 0, 50}, {0, -30, 70}}, "y up, cm");

    // The outputs of the first call are passed in again; a single geometry afterwards shows that
    // they are replaced and not added to.
    ASSERT_TRUE(Cvt3DFileToComp(Wide(dir.path("zup.fbx")), comp, images, kNoLimit));
    ASSERT_EQ(comp.geos.size(), 1u);
    // The declared axes already match the native frame, so the coordinates are only scaled: (0, 7,
    // 3) becomes (0, 7000, 3000).
    expectCorners(FirstTriangle(TrianglesOf(comp.geos[0])), {{0, 5000, 0}, {1000, 5000, 0}, {0, 7000, 3000}},
                  "z up, m");
}

TEST(Cvt3DFileToCompTransforms, BakesAMirroringNodeTransformKeepingTheFrontSide)
{
    TempDir dir;
    const std::unique_ptr<aiScene> scene(NewTriangleScene());
    aiMatrix4x4 translation;
    aiMatrix4x4 mirror;
    aiMatrix4x4::Translation(aiVector3D(10, 0, 0), translation);
    aiMatrix4x4::Scaling(aiVector3D(-1, 1, 1), mirror);
    // The right-hand factor acts first: x is negated and then moved by 10, so x = 1 ends at 9.
    moveMeshToChild(*scene, translation * mirror);
    SZKLGZkgComp comp;
    ImageMap images;
    ASSERT_TRUE(exportAndRead(*scene, "glb2", dir.path("mirror.glb"), comp, images));
    ASSERT_EQ(comp.geos.size(), 1u);
    const SZKLGZkgGeoTrangle& set = TrianglesOf(comp.geos[0]);
    // (x, y, z) -> (10 - x, y, z), then upright in millimetres; the winding is turned round.
    expectCorners(FirstTriangle(set), {{10000, 0, 0}, {10000, -3000, 2000}, {9000, 0, 0}}, "mirrored");
    ASSERT_EQ(set.normals.size(), set.positions.size());
    // For these vectors % is the dot product. Near 1 the normal agrees with the winding; near -1
    // only one of the two would have followed the mirroring.
    for (const CZKIMVector& normal : set.normals)
        EXPECT_GT(normal % windingNormal(set), 0.99);
}

TEST(Cvt3DFileToCompGlb, KeepsAnEmbeddedTextureAndThePbrMaterial)
{
    TempDir dir;
    const std::unique_ptr<aiScene> scene(NewTriangleScene());
    const std::vector<std::uint8_t> png = EncodePng(TwoPixels(), 2, 1);
    auto* texture = new aiTexture;
    texture->mWidth = static_cast<unsigned>(png.size());
    // A height of 0 marks the data as a compressed file of mWidth bytes and not as texels.
    texture->mHeight = 0;
    std::strcpy(texture->achFormatHint, "png");
    texture->pcData = reinterpret_cast<aiTexel*>(new char[png.size()]);
    std::memcpy(texture->pcData, png.data(), png.size());
    embedAsDiffuseTexture(*scene, texture);
    aiMaterial& material = *scene->mMaterials[0];
    const float metallic = 0.25f;
    const float roughness = 0.75f;
    material.AddProperty(&metallic, 1, AI_MATKEY_METALLIC_FACTOR);
    material.AddProperty(&roughness, 1, AI_MATKEY_ROUGHNESS_FACTOR);
    const aiColor3D emissive(0.5f, 0.25f, 0.0f);
    material.AddProperty(&emissive, 1, AI_MATKEY_COLOR_EMISSIVE);
    SZKLGZkgComp comp;
    ImageMap images;
    ASSERT_TRUE(exportAndRead(*scene, "glb2", dir.path("model.glb"), comp, images));
    ASSERT_EQ(comp.geos.size(), 1u);
    const SZKLGZkgAttr& attr = AttrOf(comp.geos[0]);
    ASSERT_TRUE(attr.flags & SZKLGZkgAttr::kTexture);
    // An embedded texture has no path of its own, so its name is the model's file name, "*" and
    // its index.
    EXPECT_EQ(attr.texture, L"model.glb*0");
    ASSERT_EQ(images.count(attr.texture), 1u);
    EXPECT_EQ(images.at(attr.texture).format, L"png");
    // The PNG comes through the export and the reader byte for byte, without being encoded again.
    EXPECT_EQ(images.at(attr.texture).data, png);

    using A = SZKLGZkgAttr;
    // The PBR and emission bits are in extFlags, whereas the texture bit above is in flags.
    ASSERT_TRUE(attr.extFlags & A::kAlbedoColor);
    EXPECT_EQ(attr.albedoColor, SZKLGZkgClr(255, 128, 64, 255));
    ASSERT_TRUE(attr.extFlags & A::kMetalness);
    EXPECT_NEAR(attr.metalness, 0.25, 1e-6);
    ASSERT_TRUE(attr.extFlags & A::kRoughness);
    EXPECT_NEAR(attr.roughness, 0.75, 1e-6);
    ASSERT_TRUE(attr.extFlags & A::kEmission);
    // 0.5 * 255 = 127.5 rounds to 128 and 0.25 * 255 = 63.75 to 64; the alpha of an emission
    // colour is fixed at 255.
    EXPECT_EQ(attr.emissionColor, SZKLGZkgClr(128, 64, 0, 255));
    EXPECT_TRUE(attr.extFlags & A::kNotTwoSided);  // glTF materials are one-sided unless they say otherwise
}

TEST(Cvt3DFileToCompEmbedded, ReencodesRawTexelsAsPng)
{
    TempDir dir;
    const std::unique_ptr<aiScene> scene(NewTriangleScene());
    auto* texture = new aiTexture;
    texture->mWidth = 2;
    // A height other than 0 marks the data as raw texels, here 2 x 1 of them.
    texture->mHeight = 1;
    std::strcpy(texture->achFormatHint, "argb8888");
    texture->pcData = new aiTexel[2];
    // aiTexel lists blue, green, red, alpha, so these are opaque red and then blue with alpha 128.
    // A reader that swapped red and blue would fail the comparison with TwoPixels.
    texture->pcData[0] = aiTexel{0, 0, 255, 255};
    texture->pcData[1] = aiTexel{255, 0, 0, 128};
    embedAsDiffuseTexture(*scene, texture);
    SZKLGZkgComp comp;
    ImageMap images;
    // Assimp's own binary format stores the texels as they are, so they reach the reader still
    // raw.
    ASSERT_TRUE(exportAndRead(*scene, "assbin", dir.path("raw.assbin"), comp, images));
    ASSERT_EQ(comp.geos.size(), 1u);
    EXPECT_EQ(AttrOf(comp.geos[0]).texture, L"raw.assbin*0");
    ASSERT_EQ(images.count(L"raw.assbin*0"), 1u);
    EXPECT_EQ(images.at(L"raw.assbin*0").format, L"png");
    EXPECT_EQ(DecodeRgba(images.at(L"raw.assbin*0").data), TwoPixels());
}

TEST(Cvt3DFileToCompFiles, FailsOnFilesItCannotReadLeavingTheOutputsUntouched)
{
    TempDir dir;
    // The length is given because the text contains zero bytes, at the first of which a plain C
    // string would end: 8 bytes of header and 18 of text make 26.
    dir.write("corrupt.glb", std::string("glTF\x02\x00\x00\x00 not a binary glTF", 26));
    // The text stops inside an open block, so the file begins as proper FBX but cannot be parsed
    // to its end.
    dir.write("cut.fbx", "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n");
    // A folder with a model's extension: the path exists, but it is not a file.
    std::filesystem::create_directories(dir.path("folder.obj"));
    const std::wstring paths[] = {L"", Wide(dir.path("missing.obj")), Wide(dir.path("folder.obj")),
                                  Wide(dir.path("corrupt.glb")), Wide(dir.path("cut.fbx"))};
    for (const std::wstring& path : paths) {
        // Fresh outputs for each path, so that damage done by one file cannot carry over to the
        // next.
        SZKLGZkgComp comp;
        comp.name = L"kept";
        ImageMap images;
        images[L"kept"].name = L"kept";
        EXPECT_FALSE(Cvt3DFileToComp(path, comp, images, kNoLimit));
        EXPECT_EQ(comp.name, L"kept");
        EXPECT_EQ(images.size(), 1u);
    }
}

TEST(Cvt3DFileToCompFiles, ReadsAFileWithoutGeometryAsAnEmptyComponent)
{
    TempDir dir;
    // A scene whose single node has no mesh, which is valid glTF.
    dir.write("empty.gltf", R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"name":"n"}]})");
    SZKLGZkgComp comp;
    ImageMap images;
    // A model without triangles is a success, so a caller must look at geos to learn that there is
    // nothing to show.
    ASSERT_TRUE(Cvt3DFileToComp(Wide(dir.path("empty.gltf")), comp, images, kNoLimit));
    EXPECT_EQ(comp.name, L"empty");
    EXPECT_TRUE(comp.geos.empty());
    EXPECT_TRUE(images.empty());
}

}  // namespace
}  // namespace transtest
