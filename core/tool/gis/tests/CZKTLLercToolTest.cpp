/*
 * Checks that images and typed rasters survive being written to a LERC file and read back, and
 * that bad input makes the calls return false. The tests pass 0.0 as the last encoding argument
 * and expect identical bytes back. The image decoder is narrower than the raster decoder, so some
 * files are written through the raster encoder just to be refused or expanded to RGBA.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/tool/gis/CZKTLLercTool.h"
#include "testing/TempDir.h"

namespace {

using ZKSmartTool::CZKTLLercTool;
using ZKSmartZkg::SZKLGZkgGeoImage;

TEST(LercTool, RgbaImageRoundTripsExactly)
{
    TempDir dir;
    SZKLGZkgGeoImage image;
    image.width = 2;
    image.height = 2;
    image.pixels = {1, 2, 3, 4, 50, 60, 70, 80, 200, 201, 202, 203, 9, 8, 7, 6};
    ASSERT_TRUE(CZKTLLercTool::EncodeGeoImageToFile(image, dir.wide("image.lerc"), 0.0));
    SZKLGZkgGeoImage decoded;
    ASSERT_TRUE(CZKTLLercTool::DecodeFileToGeoImage(decoded, dir.wide("image.lerc")));
    EXPECT_EQ(decoded.width, 2u);
    EXPECT_EQ(decoded.height, 2u);
    EXPECT_EQ(decoded.pixels, image.pixels);
}

// Fills a raster with a repeatable byte pattern, whatever the element type: 0, 7, 14 and so on up
// to 245, then 1 after wrapping at 251.
CZKTLLercTool::SZKTLLercData raster(int dataType, int bands, int columns, int rows)
{
    CZKTLLercTool::SZKTLLercData data;
    data.columns = columns;
    data.rows = rows;
    data.valuesPerPixel = 1;
    data.bands = bands;
    data.dataType = dataType;
    data.data.resize(std::size_t(bands) * rows * columns * CZKTLLercTool::ElementSize(dataType));
    for (std::size_t i = 0; i < data.data.size(); ++i)
        data.data[i] = static_cast<std::uint8_t>(i * 7 % 251);
    return data;
}

TEST(LercTool, RastersRoundTripWithTheirTypeAndCounts)
{
    TempDir dir;
    for (int type : {0, 1, 2, 3, 4, 5, 7}) {
        // Two bands of 5 x 3 give 30 elements, and the three unequal counts would expose swapped
        // dimensions.
        const CZKTLLercTool::SZKTLLercData data = raster(type, 2, 5, 3);
        ASSERT_TRUE(CZKTLLercTool::EncodeLercDataToFile(data, dir.wide("data.lerc"), 0.0)) << type;
        CZKTLLercTool::SZKTLLercData decoded;
        ASSERT_TRUE(CZKTLLercTool::DecodeFileToLercData(decoded, dir.wide("data.lerc"))) << type;
        EXPECT_EQ(decoded.dataType, type);
        EXPECT_EQ(decoded.bands, 2);
        EXPECT_EQ(decoded.columns, 5);
        EXPECT_EQ(decoded.rows, 3);
        EXPECT_EQ(decoded.valuesPerPixel, 1);
        EXPECT_EQ(decoded.data, data.data) << type;
    }
}

TEST(LercTool, ImageDecoderRefusesOtherTypesAndTooManyBands)
{
    TempDir dir;
    SZKLGZkgGeoImage image;
    ASSERT_TRUE(CZKTLLercTool::EncodeLercDataToFile(raster(2, 1, 4, 4), dir.wide("short.lerc"), 0.0));
    // The file itself is valid; the image decoder rejects its element type.
    EXPECT_FALSE(CZKTLLercTool::DecodeFileToGeoImage(image, dir.wide("short.lerc")));
    ASSERT_TRUE(CZKTLLercTool::EncodeLercDataToFile(raster(1, 5, 4, 4), dir.wide("five.lerc"), 0.0));
    // Type 1 is accepted with three bands below, so here the band count is the reason for refusal.
    EXPECT_FALSE(CZKTLLercTool::DecodeFileToGeoImage(image, dir.wide("five.lerc")));

    // Three bands fill red, green and blue from consecutive bytes; alpha is opaque.
    const CZKTLLercTool::SZKTLLercData rgb = raster(1, 3, 2, 1);
    ASSERT_TRUE(CZKTLLercTool::EncodeLercDataToFile(rgb, dir.wide("rgb.lerc"), 0.0));
    ASSERT_TRUE(CZKTLLercTool::DecodeFileToGeoImage(image, dir.wide("rgb.lerc")));
    const std::vector<std::uint8_t>& d = rgb.data;
    // With the byte pattern this is 0, 7, 14, 255 for the first pixel and 21, 28, 35, 255 for the
    // second.
    EXPECT_EQ(image.pixels, (std::vector<std::uint8_t>{d[0], d[1], d[2], 255, d[3], d[4], d[5], 255}));
}

TEST(LercTool, FailuresAreReported)
{
    TempDir dir;
    CZKTLLercTool::SZKTLLercData data;
    EXPECT_FALSE(CZKTLLercTool::DecodeFileToLercData(data, dir.wide("missing.lerc")));
    SZKLGZkgGeoImage image;
    EXPECT_FALSE(CZKTLLercTool::DecodeFileToGeoImage(image, dir.wide("missing.lerc")));

    dir.write("garbage.lerc", "not a lerc blob");
    EXPECT_FALSE(CZKTLLercTool::DecodeFileToLercData(data, dir.wide("garbage.lerc")));
    // Neither failed decode may leave partial bytes behind.
    EXPECT_TRUE(data.data.empty());

    CZKTLLercTool::SZKTLLercData bad = raster(1, 1, 4, 4);
    bad.dataType = 9;
    EXPECT_FALSE(CZKTLLercTool::EncodeLercDataToFile(bad, dir.wide("bad.lerc"), 0.0));
    // The raster is rebuilt so that the bad type does not hide the next case, where 15 bytes stand
    // for 16 elements.
    bad = raster(1, 1, 4, 4);
    bad.data.pop_back();
    EXPECT_FALSE(CZKTLLercTool::EncodeLercDataToFile(bad, dir.wide("short.lerc"), 0.0));
    // The raster is valid here, so only the absent folder can make the call fail.
    EXPECT_FALSE(CZKTLLercTool::EncodeLercDataToFile(raster(1, 1, 4, 4), dir.wide("no/such/dir/x.lerc"), 0.0));
}

}  // namespace
