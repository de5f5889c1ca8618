/*
 * Checks SHX fonts from file to strokes: a font file built byte by byte is loaded, a text or shape
 * is drawn into a callback, and the strokes and pen movement are compared with known values.
 * Single opcodes go through DrawOne, which wraps the byte code in a minimal font of scale 1. The
 * other tests build their own files to cover header kinds, unicode and big fonts, runaway
 * subshapes, cut files and the shared file cache.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/tool/geometry/text/CShxFontPair.h"
#include "core/tool/geometry/text/ShxFileCache.h"
#include "core/tool/geometry/text/tests/ShxFixtures.h"

namespace {

using namespace shxtest;
using ZKSmartTool::CShxFont;
using ZKSmartTool::CShxFontPair;

constexpr double kTolerance = 1e-5;

// The size checks come before the indexing they protect. A failed ASSERT leaves this helper only;
// the calling test carries on.
void expectStrokes(const std::vector<Polyline>& actual, const std::vector<Polyline>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        ASSERT_EQ(actual[i].size(), expected[i].size()) << "stroke " << i;
        for (std::size_t j = 0; j < expected[i].size(); ++j)
        {
            EXPECT_NEAR(actual[i][j].x, expected[i][j].x, kTolerance) << "stroke " << i << " point " << j;
            EXPECT_NEAR(actual[i][j].y, expected[i][j].y, kTolerance) << "stroke " << i << " point " << j;
        }
    }
}

struct ShapeCase
{
    const char* name;
    Bytes byteCode;
    std::vector<Polyline> strokes;  // from the text origin (0, 0), one shape unit = 1
};

// Shapes reached as subshapes by the cases.
const std::vector<Shape> kHelperShapes = {
    {'B', {0x20}},
    {'R', {0x10, 7, 'R'}},
};

// A byte of 0x10 or more is a vector: the high four bits hold its length, the low four one of 16
// directions. In {0x20, 0x14, 0x11} the pen goes 2 right, 1 up, then by (1, 0.5), ending at (3,
// 1.5). Smaller bytes are commands: 1 and 2 lower and lift the pen, 5 and 6 push and pop its
// position, 7 calls a subshape, 8 and 9 displace by signed bytes (0xFF is -1), 10 to 13 draw arcs,
// and 14 skips the next command. A curved arc gets a stroke of its own, which leaves the origin
// alone in the first.
std::vector<ShapeCase> shapeCases()
{
    // Cosine and sine of 22.5 degrees, the end of the fractional arc: end offset 128 of 256 covers
    // half an octant of 45 degrees. It is drawn in two steps of 11.25 degrees about the centre
    // (-1, 0), hence the -1 on the x values.
    const double c225 = std::cos(M_PI / 8), s225 = std::sin(M_PI / 8);
    return {
        {"vectors", {0x20, 0x14, 0x11}, {{{0, 0}, {2, 0}, {2, 1}, {3, 1.5}}}},
        {"pen up then down", {2, 0x10, 1, 0x14}, {{{0, 0}}, {{1, 0}, {1, 1}}}},
        {"push and pop", {5, 0x20, 6, 0x14}, {{{0, 0}, {2, 0}}, {{0, 0}, {0, 1}}}},
        {"pop of empty stack", {6, 0x10}, {{{0, 0}, {1, 0}}}},
        {"size operand skipped", {3, 2, 0x10}, {{{0, 0}, {1, 0}}}},
        {"displacement", {8, 3, 0xFF, 8, 0, 0}, {{{0, 0}, {3, -1}}}},
        {"displacements", {9, 1, 0, 0, 1, 0, 0, 0x10}, {{{0, 0}, {1, 0}, {1, 1}, {2, 1}}}},
        {"octant arc ccw", {10, 1, 0x02}, {{{0, 0}}, {}}},
        {"octant arc cw", {10, 1, 0x82}, {{{0, 0}}, {}}},
        {"fractional arc", {11, 0, 128, 0, 1, 0x01},
         {{{0, 0}}, {{0, 0}, {std::cos(M_PI / 16) - 1, std::sin(M_PI / 16)}, {c225 - 1, s225}}}},
        {"straight bulge", {12, 2, 0, 0}, {{{0, 0}, {2, 0}}}},
        {"zero bulge displacement reads no bulge byte", {12, 0, 0, 0x10}, {{{0, 0}, {1, 0}}}},
        {"skipped vector", {14, 0x20, 0x14}, {{{0, 0}, {0, 1}}}},
        {"subshape", {7, 'B', 0x14}, {{{0, 0}, {2, 0}, {2, 1}}}},
        {"truncated operand", {0x10, 8, 1}, {{{0, 0}, {1, 0}}}},
    };
}

// Expected arc points around `centre` from `a0` over `sweep` in `segments` steps.
Polyline arcPoints(Point centre, double radius, double a0, double sweep, int segments)
{
    Polyline points;
    // Both ends are included, so 6 segments give 7 points; over a quarter circle they lie 15
    // degrees apart.
    for (int i = 0; i <= segments; ++i)
    {
        const double a = a0 + sweep * i / segments;
        points.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    return points;
}

class ShxFontTest : public ::testing::Test
{
protected:
    std::string WriteShapes(const std::vector<Shape>& shapes, const std::string& name = "font.shx")
    {
        return WriteShx(dir_, name, shapesFile(shapes));
    }

    // Draws one character with a font whose scale is 1.
    std::vector<Polyline> DrawOne(const Bytes& byteCode, double* advance = nullptr)
    {
        // Shape 0 says 8 units above the baseline, which the height of 8 below turns into a scale
        // of 1. The helper shapes are added so that opcode 7 has something to call.
        std::vector<Shape> shapes = {fontInfo(8, 2), {'A', byteCode}};
        shapes.insert(shapes.end(), kHelperShapes.begin(), kHelperShapes.end());
        // Local to the call, so no font from an earlier case still has font.shx loaded when the
        // next case rewrites it.
        CShxFontPair pair;
        pair.normal.Load(WriteShapes(shapes));
        pair.normal.SetHeight(8);
        StrokeRecorder recorder;
        const double moved = pair.DrawText(recorder, "A", 0, 0);
        if (advance)
            *advance = moved;
        return recorder.strokes;
    }

    TempDir dir_;
};

TEST_F(ShxFontTest, DrawsEveryOpcodeFamilyToKnownStrokes)
{
    // Taken by value because the arc cases are completed below.
    for (ShapeCase c : shapeCases())
    {
        SCOPED_TRACE(c.name);
        // The table leaves the arc stroke empty. Operand 0x02 starts at octant 0 and spans 2
        // octants, a quarter circle in 6 segments; the high bit in 0x82 turns the same arc
        // clockwise.
        if (std::string(c.name) == "octant arc ccw")
            c.strokes[1] = arcPoints({-1, 0}, 1, 0, M_PI / 2, 6);
        if (std::string(c.name) == "octant arc cw")
            c.strokes[1] = arcPoints({-1, 0}, 1, 0, -M_PI / 2, 6);
        expectStrokes(DrawOne(c.byteCode), c.strokes);
    }
}

TEST_F(ShxFontTest, FullOctantCircleHas24SegmentsAndReturnsToStart)
{
    // Starts away from the expected 0, so an advance that was not written would fail the check.
    double advance = 1;
    // A span of 0 octants stands for the whole circle: 8 octants of 3 segments each make the 24.
    const auto strokes = DrawOne({10, 1, 0x00}, &advance);
    ASSERT_EQ(strokes.size(), 2u);
    expectStrokes({strokes[1]}, {arcPoints({-1, 0}, 1, 0, 2 * M_PI, 24)});
    EXPECT_NEAR(advance, 0.0, kTolerance);
}

TEST_F(ShxFontTest, BulgeArcsFollowTheirSign)
{
    // +127 is a half circle counter-clockwise from (0, 0) to (2, 0), through (1, -1).
    const auto strokes = DrawOne({13, 2, 0, 127, 0, 2, 0, 0, 0});
    ASSERT_EQ(strokes.size(), 2u);
    // After the arc about (1, 0), the second pair (0, 2) has bulge 0 and so adds a single straight
    // point at (2, 2) to the same stroke. The closing pair 0, 0 ends the list.
    Polyline expected = arcPoints({1, 0}, 1, M_PI, M_PI, 12);
    expected.push_back({2, 2});
    expectStrokes({strokes[1]}, {expected});

    const auto down = DrawOne({12, -2 & 0xFF, 0, 0x81});  // -127 from (0, 0) to (-2, 0)
    ASSERT_EQ(down.size(), 2u);
    // The byte 0x81 is -127 as a signed value. The sweep runs clockwise from angle 0, so the half
    // circle passes through (-1, -1).
    expectStrokes({down[1]}, {arcPoints({-1, 0}, 1, 0, -M_PI, 12)});
}

// Helper 'R' moves 1 right and then calls itself, so the advance equals the number of runs. The
// bounds show that it recursed and that it stopped, without fixing the exact limit.
TEST_F(ShxFontTest, SelfReferencingSubshapeStopsAtDepthLimit)
{
    double advance = 0;
    const auto strokes = DrawOne({7, 'R'}, &advance);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_GT(advance, 1.0);
    EXPECT_LT(advance, 100.0);
}

// Counts the points drawn.
class PointCounter : public ZKSmartTool::IGlyphCallback
{
public:
    void BeginStroke() override {}
    void AddStrokePoint(double, double) override { ++points; }
    void EndStroke() override {}

    std::size_t points = 0;
};

// A depth limit alone is not enough when a shape calls itself more than once: 3^17 is about 129
// million runs. This test needs a limit on the total work as well.
TEST_F(ShxFontTest, BranchingSubshapesStopAtABoundedAmountOfWork)
{
    // 'A' calls itself three times: 3^17 runs within the depth limit.
    const Bytes branching = shapesFile({fontInfo(8, 2), {'A', {7, 'A', 7, 'A', 7, 'A', 0}}});
    // 28 header bytes, 2 for the count, two table entries of 4, then shapes of 6 and 9 bytes: 53
    // in all, enough to ask for all that work.
    ASSERT_EQ(branching.size(), 53u);
    CShxFontPair pair;
    pair.normal.Load(WriteShx(dir_, "branching.shx", branching));
    PointCounter counter;
    pair.DrawText(counter, "AAAA", 0, 0);
    EXPECT_EQ(counter.points, 1u);  // the text origin

    // The same with a vector in each run: drawing stops early but keeps what it drew.
    CShxFontPair drawing;
    drawing.normal.Load(WriteShx(dir_, "drawing.shx", shapesFile({fontInfo(8, 2), {'A', {7, 'A', 7, 'A', 7, 'A', 0x10}}})));
    drawing.normal.SetHeight(8);
    PointCounter drawn;
    // The vector comes after the three calls, so the innermost runs draw first. An advance above
    // 16 shows that more was kept than one vector for each level of a single chain.
    EXPECT_GT(drawing.DrawText(drawn, "A", 0, 0), 16.0);
    EXPECT_GT(drawn.points, 16u);
    EXPECT_LT(drawn.points, 10000u);
}

TEST_F(ShxFontTest, AdvanceIsFinalPenAndUnknownCodesDrawNothing)
{
    CShxFontPair pair;
    pair.normal.Load(WriteShapes({fontInfo(8, 2), {'A', {0x20}}}));
    // The font has 8 units above, so a height of 16 doubles everything and 'A' moves 4 instead of
    // 2.
    pair.normal.SetHeight(16);  // scale 2
    StrokeRecorder recorder;
    // The missing 'z' moves nothing, and both 'A's continue one stroke from x = 1 to 5 to 9. The
    // result is the distance from the start, 8, not the final x.
    EXPECT_NEAR(pair.DrawText(recorder, "AzA", 1, 1), 8.0, kTolerance);
    expectStrokes(recorder.strokes, {{{1, 1}, {5, 1}, {9, 1}}});
}

TEST_F(ShxFontTest, ReadsHeaderKindsAndHeights)
{
    struct Case
    {
        const char* name;
        Bytes file;
        std::int32_t kind;
        std::int32_t above;
        std::int32_t below;
    };
    // The expected heights show how the bytes are read. 130 is above 128, so 128 comes off and 2
    // remains; the digits of 100 are then taken as hexadecimal, 0x100 = 256, and 21 becomes 0x21 =
    // 33. A file without shape 0 gets 4 above and 0 below.
    const std::vector<Case> cases = {
        {"shape font", shapesFile({fontInfo(8, 2), {'A', {0x10}}}), CShxFont::kShapeFont, 8, 2},
        {"height above 128", shapesFile({fontInfo(130, 16)}), CShxFont::kShapeFont, 2, 22},
        {"decimal digits read as hexadecimal", shapesFile({fontInfo(100, 21)}), CShxFont::kShapeFont, 256, 33},
        {"above 0 takes below", shapesFile({fontInfo(0, 9)}), CShxFont::kShapeFont, 9, 9},
        {"upper-case kind word", shapesFile({fontInfo(8, 2)}, "SHAPES"), CShxFont::kShapeFont, 8, 2},
        {"shapes without font information", shapesFile({{'A', {0x10}}}), CShxFont::kShapeFile, 4, 0},
        {"unicode font", unicodeFile(21, 3, {{'A', {0x10}}}), CShxFont::kUnicodeFont, 33, 3},
        {"big font", bigFontFile(0x81, 0xFE, {{0, {8, 0, 0, 0}}}), CShxFont::kBigFont, 8, 0},
        {"big font above in the next byte", bigFontFile(0x81, 0xFE, {{0, {0, 7, 0, 0}}}), CShxFont::kBigFont, 7, 0},
        {"other kind word", shapesFile({fontInfo(8, 2)}, "others"), CShxFont::kNone, 0, 0},
        {"truncated header", Bytes{'A', 'u'}, CShxFont::kNone, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new font for each case, so no kind or height carries over from the one before.
        CShxFont font;
        font.Load(WriteShx(dir_, "header.shx", c.file));
        EXPECT_EQ(font.GetKind(), c.kind);
        EXPECT_EQ(font.GetAbove(), c.above);
        EXPECT_EQ(font.GetBelow(), c.below);
    }
    CShxFont missing;
    missing.Load(dir_.file("missing.shx"));
    EXPECT_EQ(missing.GetKind(), CShxFont::kNone);
}

TEST_F(ShxFontTest, UnicodeFontFindsRecordsAndTwoByteSubshapes)
{
    CShxFontPair pair;
    // In a unicode font opcode 7 takes a two-byte code, low byte first: 00 4E calls shape 0x4E00.
    // That shape goes 2 right, then 0x14 goes 1 up.
    pair.normal.Load(WriteShx(dir_, "uni.shx", unicodeFile(8, 2, {{0x4E00, {0x20}}, {'U', {7, 0x00, 0x4E, 0x14}}})));
    pair.normal.SetHeight(8);
    StrokeRecorder recorder;
    pair.DrawText(recorder, "U", 0, 0);
    expectStrokes(recorder.strokes, {{{0, 0}, {2, 0}, {2, 1}}});
}

TEST_F(ShxFontTest, BigFontDrawsLeadBytePairsAndPassesThePen)
{
    CShxFontPair pair;
    pair.normal.Load(WriteShapes({fontInfo(8, 2), {'A', {0x14}}}));
    pair.big.Load(WriteShx(dir_, "big.shx", bigFontFile(0x81, 0xFE, {{0, {8, 0, 0, 0}}, {0xB0A1, {0x40}}})));
    pair.normal.SetHeight(8);
    pair.big.SetHeight(8);
    // Both ends of the range belong to it, while 0x80, just below, stands for a single-byte
    // character.
    EXPECT_TRUE(pair.big.IsLeadByte(0x81));
    EXPECT_TRUE(pair.big.IsLeadByte(0xFE));
    EXPECT_FALSE(pair.big.IsLeadByte(0x80));

    StrokeRecorder recorder;
    // The literal is split because \xA1A would be read as one longer hexadecimal escape. The pair
    // draws 4 right with the big font, and 'A' goes on from (4, 0) with the normal one.
    EXPECT_NEAR(pair.DrawText(recorder, "\xB0\xA1" "A", 0, 0), 4.0, kTolerance);
    expectStrokes(recorder.strokes, {{{0, 0}, {4, 0}, {4, 1}}});

    // U+554A is 0xB0A1 in GBK.
    StrokeRecorder wide;
    pair.DrawWideText(wide, L"\u554AA", 0, 0);
    expectStrokes(wide.strokes, recorder.strokes);
}

TEST_F(ShxFontTest, ShapesOutsideTheFileDrawNothing)
{
    Bytes file = shapesFile({fontInfo(8, 2), {'A', {0x10, 0x10}}});
    // The table still gives 'A' 4 bytes while the file holds 3 of them. The shape is dropped whole
    // instead of being drawn up to the cut.
    file.resize(file.size() - 1);  // the last shape now ends past the file
    CShxFontPair pair;
    pair.normal.Load(WriteShx(dir_, "cut.shx", file));
    StrokeRecorder recorder;
    EXPECT_EQ(pair.DrawText(recorder, "A", 0, 0), 0.0);
    expectStrokes(recorder.strokes, {{{0, 0}}});

    Bytes big = bigFontFile(0x81, 0xFE, {{0, {8, 0, 0, 0}}, {0xB0A1, {0x40}}});
    // 35 bytes come before the table, 8 are the first entry, and 4 are the second entry's code and
    // size. The true offset 57 becomes 240 in a file of 60 bytes.
    big[35 + 8 + 4] = 0xF0;  // offset of the second shape far past the end
    CShxFont font;
    font.Load(WriteShx(dir_, "bigcut.shx", big));
    StrokeRecorder bigRecorder;
    font.DrawShape(bigRecorder, 0xB0A1);
    EXPECT_TRUE(bigRecorder.strokes.empty());
}

TEST_F(ShxFontTest, FontsOfOneFileShareOneMapping)
{
    const std::string path = WriteShapes({fontInfo(8, 2), {'A', {0x10}}});
    // On the heap so that it can be destroyed while the second font lives on.
    auto first = std::make_unique<CShxFont>();
    CShxFont second;
    first->Load(path);
    second.Load(path);
    // Open takes a reference of its own, which with the two fonts makes 3; each Open here must be
    // matched by a Release.
    const ZKSmartTool::ShxMappedFile* entry = ZKSmartTool::ShxFileCache::Open(path);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->refCount, 3);
    ZKSmartTool::ShxFileCache::Release(path);

    first.reset();
    std::filesystem::remove(path);  // the mapping stays valid without the file
    StrokeRecorder recorder;
    second.DrawShape(recorder, 'A');
    // DrawShape alone completes no stroke, so the pen position is what proves that the shape was
    // read from the mapping.
    expectStrokes(recorder.strokes, {});
    EXPECT_NEAR(second.GetPenX(), 1.0, kTolerance);
    // The same entry comes back although the file is gone, so the cache answers from the path
    // alone.
    EXPECT_EQ(ZKSmartTool::ShxFileCache::Open(path), entry);
    ZKSmartTool::ShxFileCache::Release(path);
}

}  // namespace
