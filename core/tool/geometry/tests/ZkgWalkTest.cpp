/*
 * Writes a small model file and checks the sequence of callbacks that IterZkg makes while walking
 * it. The file holds floors, components, geometries and sub-geometries, and RecordingWalk turns
 * each callback into one line of text, so a whole walk can be compared with an expected list. The
 * walker's return values and the stop flag steer the walk, and the tests set them through
 * skipFloor, stopAt and split. Colour and metalness appear in the lines to show how the attributes
 * of the levels are laid over each other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/geometry/ZkgFileWrite.h"
#include "platform/format/CZKFTFileOutStream.h"
#include "platform/geomodel/CZKIMStringAlgorithm.h"
#include "testing/TempDir.h"

namespace {

using namespace ZKSmartZkg;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

SZKLGZkgGeoTrangle triangle()
{
    SZKLGZkgGeoTrangle set;
    set.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    set.indices = {0, 1, 2};
    return set;
}

SZKLGZkgAttr colour(std::uint8_t red)
{
    SZKLGZkgAttr attr;
    // The flag marks colour as the one field supplied here. Laid over a component, it changes red
    // and leaves the metalness of 0.5 in place, as the expected lines show.
    attr.flags = SZKLGZkgAttr::kColor;
    attr.color = SZKLGZkgClr(red, 0, 0, 255);
    return attr;
}

// Component with one geometry: own triangles and two coloured sub-geometries.
SZKLGZkgComp component(const std::wstring& floor, const std::wstring& name)
{
    SZKLGZkgComp comp;
    comp.floorName = floor;
    comp.name = name;
    comp.attr = colour(1);
    // Metalness comes from the override and colour from the component's own attribute, so a line
    // with red=1 and metal=0.5 proves that both were combined.
    comp.overrideAttr.extFlags = SZKLGZkgAttr::kMetalness;
    comp.overrideAttr.metalness = 0.5;
    SZKLGZkgCompGeo entry;
    entry.geo.trangles.push_back(triangle());
    SZKLGZkgGeo sub;
    sub.trangles.push_back(triangle());
    // Both sub-geometries have the same triangles; only the red values 2 and 3 tell them apart in
    // the log.
    entry.geo.subGeos.push_back({colour(2), sub});
    entry.geo.subGeos.push_back({colour(3), sub});
    comp.geos.push_back(entry);
    return comp;
}

class ZkgWalkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SZKLGZkgBlockHeadInfo head;
        head.name = L"test";
        // Two components on F1 and one on F2, in that order. A fatal failure here keeps the test
        // body from running.
        ASSERT_TRUE(ZKSmartTool::WriteZkgFile(path.string(), head, {},
                                              {component(L"F1", L"a"), component(L"F1", L"b"), component(L"F2", L"c")}));
    }
    TempDir folder{"zkg-walk-test"};
    // Members are initialised in the order they are declared: the folder must exist before this
    // reference to its path, and the reference before the file path built from it.
    const std::filesystem::path& dir = folder.path();
    // A name outside ASCII makes the tests cover the conversion from the wide path as well.
    std::filesystem::path path = dir / "模型.zkg";

    // The wide form of a path; std::filesystem converts through the locale, which is "C" here.
    static std::wstring wide(const std::filesystem::path& file)
    {
        return ZKIM::ALGORITHM::CZKIMStringAlgorithm::AnsiToUnicode(file.string());
    }
};

// Records every callback as a line of text.
class RecordingWalk : public IZKTLZkgWalk
{
public:
    void OnBegin(const SZKLGZkgBlockHeadInfo& head, CZKLGBlockReader* reader, std::uint32_t total) override
    {
        log.push_back(L"begin " + head.name + L" " + std::to_wstring(total) + (reader ? L" reader" : L""));
    }
    bool OnFloor(const std::wstring& name) override
    {
        log.push_back(L"floor " + name);
        // False leaves out the floor: neither its components nor its end are reported.
        return name != skipFloor;
    }
    bool OnComp(const SZKLGZkgComp& comp, std::uint32_t index, bool& stop) override
    {
        log.push_back(L"comp " + comp.name + L" " + std::to_wstring(index));
        // Written for each component. With stopAt empty it stays false, since the components here
        // have names.
        stop = comp.name == stopAt;
        return true;
    }
    bool OnGeo(const SZKLGZkgComp&, const SZKLGZkgCompGeo& entry) override
    {
        // Tells whether the triangles were already read when this callback came. The expected
        // lines say they were not: geometry can be turned down before it is loaded.
        log.push_back(L"geo" + std::wstring(entry.geo.trangles.empty() ? L" unloaded" : L""));
        return true;
    }
    // True asks for one OnDealGeo per sub-geometry besides the one for the geometry itself.
    bool IsSplitSubGeo() override { return split; }
    void OnDealGeo(const SZKLGZkgCompGeo&, const SZKLGZkgAttr& attr, const SZKLGZkgGeo& geo,
                   CZKLGBlockReader*) override
    {
        // to_wstring gives 0.500000 for a half; the first three characters keep the expected lines
        // short.
        log.push_back(L"deal red=" + std::to_wstring(attr.color.r) + L" metal=" +
                      std::to_wstring(attr.metalness).substr(0, 3) + L" subs=" + std::to_wstring(geo.subGeos.size()));
    }
    void OnGeoEnd(const SZKLGZkgComp&, const SZKLGZkgCompGeo&) override { log.push_back(L"geo end"); }
    void OnCompEnd(const SZKLGZkgComp& comp) override { log.push_back(L"comp end " + comp.name); }
    void OnFloorEnd(const std::wstring& name) override { log.push_back(L"floor end " + name); }
    void OnEnd() override { log.push_back(L"end"); }

    bool split = true;
    std::wstring skipFloor;
    std::wstring stopAt;
    std::vector<std::wstring> log;
};

TEST_F(ZkgWalkTest, ReportsEveryStepInOrderWithOverlaidAttributes)
{
    RecordingWalk walk;
    CZKTLGeoTool::IterZkg(wide(path), &walk);
    // The geometry comes first with the component's red 1, then its sub-geometries with their own
    // red; metal=0.5 reaches all three.
    const std::vector<std::wstring> componentSteps = {
        L"geo unloaded", L"deal red=1 metal=0.5 subs=2", L"deal red=2 metal=0.5 subs=0",
        L"deal red=3 metal=0.5 subs=0", L"geo end"};
    // The 3 is the number of components in the file, and the reader is already available at the
    // beginning.
    std::vector<std::wstring> expected = {L"begin test 3 reader", L"floor F1", L"comp a 0"};
    expected.insert(expected.end(), componentSteps.begin(), componentSteps.end());
    expected.push_back(L"comp end a");
    expected.push_back(L"comp b 1");
    expected.insert(expected.end(), componentSteps.begin(), componentSteps.end());
    // The index runs on across floors, so c gets 2 although it is the first on F2.
    expected.insert(expected.end(), {L"comp end b", L"floor end F1", L"floor F2", L"comp c 2"});
    expected.insert(expected.end(), componentSteps.begin(), componentSteps.end());
    expected.insert(expected.end(), {L"comp end c", L"floor end F2", L"end"});
    EXPECT_EQ(walk.log, expected);
}

TEST_F(ZkgWalkTest, WithoutSplittingHandsOverTheWholeGeometryOnce)
{
    RecordingWalk walk;
    walk.split = false;
    CZKTLGeoTool::IterZkg(wide(path), &walk);
    EXPECT_EQ(std::count(walk.log.begin(), walk.log.end(), L"deal red=1 metal=0.5 subs=2"), 3);
    // The total is 3 as well, so no separate line came for the sub-geometries with red 2 and 3.
    EXPECT_EQ(std::count_if(walk.log.begin(), walk.log.end(), [](const std::wstring& l) { return l.rfind(L"deal", 0) == 0; }), 3);
}

TEST_F(ZkgWalkTest, SkippedFloorAndStopFlagEndTheirParts)
{
    RecordingWalk skipping;
    skipping.skipFloor = L"F1";
    CZKTLGeoTool::IterZkg(wide(path), &skipping);
    EXPECT_EQ(skipping.log[1], L"floor F1");
    // F2 follows directly: a skipped floor gets no end line.
    EXPECT_EQ(skipping.log[2], L"floor F2");
    EXPECT_EQ(skipping.log[3], L"comp c 0") << "the running index counts only walked floors";

    RecordingWalk stopping;
    stopping.stopAt = L"b";
    CZKTLGeoTool::IterZkg(wide(path), &stopping);
    // After the stop at b neither its geometry nor its end is reported, and F2 is never entered,
    // but the open floor and the walk itself are still closed.
    const std::vector<std::wstring> tail(stopping.log.end() - 4, stopping.log.end());
    EXPECT_EQ(tail, (std::vector<std::wstring>{L"comp end a", L"comp b 1", L"floor end F1", L"end"}));
}

TEST_F(ZkgWalkTest, UnreadableFilesGiveNoCallback)
{
    const std::filesystem::path broken = dir / "broken.zkg";
    {
        // The inner scope destroys the stream, and so closes the file, before the walk opens it.
        ZKSmartFormat::CZKFTFileOutStream out;
        ASSERT_TRUE(out.Open(broken.string()));
        out.Write("not a model file at all, just some text of moderate length......", 64);
    }
    RecordingWalk walk;
    CZKTLGeoTool::IterZkg(wide(broken), &walk);
    // The same recorder serves both files, so its empty log covers a file that can't be parsed and
    // one that doesn't exist.
    CZKTLGeoTool::IterZkg(wide(dir / "absent.zkg"), &walk);
    EXPECT_TRUE(walk.log.empty());
}

}  // namespace
