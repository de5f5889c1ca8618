/*
 * Exercises cutting windows out of rasters, pasting them onto a canvas and saving the result as
 * RGBA records or JPEG. writeRaster produces GeoTIFFs whose first two bands hold each pixel's own
 * column and row, so a byte found in a cut or canvas tells which source pixel it came from.
 * Windows are fractions of the image measured from the bottom edge, while pixel rows count from
 * the top, and most expected values rest on that flip. The failure cases also check what is left
 * in the cut or record afterwards.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gdal_priv.h>
#include <gtest/gtest.h>

#include "core/tool/gis/CZKTLGdalImage.h"
#include "core/tool/gis/CZKTLGdalImageCut.h"
#include "core/tool/gis/CZKTLGdalImageSplice.h"
#include "core/tool/gis/CZKTLGdalTool.h"
#include "testing/TempDir.h"

namespace {

using ZKSmartTool::CZKTLGdalImage;
using ZKSmartTool::CZKTLGdalImageCut;
using ZKSmartTool::CZKTLGdalImageSplice;
using ZKSmartZkg::SZKLGZkgGeoImage;

// Band 1 holds the column, band 2 the row, band b > 2 the value 10 * b.
std::uint8_t sample(int band, int column, int row)
{
    // Columns and rows stay below 100 in these tests, so the cast to a byte loses nothing.
    return static_cast<std::uint8_t>(band == 1 ? column : band == 2 ? row : 10 * band);
}

// Writes the sample() pattern to a GeoTIFF and returns its wide path, the form that Open and
// CutImage are given here.
std::wstring writeRaster(const TempDir& dir, const std::string& name, int width, int height, int bands)
{
    ZKSmartTool::CZKTLGdalTool::GetInstance()->InitGDAL();
    const std::string path = (dir.path() / name).string();
    GDALDriver* tiff = GetGDALDriverManager()->GetDriverByName("GTiff");
    GDALDataset* raster = tiff->Create(path.c_str(), width, height, bands, GDT_Byte, nullptr);
    std::vector<std::uint8_t> bytes(std::size_t(width) * height * bands);
    for (int b = 0; b < bands; ++b)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bytes[(std::size_t(b) * height + y) * width + x] = sample(b + 1, x, y);
    // The zero spacings mean tightly packed data, one whole band after another, which matches how
    // the loop filled the buffer.
    EXPECT_EQ(raster->RasterIO(GF_Write, 0, 0, width, height, bytes.data(), width, height, GDT_Byte, bands, nullptr,
                               0, 0, 0, nullptr),
              CE_None);
    // Closing flushes the pixels to disk; the callers reopen the file by path straight away.
    GDALClose(raster);
    return dir.wide(name);
}

std::uint8_t cutByte(const CZKTLGdalImageCut& cut, int band, int x, int y)
{
    // Cut data is stored band after band with the top row first; bands count from 1 as in GDAL,
    // hence band - 1.
    return cut.GetData()[(std::size_t(band - 1) * cut.GetHeight() + y) * cut.GetWidth() + x];
}

const std::uint8_t* rgbaAt(const SZKLGZkgGeoImage& image, int x, int y)
{
    // Records interleave four bytes per pixel, unlike the band-after-band layout of a cut.
    return &image.pixels[(std::size_t(y) * image.width + x) * 4];
}

TEST(GdalImage, ReportsTheRasterOrZerosWhenItDoesNotOpen)
{
    TempDir dir;
    CZKTLGdalImage image;
    // The same object is opened again below, so a failed open must not prevent a later one.
    EXPECT_FALSE(image.Open(dir.wide("missing.tif")));
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetChannels(), 0);

    ASSERT_TRUE(image.Open(writeRaster(dir, "a.tif", 100, 80, 3)));
    EXPECT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetWidth(), 100);
    EXPECT_EQ(image.GetHeight(), 80);
    EXPECT_EQ(image.GetChannels(), 3);
}

TEST(GdalImageCut, CutsTheWindowMeasuredFromTheBottomEdge)
{
    TempDir dir;
    CZKTLGdalImage image;
    ASSERT_TRUE(image.Open(writeRaster(dir, "a.tif", 100, 80, 3)));

    struct Case
    {
        // The first four are CutImage's fractions, x before y; column and row give the source
        // pixel expected at the cut's top-left. In the last case the top edge is at 0.5, so row =
        // 80 * (1 - 0.5) = 40 and the height is 80 * 0.25 = 20.
        double x0, x1, y0, y1;
        int width, height, column, row;
    } cases[] = {
        {0.0, 0.5, 0.0, 0.5, 50, 40, 0, 40},   // bottom-left quarter
        {0.0, 1.0, 0.0, 1.0, 100, 80, 0, 0},   // whole image
        {0.5, 1.0, 0.5, 1.0, 50, 40, 50, 0},   // top-right quarter
        {0.25, 0.5, 0.25, 0.5, 25, 20, 25, 40},
    };
    for (const Case& c : cases) {
        CZKTLGdalImageCut cut;
        ASSERT_TRUE(cut.CutImage(image, c.x0, c.x1, c.y0, c.y1));
        EXPECT_EQ(cut.GetWidth(), c.width);
        EXPECT_EQ(cut.GetHeight(), c.height);
        EXPECT_EQ(cut.GetChannels(), 3);
        ASSERT_EQ(cut.GetData().size(), std::size_t(3) * c.width * c.height);
        for (int band = 1; band <= 3; ++band) {
            // Checking opposite corners in each band pins down both the window's offset and its
            // extent.
            EXPECT_EQ(cutByte(cut, band, 0, 0), sample(band, c.column, c.row));
            EXPECT_EQ(cutByte(cut, band, c.width - 1, c.height - 1),
                      sample(band, c.column + c.width - 1, c.row + c.height - 1));
        }
    }
}

TEST(GdalImageCut, FailsWithoutARasterOrOutsideIt)
{
    TempDir dir;
    const std::wstring path = writeRaster(dir, "a.tif", 100, 80, 1);
    CZKTLGdalImageCut cut;
    EXPECT_FALSE(cut.CutImage(dir.wide("missing.tif"), 0, 1, 0, 1));
    CZKTLGdalImage closed;
    EXPECT_FALSE(cut.CutImage(closed, 0, 1, 0, 1));

    // A successful cut first fills the object, so the checks after the next failure show that the
    // old pixels are dropped rather than kept.
    ASSERT_TRUE(cut.CutImage(path, 0, 1, 0, 1));
    EXPECT_FALSE(cut.CutImage(path, 0.5, 1.5, 0, 1));
    EXPECT_TRUE(cut.GetData().empty());
    EXPECT_EQ(cut.GetWidth(), 0);
    // A window of zero width is refused as well.
    EXPECT_FALSE(cut.CutImage(path, 0.5, 0.5, 0, 1));
    SZKLGZkgGeoImage record;
    EXPECT_FALSE(cut.SaveToZkgGeoImg(record));
}

TEST(GdalImageCut, SavesOneToFourBandsAsRgbaAndRefusesFive)
{
    TempDir dir;
    struct Case
    {
        int bands;
        // One band is repeated as grey, two leave blue at 0, and alpha is 255 unless a fourth band
        // supplies it.
        std::uint8_t r, g, b, a;  // at column 3, row 2 (band 3 is 30, band 4 is 40)
    } cases[] = {{1, 3, 3, 3, 255}, {2, 3, 2, 0, 255}, {3, 3, 2, 30, 255}, {4, 3, 2, 30, 40}};
    for (const Case& c : cases) {
        CZKTLGdalImageCut cut;
        ASSERT_TRUE(cut.CutImage(writeRaster(dir, "b" + std::to_string(c.bands) + ".tif", 8, 4, c.bands), 0, 1, 0, 1));
        SZKLGZkgGeoImage record;
        ASSERT_TRUE(cut.SaveToZkgGeoImg(record)) << c.bands;
        EXPECT_EQ(record.width, 8u);
        EXPECT_EQ(record.height, 4u);
        ASSERT_EQ(record.pixels.size(), 8u * 4u * 4u);
        const std::uint8_t* p = rgbaAt(record, 3, 2);
        // Compared as ints so that a failure prints numbers instead of characters.
        EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{c.r, c.g, c.b, c.a})) << c.bands;
    }

    CZKTLGdalImageCut five;
    ASSERT_TRUE(five.CutImage(writeRaster(dir, "b5.tif", 8, 4, 5), 0, 1, 0, 1));
    SZKLGZkgGeoImage record;
    // A marker value: the refused save must leave it in place.
    record.width = 1;
    EXPECT_FALSE(five.SaveToZkgGeoImg(record));
    EXPECT_EQ(record.width, 1u);
    EXPECT_TRUE(record.pixels.empty());
}

TEST(GdalImageSplice, PastesCutsMeasuredFromTheBottomEdge)
{
    TempDir dir;
    CZKTLGdalImageCut cut;
    ASSERT_TRUE(cut.CutImage(writeRaster(dir, "a.tif", 100, 80, 3), 0, 0.5, 0, 0.5));  // columns 0-49, rows 40-79

    CZKTLGdalImageSplice canvas(100, 80, 3);
    // The arguments are left, bottom, width and height, not the two ends per axis that CutImage
    // takes. Bottom 0.5 with height 0.5 covers the upper half, canvas rows 0 to 39.
    ASSERT_TRUE(canvas.SpliceImage(cut, 0.5, 0.5, 0.5, 0.5));
    SZKLGZkgGeoImage record;
    ASSERT_TRUE(canvas.SaveToZkgGeoImg(record));
    ASSERT_EQ(record.pixels.size(), 100u * 80u * 4u);
    // The cut lands in the top-right quarter; the rest stays zero.
    const std::uint8_t* first = rgbaAt(record, 50, 0);
    // Canvas pixel (50, 0) is the cut's first pixel, taken from source column 0, row 40; the last
    // one below comes from column 49, row 79.
    EXPECT_EQ(std::vector<int>(first, first + 4), (std::vector<int>{0, 40, 30, 255}));
    const std::uint8_t* last = rgbaAt(record, 99, 39);
    EXPECT_EQ(std::vector<int>(last, last + 4), (std::vector<int>{49, 79, 30, 255}));
    const std::uint8_t* untouched = rgbaAt(record, 49, 40);
    EXPECT_EQ(std::vector<int>(untouched, untouched + 4), (std::vector<int>{0, 0, 0, 255}));
}

TEST(GdalImageSplice, ResamplesTheCutToTheWindow)
{
    TempDir dir;
    CZKTLGdalImageCut cut;
    ASSERT_TRUE(cut.CutImage(writeRaster(dir, "a.tif", 20, 10, 1), 0, 1, 0, 1));

    CZKTLGdalImageSplice canvas(40, 20, 1);
    ASSERT_TRUE(canvas.SpliceImage(cut, 0, 0, 1, 1));
    SZKLGZkgGeoImage record;
    ASSERT_TRUE(canvas.SaveToZkgGeoImg(record));
    EXPECT_EQ(rgbaAt(record, 0, 0)[0], 0);
    EXPECT_EQ(rgbaAt(record, 39, 19)[0], 19);
    // The canvas is twice as wide as the cut, so column 21 falls at 21 * 20 / 40 = 10.5 and reads
    // source column 10.
    EXPECT_EQ(rgbaAt(record, 21, 5)[0], 10);
}

TEST(GdalImageSplice, RefusesCutsItCannotPaste)
{
    TempDir dir;
    CZKTLGdalImageCut grey;
    ASSERT_TRUE(grey.CutImage(writeRaster(dir, "a.tif", 10, 10, 1), 0, 1, 0, 1));
    CZKTLGdalImageSplice canvas(10, 10, 3);
    // One band cannot fill three channels, whereas the four-band cut below is accepted on the same
    // canvas.
    EXPECT_FALSE(canvas.SpliceImage(grey, 0, 0, 1, 1));
    EXPECT_FALSE(canvas.SpliceImage(CZKTLGdalImageCut(), 0, 0, 1, 1));

    CZKTLGdalImageCut colour;
    ASSERT_TRUE(colour.CutImage(writeRaster(dir, "b.tif", 10, 10, 4), 0, 1, 0, 1));
    EXPECT_TRUE(canvas.SpliceImage(colour, 0, 0, 1, 1));
    EXPECT_FALSE(canvas.SpliceImage(colour, 0.5, 0, 1, 1));  // window leaves the canvas
}

TEST(GdalImageSplice, RefusesFiveChannelsWithoutTouchingTheRecord)
{
    // The canvas itself can be built with five channels; it is the conversion to RGBA that fails.
    CZKTLGdalImageSplice canvas(4, 4, 5);
    SZKLGZkgGeoImage record;
    record.width = 7;
    EXPECT_FALSE(canvas.SaveToZkgGeoImg(record));
    EXPECT_EQ(record.width, 7u);
    EXPECT_TRUE(record.pixels.empty());
}

TEST(GdalImageSplice, SavesTheCanvasAsJpeg)
{
    TempDir dir;
    CZKTLGdalImageCut cut;
    ASSERT_TRUE(cut.CutImage(writeRaster(dir, "a.tif", 100, 80, 3), 0, 1, 0, 1));
    CZKTLGdalImageSplice canvas(100, 80, 3);
    ASSERT_TRUE(canvas.SpliceImage(cut, 0, 0, 1, 1));
    ASSERT_TRUE(canvas.SaveToJpg(dir.wide("out.jpg")));

    CZKTLGdalImage jpeg;
    ASSERT_TRUE(jpeg.Open(dir.wide("out.jpg")));
    // Only the size and driver are compared, since JPEG compression is lossy and the pixel values
    // may change.
    EXPECT_EQ(jpeg.GetWidth(), 100);
    EXPECT_EQ(jpeg.GetHeight(), 80);
    GDALDataset* written = GDALDataset::Open((dir.path() / "out.jpg").string().c_str(), GDAL_OF_RASTER);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(std::string(written->GetDriverName()), "JPEG");
    GDALClose(written);
    // Saving into a folder that does not exist reports failure through the return value.
    EXPECT_FALSE(canvas.SaveToJpg(dir.wide("no/such/folder/out.jpg")));
}

}  // namespace
