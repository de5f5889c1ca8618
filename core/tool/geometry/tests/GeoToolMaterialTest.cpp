/*
 * Checks how CZKTLGeoTool turns ZKG attributes into materials, writes their textures to disk, and
 * converts geometry and includes into batches and instances in metres. The two fixtures write a
 * small ZKG file into a temporary directory, and the tests open it with OpenReader and convert
 * attributes that refer to its entries. State builds up in the caches passed to each call, the
 * texture cache for files already written and the include cache for meshes already stored, so the
 * order of calls within a test matters. The tests check these caches and the files on disk as well
 * as the results.
 */
#include <gtest/gtest.h>

#include <cwctype>

#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/geometry/tests/GeoToolTestSupport.h"
#include "core/tool/util/CZKTLComImage.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/geomodel/CZKIMMatrix4.h"

namespace {

using namespace geotooltest;
using ZKIM::GeometryPrimitiveResource::CZKIMLineSegment;
using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector4;
using ZKIM::GeometryPrimitiveResource::rotate_transf;
using ZKIM::GeometryPrimitiveResource::scale_transf;
using ZKIM::GeometryPrimitiveResource::translate_transf;
using ZKSmartPyramid::AttrGeoMap;
using ZKSmartPyramid::IncludeGeoMap;
using ZKSmartPyramid::InstanceMap;
using ZKSmartPyramid::MatMap;
using ZKSmartPyramid::SZKTLMat;
using ZKSmartPyramid::SZKTLSaveIncludeCache;
using ZKSmartPyramid::SZKTLSaveTextureFileCache;
using ZKSmartZkg::SZKLGZkgAttr;
using ZKSmartZkg::SZKLGZkgClr;
using ZKSmartZkg::SZKLGZkgGeo;
using ZKSmartZkg::SZKLGZkgGeoImage;
using ZKSmartZkg::SZKLGZkgGeoInclude;

constexpr double kPi = 3.14159265358979323846;

// A 2 x 2 image in one colour where only the last pixel takes the given alpha. With 255 the image
// is opaque; with 0 a single pixel makes it transparent, so the alpha check has to look at the
// last one too.
SZKLGZkgGeo textureGeo(std::uint8_t alpha, const CZKIMTransf& transf = CZKIMTransf())
{
    SZKLGZkgGeoImage image;
    image.width = 2;
    image.height = 2;
    image.transf = transf;
    for (int i = 0; i < 4; ++i)
        image.pixels.insert(image.pixels.end(), {200, 100, 50, i == 3 ? alpha : std::uint8_t{255}});
    SZKLGZkgGeo geo;
    geo.images.push_back(image);
    return geo;
}

SZKLGZkgAttr textured(const std::wstring& id)
{
    SZKLGZkgAttr attr;
    attr.flags = SZKLGZkgAttr::kTexture;
    attr.texture = id;
    return attr;
}

// Counts the files directly in the directory, without going into subdirectories.
std::size_t fileCount(const std::filesystem::path& dir)
{
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        count += entry.is_regular_file() ? 1 : 0;
    return count;
}

bool isMd5Name(const std::wstring& name, const std::wstring& extension)
{
    // The size is compared first: substr(32) throws on a shorter name, and the || keeps it from
    // being reached.
    if (name.size() != 32 + extension.size() || name.substr(32) != extension)
        return false;
    for (std::size_t i = 0; i < 32; ++i)
        if (!std::iswxdigit(name[i]))
            return false;
    return true;
}

TEST(GeoToolMaterial, AttributeFieldsToMaterial)
{
    // Stays empty, and the reader is null, because none of these attributes names a texture.
    SZKTLSaveTextureFileCache cache;
    struct Case
    {
        const char* name;
        SZKLGZkgAttr attr;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*check)(const SZKTLMat&);
    };
    SZKLGZkgAttr halfAlpha;
    halfAlpha.flags = SZKLGZkgAttr::kColor;
    halfAlpha.color = SZKLGZkgClr(0, 0, 0, 128);
    SZKLGZkgAttr priority1;
    priority1.flags = SZKLGZkgAttr::kZBufferPriority;
    priority1.zbufferPriority = 1;
    // A copy of priority1, so the flag is set here too and only the value 9 keeps the inflation
    // off.
    SZKLGZkgAttr priority9 = priority1;
    priority9.zbufferPriority = 9;
    SZKLGZkgAttr pbr;
    pbr.flags = SZKLGZkgAttr::kColor;
    // Differs from the albedo colour below, so the check shows which of the two ends up in the
    // material when both are set.
    pbr.color = SZKLGZkgClr(1, 2, 3, 255);
    pbr.extFlags = SZKLGZkgAttr::kAlbedoColor | SZKLGZkgAttr::kRoughness | SZKLGZkgAttr::kNoShadow |
                   SZKLGZkgAttr::kEmission | SZKLGZkgAttr::kPlnReflectDis | SZKLGZkgAttr::kMaterialMask;
    pbr.albedoColor = SZKLGZkgClr(4, 5, 6, 255);
    pbr.roughness = 0.25;
    pbr.emissionPower = 3.0;
    pbr.plnReflectDis = 7.0;
    pbr.materialMask = 12;
    const Case cases[] = {
        {"colour with alpha", halfAlpha,
         [](const SZKTLMat& m) {
             EXPECT_EQ(m.albedoColor, SZKLGZkgClr(0, 0, 0, 128));
             EXPECT_TRUE(m.comTransparent);
         }},
        {"priority 1", priority1,
         [](const SZKTLMat& m) {
             EXPECT_TRUE(m.geometryInflation);
             // The coefficient is a float widened to double, and that is not the same number as
             // the double -0.01. The expected value has to take the same route for an exact
             // comparison.
             EXPECT_EQ(m.geometryInflationCoefficient, static_cast<double>(-0.01f));
             EXPECT_EQ(std::lround(m.geometryInflationCoefficient * -100), 1);
         }},
        {"priority 9", priority9, [](const SZKTLMat& m) { EXPECT_FALSE(m.geometryInflation); }},
        {"pbr", pbr,
         [](const SZKTLMat& m) {
             EXPECT_EQ(m.albedoColor, SZKLGZkgClr(4, 5, 6, 255));
             EXPECT_EQ(m.roughness, 0.25);
             // kNoShadow turns off castShadow only; castWorldShadow stays on.
             EXPECT_FALSE(m.castShadow);
             EXPECT_TRUE(m.castWorldShadow);
             EXPECT_TRUE(m.emission);
             EXPECT_EQ(m.emissionPower, 3.0);
             // Emission is switched on by its flag alone, without a texture of its own.
             EXPECT_TRUE(m.emissionTexture.empty());
             EXPECT_TRUE(m.planarReflection);
             EXPECT_EQ(m.plnReflectDis, 7.0);
             EXPECT_EQ(m.materialMask, 12);
             EXPECT_FALSE(m.comTransparent);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SZKTLMat mat;
        CZKTLGeoTool::CvtAttrToMat(c.attr, mat, nullptr, cache);
        c.check(mat);
    }
}

class GeoToolTextureFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The directory has to exist before a texture is written into it.
        std::filesystem::create_directories(out);
        // Positions are multiplied from the left, so the scale applies first and the offset is not
        // scaled with it.
        const CZKIMTransf uvTransform = scale_transf(2.0) * translate_transf(CZKIMVector(0.25, 0.5, 0));
        // "opaque" and "opaqueCopy" hold the same pixels under two identifications, "clear" has
        // one transparent pixel, and "empty" is a geometry without an image.
        WriteZkg(file,
                 {{L"opaque", textureGeo(255, uvTransform)},
                  {L"opaqueCopy", textureGeo(255)},
                  {L"clear", textureGeo(0)},
                  {L"empty", SZKLGZkgGeo()}},
                 {});
        // The slash at the end is needed, because the file name is appended to this string
        // directly.
        cache.dir = ZKIM::ALGORITHM::CZKIMStringAlgorithm::AnsiToUnicode(out.string() + "/");
    }

    TempDir dir{"geotool-texture-test"};
    // Depends on dir, so dir must stay declared above it; the same holds for out.
    std::filesystem::path file = dir.path() / "model.zkg";
    std::filesystem::path out = dir.path() / "textures";
    SZKTLSaveTextureFileCache cache;
};

TEST_F(GeoToolTextureFile, TexturesAreWrittenOncePerContentUnderTheirMd5)
{
    OpenReader open(file);
    SZKTLMat first;
    CZKTLGeoTool::CvtAttrToMat(textured(L"opaque"), first, &open.reader, cache);
    EXPECT_TRUE(isMd5Name(first.albedoTexture, L".jpg"));
    EXPECT_FALSE(first.comTransparent);
    // The scale of 2 arrives as its inverse 0.5 in the first two components, while the offset
    // 0.25, 0.5 follows unchanged.
    EXPECT_EQ(first.uvTrans, CZKIMVector4(0.5, 0.5, 0.25, 0.5));
    // The name is the MD5 of the finished file, not of the pixels or the identification, which is
    // why equal content leads to equal names.
    EXPECT_EQ(CZKTLStrTool::CalcFileMd5(cache.dir + first.albedoTexture) + L".jpg", first.albedoTexture);

    // Same identification from the cache, without touching the disk; the same pixels under another one share the file.
    std::filesystem::remove(out / first.albedoTexture);
    SZKTLMat again;
    CZKTLGeoTool::CvtAttrToMat(textured(L"opaque"), again, &open.reader, cache);
    EXPECT_EQ(again.albedoTexture, first.albedoTexture);
    // The file removed above has not come back, so the answer came from the cache entry alone.
    EXPECT_EQ(fileCount(out), 0u);
    SZKTLMat copy;
    CZKTLGeoTool::CvtAttrToMat(textured(L"opaqueCopy"), copy, &open.reader, cache);
    EXPECT_EQ(copy.albedoTexture, first.albedoTexture);
    SZKTLMat copyAgain;
    // Without its entry the texture has to be converted again while its file is already there. The
    // result must be the same name and still a single file.
    cache.files.erase(L"opaqueCopy");
    CZKTLGeoTool::CvtAttrToMat(textured(L"opaqueCopy"), copyAgain, &open.reader, cache);
    EXPECT_EQ(copyAgain.albedoTexture, first.albedoTexture);
    EXPECT_EQ(fileCount(out), 1u);

    SZKTLMat clear;
    CZKTLGeoTool::CvtAttrToMat(textured(L"clear"), clear, &open.reader, cache);
    EXPECT_TRUE(isMd5Name(clear.albedoTexture, L".png"));
    EXPECT_TRUE(clear.comTransparent);
    // A transparent image is stored as PNG, since JPEG has no alpha channel, so a second file
    // appears.
    EXPECT_EQ(fileCount(out), 2u);
    // One entry per identification, not per file: three entries share two files.
    EXPECT_EQ(cache.files.size(), 3u);
}

TEST_F(GeoToolTextureFile, LaterTextureDecidesAlphaAndFailuresAreNotCached)
{
    OpenReader open(file);
    // The transparent texture is the albedo and the opaque one the normal map, so the result shows
    // which of the two decides.
    SZKLGZkgAttr attr = textured(L"clear");
    attr.extFlags = SZKLGZkgAttr::kNormalTexture | SZKLGZkgAttr::kAoMapTexture;
    attr.normalTexture = L"opaque";
    attr.aoMapTexture = L"missing";
    SZKTLMat mat;
    CZKTLGeoTool::CvtAttrToMat(attr, mat, &open.reader, cache);
    EXPECT_FALSE(mat.albedoTexture.empty());
    EXPECT_FALSE(mat.normalTexture.empty());
    // A texture that cannot be found leaves its own name empty and does not stop the others from
    // being converted.
    EXPECT_TRUE(mat.aoMapTexture.empty());
    EXPECT_FALSE(mat.comTransparent);  // the opaque normal texture came last

    bool hasAlpha = true;
    CZKIMTransf transf;
    // Each of these has to give an empty name, whether the entry does not exist or holds no image.
    for (const wchar_t* id : {L"missing", L"empty", L""})
        EXPECT_TRUE(CZKTLGeoTool::GetFileByZkgTextureName(id, &open.reader, hasAlpha, transf, cache).empty());
    // A failure leaves no entry behind, so a later request for the same identification is tried
    // afresh.
    EXPECT_EQ(cache.files.count(L"missing"), 0u);
    EXPECT_EQ(cache.files.count(L"empty"), 0u);
}

TEST_F(GeoToolTextureFile, WithoutReaderStreamsOfTheCacheAreUsed)
{
    // Takes the place of the file: the image is encoded in memory and put into the cache's streams
    // under an identification that the ZKG file does not have.
    ZKSmartTool::CZKTLComImage image;
    ASSERT_TRUE(image.LoadByZkgGeoImage(textureGeo(0).images[0]));
    ZKSmartZkg::SZKLGZkgGeoImageStream stream;
    ASSERT_TRUE(image.GetZkgGeoImageStream(stream));
    stream.text = L"note";
    cache.streams[L"preloaded"] = stream;
    // Starts as false, so the check below shows that the call sets it.
    bool hasAlpha = false;
    CZKIMTransf transf;
    const std::wstring name = CZKTLGeoTool::GetFileByZkgTextureName(L"preloaded", nullptr, hasAlpha, transf, cache);
    EXPECT_TRUE(isMd5Name(name, L".png"));
    EXPECT_TRUE(hasAlpha);
    // The text of the stream is carried over to the entry of the written file.
    EXPECT_EQ(cache.files.at(L"preloaded").text, L"note");
    // This texture is in the ZKG file but not among the streams, and without a reader there is no
    // way to get at it.
    EXPECT_TRUE(CZKTLGeoTool::GetFileByZkgTextureName(L"opaque", nullptr, hasAlpha, transf, cache).empty());
}

// Same materials, and per material the same positions, indices and step-line points.
void expectSameBatches(const MatMap& actual, const MatMap& expected)
{
    // The sizes must match first, because the loop tests only the end of the first map while it
    // advances in both. A failed ASSERT leaves just this helper, and the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (auto a = actual.begin(), e = expected.begin(); a != actual.end(); ++a, ++e) {
        // Two keys count as equal when neither sorts before the other, the same rule the map uses.
        EXPECT_FALSE(a->first < e->first || e->first < a->first);
        EXPECT_EQ(a->first.albedoTexture, e->first.albedoTexture);
        ASSERT_EQ(a->second.trangleMap.size(), e->second.trangleMap.size());
        for (auto as = a->second.trangleMap.begin(), es = e->second.trangleMap.begin();
             as != a->second.trangleMap.end(); ++as, ++es) {
            EXPECT_EQ(as->first, es->first);
            EXPECT_EQ(as->second.positions, es->second.positions);
            EXPECT_EQ(as->second.indices, es->second.indices);
        }
        EXPECT_EQ(a->second.stepLine.points, e->second.stepLine.points);
    }
}

TEST_F(GeoToolTextureFile, ConversionFromTheCacheNeedsEveryTextureCachedAndChangesNothing)
{
    // The opposite of the earlier test: the albedo is opaque and the normal map transparent.
    SZKLGZkgAttr attr = textured(L"opaque");
    attr.extFlags = SZKLGZkgAttr::kNormalTexture;
    attr.normalTexture = L"clear";
    AttrGeoMap geoMap;
    geoMap[attr].trangles = {Triangle(1000)};
    geoMap[attr].lineSegments = {CZKIMLineSegment({0, 0, 0}, {2000, 0, 0})};
    geoMap[attr].includes.push_back(SZKLGZkgGeoInclude());
    // The geometry it names holds an image but no triangles.
    geoMap[attr].includes.back().identification = L"opaqueCopy";
    geoMap[SZKLGZkgAttr()].trangles = {Triangle()};

    MatMap fromCache;
    // Nothing is cached yet, so the call must refuse, and it must neither add an entry nor write a
    // file.
    EXPECT_FALSE(CZKTLGeoTool::CvtAttrMapToMatMapFromCache(SZKLGZkgAttr(), geoMap, fromCache, cache, true));
    EXPECT_TRUE(cache.files.empty());
    EXPECT_EQ(fileCount(out), 0u);

    OpenReader open(file);
    MatMap converted;
    InstanceMap instances;
    SZKTLSaveIncludeCache includes;
    IncludeGeoMap includeGeos;
    // The full conversion reads both textures from the ZKG file and so fills the cache that the
    // next call depends on.
    CZKTLGeoTool::CvtAttrMapToMatMap(SZKLGZkgAttr(), geoMap, converted, instances, &open.reader, cache, includes,
                                     includeGeos, true);
    const auto cachedFiles = cache.files;
    ASSERT_EQ(cachedFiles.size(), 2u);

    // Clears away anything the refused call may have put in, since the converters append to the
    // map.
    fromCache.clear();
    EXPECT_TRUE(CZKTLGeoTool::CvtAttrMapToMatMapFromCache(SZKLGZkgAttr(), geoMap, fromCache, cache, true));
    expectSameBatches(fromCache, converted);
    EXPECT_EQ(cache.files.size(), cachedFiles.size());
    EXPECT_EQ(fileCount(out), 2u);
    // The textured material sorts behind the plain one, so it is the last key. Its UV values are
    // those of the albedo texture; the normal map has an identity transform and must not replace
    // them.
    const SZKTLMat& mat = fromCache.rbegin()->first;
    EXPECT_EQ(mat.uvTrans, CZKIMVector4(0.5, 0.5, 0.25, 0.5));
    EXPECT_TRUE(mat.comTransparent);  // the normal texture came last

    // One texture missing from the cache is enough to refuse.
    cache.files.erase(L"clear");
    EXPECT_FALSE(CZKTLGeoTool::CvtAttrMapToMatMapFromCache(SZKLGZkgAttr(), geoMap, fromCache, cache, true));
    // A refusal does not try to fill the gap.
    EXPECT_EQ(cache.files.count(L"clear"), 0u);
}

// A geometry placed by includes of the identified "door" (one triangle in millimetres).
class GeoToolComponentConversion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SZKLGZkgGeo door;
        door.trangles.push_back(Triangle());
        door.trangles[0].positions = {{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}};
        SZKLGZkgGeo doorway;  // a door inside a red frame
        // The doorway has no triangles of its own, only the door moved by 500 mm along z.
        doorway.includes.push_back(placement(L"door", CZKIMTransf(), CZKIMVector(0, 0, 500)));
        WriteZkg(file, {{L"door", door}, {L"doorway", doorway}}, {});
        textures.dir = dir.wide();
    }

    // Puts the offset on the right of the product, so a point is first rotated or scaled and then
    // moved. The offset is therefore the final position in millimetres and is not scaled itself.
    static SZKLGZkgGeoInclude placement(const std::wstring& id, const CZKIMTransf& linear, const CZKIMVector& offset)
    {
        SZKLGZkgGeoInclude reference;
        reference.identification = id;
        reference.transf = linear * translate_transf(offset);
        return reference;
    }

    // Adds to the fixture's maps and caches and does not clear them, so what a test puts there
    // beforehand is still present afterwards.
    void convert(const AttrGeoMap& geoMap, OpenReader& open)
    {
        CZKTLGeoTool::CvtAttrMapToMatMap(SZKLGZkgAttr(), geoMap, mats, instances, &open.reader, textures, includes,
                                         includeGeos, true);
    }

    TempDir dir{"geotool-component-test"};
    std::filesystem::path file = dir.path() / "model.zkg";
    SZKTLSaveTextureFileCache textures;
    SZKTLSaveIncludeCache includes;
    IncludeGeoMap includeGeos;
    MatMap mats;
    InstanceMap instances;
};

TEST_F(GeoToolComponentConversion, TrianglesAndLinesInMetresUnderTwoSidedMaterials)
{
    OpenReader open(file);
    AttrGeoMap geoMap;
    SZKLGZkgAttr red;
    red.flags = SZKLGZkgAttr::kColor;
    red.color = SZKLGZkgClr(255, 0, 0, 255);
    // Set although the materials expected below are two-sided, which shows that this flag does not
    // get through in this conversion.
    red.extFlags = SZKLGZkgAttr::kNotTwoSided;
    geoMap[red].trangles = {Triangle(1000)};
    geoMap[red].lineSegments = {CZKIMLineSegment({0, 0, 0}, {2000, 0, 0})};
    SZKLGZkgAttr grey = red;
    grey.color = SZKLGZkgClr(9, 9, 9, 255);
    // A default triangle without content, to see what a batch with nothing in it becomes.
    geoMap[grey].trangles = {SZKLGZkgGeoTrangle()};
    mats[SZKTLMat()];  // converters append
    convert(geoMap, open);

    // The default material put in beforehand, red faces, red lines and grey faces. Had the
    // converter cleared the map, there would be three.
    ASSERT_EQ(mats.size(), 4u);
    SZKTLMat redMat;
    redMat.albedoColor = red.color;
    redMat.twoSidedFace = true;
    const auto& batch = mats.at(redMat);
    // The tolerance absorbs rounding from the change of millimetres to metres.
    EXPECT_TRUE(batch.trangleMap.at(0).positions[1].IsEqual(CZKIMPosition(1.001, 0, 0), 1e-12));
    // Lines get a material of their own that differs from the one for faces only in its type. The
    // 2000 mm segment becomes two points 2 m apart.
    redMat.type = 5;
    EXPECT_EQ(mats.at(redMat).stepLine.points, (std::vector<CZKIMPosition>{{0, 0, 0}, {2, 0, 0}}));
    SZKTLMat greyMat = redMat;
    greyMat.type = 0;
    greyMat.albedoColor = grey.color;
    // The empty triangle still creates a key for its material, with an empty batch behind it.
    EXPECT_TRUE(mats.at(greyMat).IsEmpty());
    EXPECT_TRUE(instances.empty());
}

TEST_F(GeoToolComponentConversion, IncludedMeshUsedThreeTimesIsStoredOnce)
{
    OpenReader open(file);
    AttrGeoMap geoMap;
    // One of the three is turned by 90 degrees, so the shared mesh also has to serve a rotated
    // placement.
    const CZKIMTransf quarterTurn = rotate_transf(kPi / 2, CZKIMVector(0, 0, 1));
    geoMap[SZKLGZkgAttr()].includes = {placement(L"door", CZKIMTransf(), CZKIMVector(1000, 0, 0)),
                                       placement(L"door", quarterTurn, CZKIMVector(0, 2000, 0)),
                                       placement(L"door", CZKIMTransf(), CZKIMVector(3000, 0, 0))};
    convert(geoMap, open);

    ASSERT_EQ(includes.meshes.size(), 1u);
    const auto& mesh = includes.meshes.begin()->second;
    const CZKIMPosition corner = mesh.begin()->second.trangleMap.at(0).positions[1];
    // The mesh is in metres but in the door's own coordinates: no placement has been worked into
    // it, not even that of the first include.
    EXPECT_EQ(corner, CZKIMPosition(1, 0, 0));
    ASSERT_EQ(instances.size(), 1u);
    const auto& placements = instances.begin()->second;
    ASSERT_EQ(placements.size(), 3u);
    for (const auto& rel : placements)
        EXPECT_EQ(rel.guid, includes.meshes.begin()->first);
    // Each placement maps the mesh in metres where the include put it in millimetres.
    for (std::size_t i = 0; i < 3; ++i) {
        // For the first include the corner (1000, 0, 0) moves by 1000 to (2000, 0, 0) mm. Its
        // placement must therefore take the mesh corner (1, 0, 0) to (2, 0, 0) m.
        const CZKIMPosition expected = (CZKIMPosition(1000, 0, 0) * geoMap.begin()->second.includes[i].transf);
        const CZKIMPosition placed = corner * placements[i].transf;
        EXPECT_TRUE(placed.IsEqual(CZKIMPosition(expected.GetX() / 1000, expected.GetY() / 1000, expected.GetZ() / 1000),
                                   1e-12));
    }
    // Geometry that comes only from includes adds no batches of its own.
    EXPECT_TRUE(mats.empty());
}

TEST_F(GeoToolComponentConversion, EachScaleIsStoredOnceAndNestedIncludesCompose)
{
    OpenReader open(file);
    AttrGeoMap geoMap;
    // Two placements at the original size, which can share a mesh, and one at double size.
    geoMap[SZKLGZkgAttr()].includes = {placement(L"door", CZKIMTransf(), CZKIMVector()),
                                       placement(L"door", CZKIMTransf(), CZKIMVector(0, 0, 9000)),
                                       placement(L"door", scale_transf(2.0), CZKIMVector())};
    SZKLGZkgAttr red;
    red.flags = SZKLGZkgAttr::kColor;
    red.color = SZKLGZkgClr(255, 0, 0, 255);
    geoMap[red].includes = {placement(L"doorway", CZKIMTransf(), CZKIMVector(5000, 0, 0))};
    convert(geoMap, open);

    // One mesh per scale of the door. The nested door has the original size and adds none, and the
    // doorway, which has no triangles, gets no mesh either.
    EXPECT_EQ(includes.meshes.size(), 2u);
    EXPECT_EQ(includes.byIdentification.at(L"door").size(), 2u);
    std::size_t placementCount = 0;
    for (const auto& entry : instances)
        placementCount += entry.second.size();
    // Three doors placed directly and the one inside the doorway; the doorway itself does not
    // count as a placement.
    EXPECT_EQ(placementCount, 4u);

    // The door inside the doorway takes the red material and both offsets: (5, 0, 0.5) metres.
    SZKTLMat redMat;
    redMat.albedoColor = red.color;
    redMat.twoSidedFace = true;
    // Instances are grouped by material, so the nested door stands alone under red while the other
    // three share the default one.
    ASSERT_EQ(instances.at(redMat).size(), 1u);
    EXPECT_TRUE(instances.at(redMat)[0].transf.translation().IsEqual(CZKIMVector(5, 0, 0.5), 1e-12));
}

}  // namespace
