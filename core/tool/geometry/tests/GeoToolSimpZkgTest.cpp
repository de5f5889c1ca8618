/*
 * Writes zkg files into temporary directories, converts them and reads the results back to check
 * what survived. Source components are built by compOf from coloured triangles, stored with
 * WriteZkg, passed through CvtZkgToSimpZkgFile and then walked by IterZkg, which hands the header
 * and geometries to a CollectWalk for the assertions. A second route starts from a material map in
 * memory instead of a file. The last test covers a write that fails at the device.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/geometry/ZkgFileWrite.h"
#include "core/tool/geometry/tests/GeoToolTestSupport.h"

namespace {

using geotooltest::TempDir;
using geotooltest::Triangle;
using ZKSmartZkg::SZKLGZkgAttr;
using ZKSmartZkg::SZKLGZkgComp;
using ZKSmartZkg::SZKLGZkgGeo;

// Collects the header and every geometry handed over by the walk.
class CollectWalk : public IZKTLZkgWalk
{
public:
    // The texture is looked up here, while the walk offers its reader, and just the outcome is
    // kept, so that tests can ask about it once the walk is over.
    void OnBegin(const ZKSmartZkg::SZKLGZkgBlockHeadInfo& head, ZKSmartZkg::CZKLGBlockReader* reader,
                 std::uint32_t) override
    {
        // The parameter hides the member of the same name, so this-> is needed to reach the
        // member.
        this->head = head;
        SZKLGZkgGeo texture;
        hasTexture = reader->GetGeoByIdentification(L"tex", texture);
    }
    void OnDealGeo(const ZKSmartZkg::SZKLGZkgCompGeo&, const SZKLGZkgAttr& attr, const SZKLGZkgGeo& geo,
                   ZKSmartZkg::CZKLGBlockReader*) override
    {
        // The pair stores copies, so the collected geometries do not depend on the walk's
        // references after it returns.
        geos.emplace_back(attr, geo);
    }

    // When true, each sub-geometry arrives as a geometry of its own with its attribute; when
    // false, the whole geometry arrives once with its subGeos inside. It has to be set before the
    // walk starts.
    bool IsSplitSubGeo() override { return split; }

    bool split = true;
    ZKSmartZkg::SZKLGZkgBlockHeadInfo head;
    bool hasTexture = false;
    std::vector<std::pair<SZKLGZkgAttr, SZKLGZkgGeo>> geos;
};

SZKLGZkgAttr colourAttr(std::uint8_t red)
{
    SZKLGZkgAttr attr;
    // The flag marks the colour as present; setting the colour alone would leave it unflagged.
    attr.flags = SZKLGZkgAttr::kColor;
    attr.color = ZKSmartZkg::SZKLGZkgClr(red, 0, 0, 255);
    return attr;
}

// A component with one geometry of sub-geometries, each a triangle in millimetres.
SZKLGZkgComp compOf(const std::vector<std::pair<SZKLGZkgAttr, double>>& parts)
{
    SZKLGZkgComp comp;
    comp.floorName = L"F1";
    ZKSmartZkg::SZKLGZkgCompGeo compGeo;
    for (const auto& [attr, offset] : parts)
    {
        ZKSmartZkg::SZKLGZkgSubGeo sub;
        sub.attr = attr;
        auto set = Triangle(offset);
        set.Transform(ZKIM::GeometryPrimitiveResource::scale_transf(1000.0));
        sub.geo.trangles.push_back(set);
        compGeo.geo.subGeos.push_back(sub);
    }
    comp.geos.push_back(compGeo);
    return comp;
}

CollectWalk walk(const std::filesystem::path& file, bool split = true)
{
    CollectWalk collected;
    collected.split = split;
    CZKTLGeoTool::IterZkg(file.wstring(), &collected);
    return collected;
}

std::string fileBytes(const std::filesystem::path& file)
{
    // Binary mode keeps the bytes unchanged for comparison. A file that cannot be opened gives an
    // empty string, which the caller has to rule out before comparing.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SimpZkgFileTest, WritesOneSubGeometryPerAttributeMarkedOutlinemod)
{
    TempDir dir("geotool-simpzkg-test");
    // Same red as the plain attribute but with an added property. The output must still put both
    // under one material, so the five input parts end up as three sub-geometries: red 200, 50 and
    // 10.
    SZKLGZkgAttr sameKey = colourAttr(200);
    sameKey.flags |= SZKLGZkgAttr::kProperties;
    sameKey.properties[L"k"] = L"v";
    SZKLGZkgAttr textured = colourAttr(10);
    textured.flags |= SZKLGZkgAttr::kTexture;
    textured.texture = L"tex";
    SZKLGZkgGeo textureGeo;
    textureGeo.images.push_back(ZKSmartZkg::SZKLGZkgGeoImage());
    textureGeo.images.back().width = 1;
    textureGeo.images.back().height = 1;
    textureGeo.images.back().pixels = {1, 2, 3, 255};

    const auto source = dir.path() / "source.zkg";
    geotooltest::WriteZkg(source, {{L"tex", textureGeo}},
                          {compOf({{colourAttr(200), 0}, {colourAttr(50), 10}}),
                           compOf({{colourAttr(200), 20}, {sameKey, 30}, {textured, 40}})});
    const auto output = dir.path() / "simple.zkg";
    CZKTLGeoTool::CvtZkgToSimpZkgFile(source.wstring(), 1.0, output.wstring());

    const CollectWalk result = walk(output);
    EXPECT_EQ(result.head.name, L"outlinemod");
    EXPECT_TRUE(result.hasTexture) << "texture geometries are carried";
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "simple_textures"));
    ASSERT_EQ(result.geos.size(), 3u);
    std::map<int, std::vector<double>> xsByRed;
    for (const auto& [attr, geo] : result.geos)
    {
        ASSERT_EQ(geo.trangles.size(), 1u) << "one triangle set per layout";
        for (const auto& p : geo.trangles[0].positions)
            xsByRed[attr.color.r].push_back(p.GetX());
    }
    // Millimetres in, metres in the material map, millimetres again in the file.
    auto near = [](const std::vector<double>& xs, double x) {
        return std::any_of(xs.begin(), xs.end(), [x](double v) { return std::abs(v - x) < 1e-6; });
    };
    EXPECT_TRUE(near(xsByRed[200], 0.0));
    EXPECT_TRUE(near(xsByRed[200], 21000.0));
    EXPECT_TRUE(near(xsByRed[200], 31000.0)) << "an attribute of the same material shares the sub-geometry";
    EXPECT_TRUE(near(xsByRed[50], 11000.0));
    EXPECT_TRUE(near(xsByRed[10], 41000.0));
    // Looking up a missing key would insert it, but its empty list would already have failed
    // above. With three keys looked up, a size of 3 means that no other red came out.
    EXPECT_EQ(xsByRed.size(), 3u);
}

TEST(SimpZkgFileTest, KeepsAnExistingOutputAndSkipsUnreadableSources)
{
    TempDir dir("geotool-simpzkg-keep-test");
    const auto source = dir.path() / "source.zkg";
    geotooltest::WriteZkg(source, {}, {compOf({{colourAttr(1), 0}})});
    const auto output = dir.path() / "out.zkg";
    CZKTLGeoTool::CvtZkgToSimpZkgFile(source.wstring(), 0.5, output.wstring());
    const std::string first = fileBytes(output);
    ASSERT_FALSE(first.empty());
    CZKTLGeoTool::CvtZkgToSimpZkgFile(source.wstring(), 0.5, output.wstring());
    EXPECT_EQ(fileBytes(output), first);

    const auto missing = dir.path() / "none.zkg";
    CZKTLGeoTool::CvtZkgToSimpZkgFile((dir.path() / "absent.zkg").wstring(), 0.5, missing.wstring());
    EXPECT_FALSE(std::filesystem::exists(missing));

    // A readable source without components differs from an absent one: it still produces a file,
    // with a header and no geometry.
    const auto empty = dir.path() / "empty.zkg";
    geotooltest::WriteZkg(empty, {}, {});
    const auto emptyOut = dir.path() / "empty-out.zkg";
    CZKTLGeoTool::CvtZkgToSimpZkgFile(empty.wstring(), 0.5, emptyOut.wstring());
    EXPECT_EQ(walk(emptyOut).head.name, L"outlinemod");
    EXPECT_TRUE(walk(emptyOut).geos.empty());
}

TEST(TestMatMapFileTest, WritesOneSubGeometryPerMaterialMarkedTest)
{
    TempDir dir("geotool-testmatmap-test");
    ZKSmartPyramid::MatMap map;
    ZKSmartPyramid::SZKTLMat red;
    red.albedoColor = ZKSmartZkg::SZKLGZkgClr(255, 0, 0, 255);
    ZKSmartPyramid::SZKTLMat green;
    green.albedoColor = ZKSmartZkg::SZKLGZkgClr(0, 255, 0, 255);
    // Positions in a material map are in metres, so x = 1.0 and x = 2.0 come back from the file as
    // 1000 and 2000.
    map[red].AddGeoTrangle(Triangle(1.0));
    map[green].AddGeoTrangle(Triangle(2.0));
    const auto path = dir.path() / "test.zkg";
    CZKTLGeoTool::CvtTestMatMapToZkgFile(map, path.wstring());

    // The colour is carried but not flagged, so it is read from the whole geometry.
    const CollectWalk result = walk(path, false);
    EXPECT_EQ(result.head.name, L"test");
    EXPECT_EQ(result.head.index, -1);
    ASSERT_EQ(result.geos.size(), 1u);
    const auto& subGeos = result.geos[0].second.subGeos;
    ASSERT_EQ(subGeos.size(), 2u);
    for (const auto& sub : subGeos)
    {
        EXPECT_EQ(sub.attr.extFlags, 0u);
        ASSERT_EQ(sub.geo.trangles.size(), 1u);
        // The order of the two sub-geometries is not assumed; the red channel tells which material
        // this is. Red 255 belongs to the triangle at 1.0, and green, with red 0, to the one at
        // 2.0.
        const double expected = sub.attr.albedoColor.r == 255 ? 1000.0 : 2000.0;
        EXPECT_NEAR(sub.geo.trangles[0].positions[0].GetX(), expected, 1e-9);
    }
    EXPECT_NE(subGeos[0].attr.albedoColor.r, subGeos[1].attr.albedoColor.r);
}

}  // namespace

namespace {

TEST(ZkgFileWriteTest, AWriteTheDeviceRefusesFailsWithItsReasonAndRemovesNoDevice)
{
    // On Linux /dev/full can be opened, but writing to it fails as if the disk were full. The
    // failure therefore shows up only when data is written or flushed, so checking the open alone
    // would miss it. Any clean-up of a partial file must also leave the device node in place.
    const ZKSmartTool::Status written =
        ZKSmartTool::WriteOneCompZkg("/dev/full", ZKSmartZkg::SZKLGZkgBlockHeadInfo(), {}, SZKLGZkgGeo());
    EXPECT_FALSE(written);
    EXPECT_EQ(written.reason(), "cannot write /dev/full");
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

}  // namespace
