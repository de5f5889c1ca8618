/*
 * Checks both outputs of CZKTLTextDeal: line segments from SHX fonts and triangles from an outline
 * font. The line test writes its own small fonts. The triangle tests load an installed font and
 * compare the triangles, pixel by pixel, with what FreeType renders for the same glyph and size,
 * using ReferenceFace for the pixels and covered for the point test. Triangle positions are in
 * 1/64 pixel, so the pixel coordinates are multiplied by 64 before comparing.
 */
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>

#include "core/tool/geometry/text/CZKTLTextDeal.h"
#include "core/tool/geometry/text/tests/ShxFixtures.h"

namespace {

using namespace shxtest;
using ZKSmartTool::CZKTLTextDeal;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

// The tests that assert on InitFreeType fail on a machine without this font file.
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr double kSize = 32 * 64;  // 32 pt in 1/64 point

TEST(TextDealLinesTest, ConvertsTextThroughBothShxFonts)
{
    TempDir dir;
    const std::string normal = WriteShx(dir, "n.shx", shapesFile({fontInfo(8, 2), {'A', {0x14}}}));
    const std::string big = WriteShx(dir, "b.shx", bigFontFile(0x81, 0xFE, {{0, {8, 0, 0, 0}}, {0xB0A1, {0x40}}}));
    CZKTLTextDeal deal;
    EXPECT_TRUE(deal.InitShx(std::wstring(normal.begin(), normal.end()), std::wstring(big.begin(), big.end())));

    // Both signs must give the same lines, so only the size of the height counts. 16 over 8 units
    // above is a scale of 2: the vector of 4 becomes 8 and the one of 1 becomes 2.
    for (double height : {16.0, -16.0})
    {
        std::vector<ZKIM::GeometryPrimitiveResource::CZKIMLineSegment> segments(1);
        deal.CvtTextToLines(L"\u554AA", height, segments);
        ASSERT_EQ(segments.size(), 3u) << "appends after what is there";
        EXPECT_EQ(segments[1].GetBeginPoint(), ZKIM::GeometryPrimitiveResource::CZKIMPosition(0, 0, 0));
        EXPECT_EQ(segments[1].GetEndPoint(), ZKIM::GeometryPrimitiveResource::CZKIMPosition(8, 0, 0));
        EXPECT_EQ(segments[2].GetEndPoint(), ZKIM::GeometryPrimitiveResource::CZKIMPosition(8, 2, 0));
    }

    // Missing font files do not make InitShx fail. The fonts of the earlier call are replaced all
    // the same, so nothing is drawn.
    EXPECT_TRUE(deal.InitShx(L"/no/such/font.shx", L""));
    std::vector<ZKIM::GeometryPrimitiveResource::CZKIMLineSegment> none;
    deal.CvtTextToLines(L"A", 8, none);
    EXPECT_TRUE(none.empty());
}

// Twice the signed area of the triangle a, b, (x, y): positive when the point lies left of the way
// from a to b. For a = (0, 0), b = (2, 0) and the point (1, 1) it is 2.
double cross(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& a,
             const ZKIM::GeometryPrimitiveResource::CZKIMPosition& b, double x, double y)
{
    return (b.GetX() - a.GetX()) * (y - a.GetY()) - (b.GetY() - a.GetY()) * (x - a.GetX());
}

bool covered(const SZKLGZkgGeoTrangle& set, double x, double y)
{
    for (std::size_t i = 0; i + 2 < set.indices.size(); i += 3)
    {
        const auto& a = set.positions[set.indices[i]];
        const auto& b = set.positions[set.indices[i + 1]];
        const auto& c = set.positions[set.indices[i + 2]];
        const double d1 = cross(a, b, x, y), d2 = cross(b, c, x, y), d3 = cross(c, a, x, y);
        // Accepts both orientations, and a point on an edge counts as inside, so no gap shows
        // between neighbouring triangles.
        if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0))
            return true;
    }
    return false;
}

// Renders glyphs with FreeType itself, to compare the triangles with its coverage.
class ReferenceFace
{
public:
    ReferenceFace()
    {
        FT_Init_FreeType(&library_);
        FT_New_Face(library_, kFont, 0, &face_);
        // 2048 is 32 pt, which at 96 dpi gives 42.67 pixels per em. Size and resolution must match
        // what CZKTLTextDeal uses, or the outlines will not line up.
        FT_Set_Char_Size(face_, static_cast<FT_F26Dot6>(kSize), static_cast<FT_F26Dot6>(kSize), 96, 96);
    }
    ~ReferenceFace()
    {
        // The face goes first: closing the library also frees the faces it still owns, and face_
        // would then dangle.
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }

    // Pixels fully inside the glyph must be covered, pixels fully outside must not.
    void ExpectCovers(const SZKLGZkgGeoTrangle& set, wchar_t c, double penX, int& inside) const
    {
        ASSERT_EQ(FT_Load_Char(face_, c, FT_LOAD_RENDER), 0);
        const FT_Bitmap& bitmap = face_->glyph->bitmap;
        const int left = face_->glyph->bitmap_left;
        const int top = face_->glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row)
        {
            for (unsigned column = 0; column < bitmap.width; ++column)
            {
                // Rows are pitch bytes apart, which can be more than the width.
                const unsigned char value = bitmap.buffer[row * bitmap.pitch + column];
                // Samples the pixel centre: with left = 1 and column 0, x is 1.5 * 64 = 96 beyond
                // the pen.
                const double x = penX + (left + column + 0.5) * 64.0;
                // Bitmap rows run downwards while y runs upwards. Without the cast the subtraction
                // would be unsigned and wrap for rows below the baseline.
                const double y = (top - static_cast<double>(row) - 0.5) * 64.0;
                // Values between 0 and 255 belong to pixels the outline crosses; they prove
                // nothing either way and are skipped.
                if (value == 255)
                {
                    ++inside;
                    EXPECT_TRUE(covered(set, x, y)) << "pixel " << column << "," << row;
                }
                if (value == 0)
                {
                    EXPECT_FALSE(covered(set, x, y)) << "pixel " << column << "," << row;
                }
            }
        }
    }

    double Advance(wchar_t c) const
    {
        // Loads into the same glyph slot that ExpectCovers uses. The tests pass the result as an
        // argument, so it is read before the next glyph is loaded.
        FT_Load_Char(face_, c, FT_LOAD_DEFAULT);
        return static_cast<double>(face_->glyph->metrics.horiAdvance);
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

TEST(TextDealTrianglesTest, TrianglesCoverTheGlyphAreas)
{
    CZKTLTextDeal deal;
    ASSERT_TRUE(deal.InitFreeType(std::wstring(kFont, kFont + std::strlen(kFont))));
    SZKLGZkgGeoTrangle set;
    deal.CvtTextToTriangles(L"AB", kSize, kSize, set);
    ASSERT_FALSE(set.IsEmpty());
    ASSERT_EQ(set.indices.size() % 3, 0u);
    for (const auto& p : set.positions)
        EXPECT_EQ(p.GetZ(), 0.0);

    ReferenceFace reference;
    int inside = 0;
    reference.ExpectCovers(set, L'A', 0.0, inside);
    reference.ExpectCovers(set, L'B', reference.Advance(L'A'), inside);
    // Guards against an empty comparison: without fully covered pixels the loops above would pass
    // with little checked.
    EXPECT_GT(inside, 200);
}

TEST(TextDealTrianglesTest, SpaceAdvancesAndCacheGivesTheSameTriangles)
{
    CZKTLTextDeal deal;
    ASSERT_TRUE(deal.InitFreeType(std::wstring(kFont, kFont + std::strlen(kFont))));
    SZKLGZkgGeoTrangle first, second, spaced;
    deal.CvtTextToTriangles(L"AB", kSize, kSize, first);
    // The second call on the same object must repeat the first exactly, wherever its glyphs come
    // from.
    deal.CvtTextToTriangles(L"AB", kSize, kSize, second);
    EXPECT_EQ(first.positions, second.positions);
    EXPECT_EQ(first.indices, second.indices);

    deal.CvtTextToTriangles(L"A B", kSize, kSize, spaced);
    // The space adds no positions of its own; it only moves 'B' further along.
    ASSERT_EQ(spaced.positions.size(), first.positions.size());
    ReferenceFace reference;
    int inside = 0;
    reference.ExpectCovers(spaced, L'A', 0.0, inside);
    reference.ExpectCovers(spaced, L'B', reference.Advance(L'A') + reference.Advance(L' '), inside);
}

TEST(TextDealTrianglesTest, SizesAreInSixtyFourthsOfAPoint)
{
    CZKTLTextDeal deal;
    ASSERT_TRUE(deal.InitFreeType(std::wstring(kFont, kFont + std::strlen(kFont))));
    SZKLGZkgGeoTrangle set;
    deal.CvtTextToTriangles(L"H", 640, 640, set);
    ASSERT_FALSE(set.IsEmpty());
    // The highest vertex above the baseline, in 1/64 pixel, so the check below divides it by 64.
    double top = 0;
    for (const auto& p : set.positions)
        top = std::max(top, p.GetY());
    // 10 pt at 96 dpi is 13.3 pixels; DejaVu's capital height is 0.73 em.
    EXPECT_NEAR(top / 64.0, 13.33 * 0.73, 1.0);
}

TEST(TextDealTrianglesTest, WithoutFaceNothingChanges)
{
    CZKTLTextDeal deal;
    SZKLGZkgGeoTrangle set;
    // A position placed beforehand shows that neither a missing face nor a failed load clears or
    // extends the set.
    set.positions.emplace_back(1, 2, 3);
    deal.CvtTextToTriangles(L"A", kSize, kSize, set);
    EXPECT_EQ(set.positions.size(), 1u);

    EXPECT_FALSE(deal.InitFreeType(L"/no/such/font.ttf"));
    deal.CvtTextToTriangles(L"A", kSize, kSize, set);
    EXPECT_EQ(set.positions.size(), 1u);
    EXPECT_TRUE(set.indices.empty());
}

}  // namespace
