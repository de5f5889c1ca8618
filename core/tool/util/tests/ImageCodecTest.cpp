/*
 * Checks image encoding, decoding and loading, and the CZKTLComImage class that resizes, saves and
 * converts images. Most tests build a small picture with gradient, send it through one operation
 * and compare size, format or pixels. A pixel is a 32-bit word with red in the low byte and alpha
 * in the high byte. PNG results are compared exactly, JPEG results only by size and channels
 * because that format loses detail.
 */
#include "core/tool/util/ImageCodec.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <cstdlib>

#include "core/tool/util/CZKTLComImage.h"
#include "core/tool/util/tests/DdsFixture.h"
#include "platform/zkg/SZKLGZkgGeo.h"
#include "testing/TempDir.h"

namespace {

using ZKSmartTool::CZKTLComImage;
using ZKSmartTool::SZKTLRgbaImage;

// Red grows with x and green with y, so swapped axes or shifted rows change the pixels. Pixels are
// stored row by row at y * width + x. alpha must stay within 0 to 255, as it is shifted into the
// top byte.
SZKTLRgbaImage gradient(int width, int height, std::uint32_t alpha = 0xFF)
{
    SZKTLRgbaImage image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixels.push_back(std::uint32_t(x * 255 / width) | std::uint32_t(y * 255 / height) << 8 |
                                   0x40u << 16 | alpha << 24);
    return image;
}

struct Encoded
{
    std::wstring format;
    std::vector<unsigned char> bytes;
};

// Uses EXPECT_TRUE because the ASSERT macros need a function returning void. The encoder hands
// over its buffer, which is copied and then released with std::free.
Encoded encode(const SZKTLRgbaImage& image)
{
    Encoded result;
    unsigned char* bytes = nullptr;
    int length = 0;
    EXPECT_TRUE(ZKSmartTool::EncodeImageToMemory(image, result.format, bytes, length));
    result.bytes.assign(bytes, bytes + length);
    std::free(bytes);
    return result;
}

// Only a dot after the last slash or backslash counts, so "dir.old/file" has no extension. The
// last dot wins, and the result keeps its dot and its case.
TEST(ImageCodecExtension, LooksAtTheFileNameOnly)
{
    EXPECT_EQ(ZKSmartTool::GetImageExtName("a/b.png"), ".png");
    EXPECT_EQ(ZKSmartTool::GetImageExtName("dir.old/file"), "");
    EXPECT_EQ(ZKSmartTool::GetImageExtName("dir.old\\file"), "");
    EXPECT_EQ(ZKSmartTool::GetImageExtName("file"), "");
    EXPECT_EQ(ZKSmartTool::GetImageExtName("x.tar.JPG"), ".JPG");
}

TEST(ImageCodecEncode, TransparencyChoosesPngAndOpaqueJpeg)
{
    SZKTLRgbaImage image = gradient(13, 7);
    const Encoded jpeg = encode(image);
    EXPECT_EQ(jpeg.format, L"jpg");
    int width = 0, height = 0, channels = 0;
    EXPECT_EQ(ZKSmartTool::DecodeImage8(jpeg.bytes.data(), int(jpeg.bytes.size()), &width, &height, &channels).size(),
              13u * 7u * 3u);
    EXPECT_EQ(width, 13);
    EXPECT_EQ(height, 7);
    EXPECT_EQ(channels, 3);

    // Pixel 20 is x = 7, y = 1 in a picture 13 wide. Alpha 0xFE is one step below opaque, and this
    // single pixel is enough to switch the format from JPEG to PNG.
    image.pixels[20] = (image.pixels[20] & 0x00FFFFFFu) | 0xFE000000u;
    const Encoded png = encode(image);
    EXPECT_EQ(png.format, L"png");
    const auto samples = ZKSmartTool::DecodeImage8(png.bytes.data(), int(png.bytes.size()), &width, &height, &channels);
    ASSERT_EQ(samples.size(), 13u * 7u * 4u);
    EXPECT_EQ(channels, 4);
    EXPECT_EQ(samples[20 * 4 + 3], 0xFE);
    EXPECT_EQ(samples[20 * 4 + 0], image.pixels[20] & 0xFF);

    const auto floats = ZKSmartTool::DecodeImageFloat(png.bytes.data(), int(png.bytes.size()), &width, &height, &channels);
    EXPECT_EQ(floats.size(), 13u * 7u * 4u);

    std::wstring format;
    unsigned char* bytes = nullptr;
    int length = 0;
    EXPECT_FALSE(ZKSmartTool::EncodeImageToMemory(SZKTLRgbaImage(), format, bytes, length));
    // Ten bytes cover the 8-byte PNG signature and little more; a cut file gives no samples at all
    // instead of a partial picture.
    EXPECT_TRUE(ZKSmartTool::DecodeImage8(png.bytes.data(), 10, &width, &height, &channels).empty());
}

TEST(ImageCodecLoad, GreyFilesGainOpaqueAlpha)
{
    TempDir dir;
    const unsigned char grey[6] = {0, 50, 100, 150, 200, 250};
    const std::string path = (dir.path() / "grey.png").string();
    ASSERT_NE(stbi_write_png(path.c_str(), 3, 2, 1, grey, 3), 0);
    const SZKTLRgbaImage image = ZKSmartTool::LoadImageRgba(path);
    ASSERT_EQ(image.width, 3);
    ASSERT_EQ(image.height, 2);
    // Index 4 is the second pixel of the second row, grey 200 = 0xC8, copied to red, green and
    // blue with alpha 0xFF added.
    EXPECT_EQ(image.pixels[4], 0xFFC8C8C8u);
    EXPECT_EQ(ZKSmartTool::LoadImageRgba((dir.path() / "missing.png").string()).width, 0);
}

TEST(ImageCodecLoad, DdsFilesAreDecoded)
{
    TempDir dir;
    // FreeImage comes with the first DDS file, not with a file no reader takes.
    dir.write("not.dds", "no image");
    EXPECT_EQ(ZKSmartTool::LoadImageRgba((dir.path() / "not.dds").string()).width, 0);
    // RTLD_NOLOAD returns a handle only if the library is already in the process, so null proves
    // it was not loaded. This check must come before the first valid DDS file, here and in other
    // tests run earlier in the same process.
    EXPECT_EQ(dlopen("libfreeimage.so.3", RTLD_LAZY | RTLD_NOLOAD), nullptr);

    dir.write("a.dds", DdsFile());
    const SZKTLRgbaImage image = ZKSmartTool::LoadImageRgba((dir.path() / "a.dds").string());
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 2);
    // Bytes R, G, B, A in memory: the top-left pixel first.
    EXPECT_EQ(image.pixels[0], 0xFF302010u);
    // The fixture's word 0x80405060 holds alpha, red, green, blue from the top; red and blue
    // change places and alpha stays.
    EXPECT_EQ(image.pixels[1], 0x80605040u);
    EXPECT_EQ(image.pixels[3], 0xFFC0B0A0u);

    // 140 bytes are the 128-byte header and three of the four pixels, and the file is refused as a
    // whole.
    dir.write("short.dds", DdsFile(140));
    EXPECT_EQ(ZKSmartTool::LoadImageRgba((dir.path() / "short.dds").string()).width, 0);
}

// Each side is rounded on its own, so 5 x 12 becomes 4 x 16 and the aspect ratio may change. 3
// lies midway between 2 and 4 and goes up, as do 6 and 12; 100 is nearer to 128 than to 64.
TEST(CZKTLComImageSize, PowerOfTwoRoundsToTheNearestTiesUp)
{
    const struct
    {
        int width, height, expectedWidth, expectedHeight;
    } cases[] = {{3, 5, 4, 4}, {6, 6, 8, 8}, {1, 1, 1, 1}, {5, 12, 4, 16}, {64, 100, 64, 128}};
    for (const auto& c : cases) {
        CZKTLComImage image;
        image.SetRgbaImage(gradient(c.width, c.height));
        EXPECT_TRUE(image.NormlizePowerTwo());
        EXPECT_EQ(image.GetWidth(), unsigned(c.expectedWidth));
        EXPECT_EQ(image.GetHeight(), unsigned(c.expectedHeight));
        EXPECT_EQ(image.GetRgbaImage().pixels.size(), std::size_t(c.expectedWidth) * c.expectedHeight);
    }
    CZKTLComImage empty;
    EXPECT_FALSE(empty.NormlizePowerTwo());
}

// The tighter side sets the scale: 300 x 900 within 100 x 100 is divided by 9, giving 33 x 100. A
// picture that already fits is not enlarged, and a side never drops to 0, so 4000 x 1 becomes 100
// x 1.
TEST(CZKTLComImageSize, LimitKeepsTheAspectRatio)
{
    const struct
    {
        int width, height;
        unsigned maxWidth, maxHeight;
        unsigned expectedWidth, expectedHeight;
    } cases[] = {
        {512, 256, 128, 128, 128, 64},
        {256, 256, 128, 128, 128, 128},
        {100, 80, 128, 128, 100, 80},
        {300, 900, 100, 100, 33, 100},
        {4000, 1, 100, 100, 100, 1},
    };
    for (const auto& c : cases) {
        CZKTLComImage image;
        image.SetRgbaImage(gradient(c.width, c.height));
        image.LimitImageSize(c.maxWidth, c.maxHeight);
        EXPECT_EQ(image.GetWidth(), c.expectedWidth);
        EXPECT_EQ(image.GetHeight(), c.expectedHeight);
        EXPECT_EQ(image.GetDataSize(), c.expectedWidth * c.expectedHeight * 4);
    }
}

// The four red values add up to 7, and 7 >> 2 would cut to 1; adding 2 first rounds to 2.
TEST(CZKTLComImageSize, HalvingAveragesBlocksWithRounding)
{
    SZKTLRgbaImage source;
    source.width = 2;
    source.height = 2;
    source.pixels = {0xFF000001u, 0xFF000002u, 0xFF000002u, 0xFF000002u};
    CZKTLComImage image;
    image.SetRgbaImage(source);
    image.LimitImageSize(1, 1);
    ASSERT_EQ(image.GetRgbaImage().pixels.size(), 1u);
    EXPECT_EQ(image.GetRgbaImage().pixels[0], 0xFF000002u);  // (1 + 2 + 2 + 2 + 2) >> 2

    // In a picture of one colour, averaging must give that colour back, also with the odd sides 9
    // and 3. gradient only supplies the size here.
    SZKTLRgbaImage flat = gradient(9, 3);
    for (auto& pixel : flat.pixels)
        pixel = 0x80406020u;
    image.SetRgbaImage(flat);
    image.LimitImageSize(4, 4);
    for (std::uint32_t pixel : image.GetRgbaImage().pixels)
        EXPECT_EQ(pixel, 0x80406020u);
}

TEST(CZKTLComImageFiles, SavesByExactExtensionAndLoadsBack)
{
    TempDir dir;
    CZKTLComImage image;
    image.SetRgbaImage(gradient(10, 6));
    // An existing file is replaced by a successful save.
    dir.write("old.png", "old");
    ASSERT_TRUE(image.SaveFile(dir.wide("old.png")));
    ASSERT_TRUE(image.SaveFile(dir.wide("photo.jpg")));
    // The refused save must leave the file intact, so the extension has to be checked, with its
    // case, before the file is opened for writing.
    dir.write("keep.PNG", "keep");
    EXPECT_FALSE(image.SaveFile(dir.wide("keep.PNG")));
    EXPECT_EQ(dir.read("keep.PNG"), "keep");
    EXPECT_FALSE(image.SaveFile(dir.wide("image.bmp")));

    CZKTLComImage png;
    ASSERT_TRUE(png.LoadFile(dir.wide("old.png")));
    EXPECT_EQ(png.GetRgbaImage().pixels, image.GetRgbaImage().pixels);
    CZKTLComImage jpeg;
    ASSERT_TRUE(jpeg.LoadFile(dir.wide("photo.jpg")));
    EXPECT_EQ(jpeg.GetWidth(), 10u);
    EXPECT_EQ(jpeg.GetHeight(), 6u);
    EXPECT_FALSE(png.CheckHaveAlph());

    EXPECT_TRUE(CZKTLComImage::IsJpgFile(dir.wide("photo.jpg")));
    EXPECT_FALSE(CZKTLComImage::IsJpgFile(dir.wide("old.png")));
    EXPECT_FALSE(CZKTLComImage::IsJpgFile(dir.wide("missing.jpg")));
    // An extra FF before the FF D8 start marker is accepted as fill, and these three bytes are
    // enough.
    dir.write("filled.jpg", std::string("\xFF\xFF\xD8", 3));
    EXPECT_TRUE(CZKTLComImage::IsJpgFile(dir.wide("filled.jpg")));

    CZKTLComImage missing;
    EXPECT_FALSE(missing.LoadFile(dir.wide("missing.png")));
    EXPECT_EQ(missing.GetData(), nullptr);
}

TEST(CZKTLComImageAlpha, OneTranslucentPixelCounts)
{
    CZKTLComImage image;
    SZKTLRgbaImage pixels = gradient(4, 4);
    image.SetRgbaImage(pixels);
    EXPECT_FALSE(image.CheckHaveAlph());
    // Index 15 is the last pixel of 4 x 4, so a scan that stops early would miss it.
    pixels.pixels[15] = 0xFE000000u;
    image.SetRgbaImage(pixels);
    EXPECT_TRUE(image.CheckHaveAlph());
}

}  // namespace

namespace {

// An empty image and an empty record are refused in both directions. The raw record takes four
// bytes per pixel and returns the same pixels, while the stream record holds an encoded file, JPEG
// here because the gradient is opaque.
TEST(CZKTLComImageRecords, RoundTripsThroughNativeModelRecords)
{
    CZKTLComImage image;
    ZKSmartZkg::SZKLGZkgGeoImage raw;
    EXPECT_FALSE(image.GetZkgGeoImage(raw));
    EXPECT_FALSE(image.LoadByZkgGeoImage(raw));

    image.SetRgbaImage(gradient(6, 4));
    ASSERT_TRUE(image.GetZkgGeoImage(raw));
    EXPECT_EQ(raw.width, 6u);
    EXPECT_EQ(raw.pixels.size(), 6u * 4u * 4u);
    CZKTLComImage fromRaw;
    ASSERT_TRUE(fromRaw.LoadByZkgGeoImage(raw));
    EXPECT_EQ(fromRaw.GetRgbaImage().pixels, image.GetRgbaImage().pixels);

    ZKSmartZkg::SZKLGZkgGeoImageStream stream;
    ASSERT_TRUE(image.GetZkgGeoImageStream(stream));
    EXPECT_EQ(stream.format, L"jpg");
    EXPECT_EQ(stream.size, stream.data.size());
    CZKTLComImage decoded;
    ASSERT_TRUE(decoded.LoadByZkgGeoImageStream(stream));
    EXPECT_EQ(decoded.GetWidth(), 6u);
    EXPECT_EQ(decoded.GetHeight(), 4u);

    // Format names are case-sensitive. An unknown one is refused before the current image is
    // touched, so the width is still 6.
    stream.format = L"PNG";
    EXPECT_FALSE(decoded.LoadByZkgGeoImageStream(stream));
    EXPECT_EQ(decoded.GetWidth(), 6u);
    // With a known format, the failed decoding of 8 bytes does clear the image. size is changed
    // along with data because the record stores the length twice.
    stream.format = L"png";
    stream.data.resize(8);
    stream.size = 8;
    EXPECT_FALSE(decoded.LoadByZkgGeoImageStream(stream));
    EXPECT_FALSE(decoded.IsValid());
}

}  // namespace
