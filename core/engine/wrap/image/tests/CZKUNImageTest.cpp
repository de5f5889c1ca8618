/*
 * Checks the image wrapper on small pictures built in memory, with files going through temporary
 * folders. record and opaque make raw RGBA input, imageOf makes engine images in a chosen format,
 * and ImageProbe reaches the resampling code directly. Resampling is compared with exact values,
 * while the load and save tests follow pixels, formats and sizes through the public calls.
 * LogCapture counts the errors raised by refused files.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/engine/wrap/image/CZKUNImage.h"
#include "testing/TempDir.h"
#include "testing/engine/LogCapture.h"

using namespace ZKSmartUnigine;
using Unigine::Image;
using Unigine::Ptr;
using ZKSmartZkg::SZKLGZkgGeoImage;

namespace {

// Opens the protected resampling members.
class ImageProbe : public CZKUNImage {
public:
    using CZKUNImage::NearestPowerOf2;
    using CZKUNImage::ScaleImage;
};

// RGBA pixels from a function of (x, y, channel).
template <class Value>
SZKLGZkgGeoImage record(int width, int height, Value value) {
    // Pixels are pushed row by row, four bytes each, so the byte for (x, y, c) sits at (y * width
    // + x) * 4 + c.
    SZKLGZkgGeoImage image;
    image.width = std::uint32_t(width);
    image.height = std::uint32_t(height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c) image.pixels.push_back(std::uint8_t(value(x, y, c)));
    return image;
}

// Colours vary with column, row and channel, so misplaced pixels would show, while alpha stays
// 255.
SZKLGZkgGeoImage opaque(int width, int height) {
    return record(width, height, [](int x, int y, int c) { return c == 3 ? 255 : (x * 7 + y * 3 + c) % 256; });
}

Ptr<Image> imageOf(int width, int height, int format) {
    const Ptr<Image> image = Image::create();
    image->create2D(width, height, format);
    return image;
}

}  // namespace

// 3, 6 and 12 lie midway between two powers and go up. 11 is 3 above 8 and 5 below 16, so it goes
// down; 200 is 72 above 128 and 56 below 256, so it goes up.
TEST(CZKUNImage, NearestPowerOf2) {
    const ImageProbe probe;
    const std::pair<int, int> cases[] = {{3, 4}, {5, 4}, {6, 8}, {11, 8}, {12, 16}, {8, 8},
                                         {1, 1}, {0, 0}, {-3, -3}, {300, 256}, {200, 256}};
    for (const auto& [n, expected] : cases) EXPECT_EQ(probe.NearestPowerOf2(n), expected) << n;
}

TEST(CZKUNImage, ResamplesThreeByFiveToFourByEight) {
    // Red follows the column, green the row; the window wraps at the edges.
    const SZKLGZkgGeoImage source = record(3, 5, [](int x, int y, int c) {
        return c == 0 ? x * 80 : c == 1 ? y * 40 : c == 2 ? 9 : 255;
    });
    std::vector<std::uint8_t> out(4 * 8 * 4);
    ImageProbe().ScaleImage(source.pixels.data(), 3, 5, out.data(), 4, 8);
    auto at = [&](int x, int y, int c) { return int(out[(y * 4 + x) * 4 + c]); };

    // Windows are one column wide and 0.75 apart, the first from -0.125. Column 1 covers 0.625 to
    // 1.625, giving 0.625 * 80 = 50; column 3 reaches past the edge and takes an eighth of column
    // 0, so 0.875 * 160 = 140.
    const int red[4] = {20, 50, 110, 140};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(at(x, 2, 0), red[x]) << x;
    // Windows are 0.625 rows apart. Row 0 takes 0.1875 of the wrapped last row, 0.1875 * 160 = 30;
    // row 3 mixes 0.3125 * 40 and 0.6875 * 80 to 67.5, which rounds to 68.
    const std::pair<int, int> green[] = {{0, 30}, {1, 18}, {3, 68}, {7, 130}};
    for (const auto& [y, value] : green) EXPECT_EQ(at(1, y, 1), value) << y;
    EXPECT_EQ(at(3, 7, 2), 9);
    EXPECT_EQ(at(0, 0, 3), 255);
}

TEST(CZKUNImage, HalvingAveragesBlocks) {
    const SZKLGZkgGeoImage source = record(4, 4, [](int x, int y, int) { return x < 2 && y < 2 ? (x || y) : 200; });
    std::vector<std::uint8_t> out(2 * 2 * 4);
    ImageProbe().ScaleImage(source.pixels.data(), 4, 4, out.data(), 2, 2);
    EXPECT_EQ(out[0], 1);  // (0 + 1 + 1 + 1 + 2) >> 2
    EXPECT_EQ(out[4], 200);
}

TEST(CZKUNImage, LoadGeoImage) {
    CZKUNImage image(L"tex");
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_FALSE(image.IsValid());

    const SZKLGZkgGeoImage pow2 = opaque(64, 32);
    ASSERT_TRUE(image.LoadGeoImage(&pow2, true));
    EXPECT_EQ(image.GetWidth(), 64);
    EXPECT_EQ(image.GetHeight(), 32);
    // Power-of-two sizes bypass the resampling, so the bytes must come through unchanged.
    EXPECT_EQ(0, std::memcmp(image.GetImagePtr()->getPixels(), pow2.pixels.data(), pow2.pixels.size()));

    const SZKLGZkgGeoImage odd = opaque(300, 200);
    ASSERT_TRUE(image.LoadGeoImage(&odd, true));
    EXPECT_EQ(image.GetWidth(), 256);
    EXPECT_EQ(image.GetHeight(), 256);
    ASSERT_TRUE(image.LoadGeoImage(&odd, false));
    EXPECT_EQ(image.GetWidth(), 300);

    const SZKLGZkgGeoImage* none = nullptr;
    SZKLGZkgGeoImage empty = opaque(2, 2);
    empty.width = 0;
    // One byte short of the 16 that 2 x 2 pixels need.
    SZKLGZkgGeoImage short_ = opaque(2, 2);
    short_.pixels.pop_back();
    for (const SZKLGZkgGeoImage* bad : {none, static_cast<const SZKLGZkgGeoImage*>(&empty), static_cast<const SZKLGZkgGeoImage*>(&short_)})
        EXPECT_FALSE(image.LoadGeoImage(bad, true));
    EXPECT_EQ(image.GetWidth(), 300);
    EXPECT_EQ(image.GetImageName(), L"tex");
}

TEST(CZKUNImage, LoadFileNormalisesOnRequest) {
    TempDir folder;
    const Ptr<Image> rgb = imageOf(300, 200, Image::FORMAT_RGB8);
    ASSERT_TRUE(rgb->save((folder.path() / "wide.png").c_str()));

    CZKUNImage image;
    ASSERT_TRUE(image.LoadFile(folder.wide("wide.png"), false));
    EXPECT_EQ(image.GetWidth(), 300);
    EXPECT_EQ(image.GetImagePtr()->getFormat(), Image::FORMAT_RGB8);

    ASSERT_TRUE(image.LoadFile(folder.wide("wide.png"), true));
    EXPECT_EQ(image.GetWidth(), 256);
    EXPECT_EQ(image.GetHeight(), 256);
    // Resampling goes through an RGBA record, hence the change from RGB8; the added alpha is 255.
    EXPECT_EQ(image.GetImagePtr()->getFormat(), Image::FORMAT_RGBA8);
    EXPECT_FALSE(image.IsHaveAlph());

    const LogCapture log;
    EXPECT_FALSE(image.LoadFile(folder.wide("missing.png"), true));
    EXPECT_EQ(image.GetWidth(), 256);
    EXPECT_EQ(log.errors.size(), 1u);
}

TEST(CZKUNImage, GeoImageCopyFillsMissingChannels) {
    const Ptr<Image> rgb = imageOf(2, 1, Image::FORMAT_RGB8);
    // Byte 3 is the first channel of the second pixel, as RGB8 takes three bytes per pixel.
    rgb->getPixels()[3] = 7;
    CZKUNImage image(rgb);

    // Starts as a larger record to show that size and pixels are replaced.
    SZKLGZkgGeoImage out = opaque(16, 16);
    ASSERT_TRUE(image.GetGeoImage(out));
    EXPECT_EQ(out.width, 2u);
    EXPECT_EQ(out.height, 1u);
    EXPECT_EQ(out.name.size(), 36u);
    EXPECT_EQ(out.pixels, (std::vector<std::uint8_t>{0, 0, 0, 255, 7, 0, 0, 255}));

    EXPECT_FALSE(CZKUNImage().GetGeoImage(out));
    const Ptr<Image> compressed = imageOf(4, 4, Image::FORMAT_RGBA8);
    CZKUNImage dxt(compressed);
    // MakeDXT converts the shared engine image, so the change shows through compressed as well.
    dxt.MakeDXT();
    EXPECT_EQ(compressed->getFormat(), Image::FORMAT_DXT5);
    EXPECT_FALSE(dxt.GetGeoImage(out));
}

TEST(CZKUNImage, AlphaTest) {
    SZKLGZkgGeoImage pixels = opaque(4, 4);
    CZKUNImage image;
    ASSERT_TRUE(image.LoadGeoImage(&pixels, false));
    EXPECT_FALSE(image.IsHaveAlph());
    // Alpha of pixel 9, column 1 of row 2; one step below 255 is enough.
    pixels.pixels[4 * 9 + 3] = 254;
    ASSERT_TRUE(image.LoadGeoImage(&pixels, false));
    EXPECT_TRUE(image.IsHaveAlph());
    pixels = opaque(4, 4);
    pixels.pixels.back() = 0;
    ASSERT_TRUE(image.LoadGeoImage(&pixels, false));
    EXPECT_TRUE(image.IsHaveAlph()) << "the last texel counts";
    EXPECT_FALSE(CZKUNImage().IsHaveAlph());

    // Formats without alpha, and images of one value never written out.
    EXPECT_FALSE(CZKUNImage(imageOf(3, 2, Image::FORMAT_RGB8)).IsHaveAlph());
    EXPECT_FALSE(CZKUNImage(imageOf(3, 2, Image::FORMAT_R8)).IsHaveAlph());
    // A filled image answers getUniformTexel, and it must still do so after the alpha test.
    for (const int alpha : {255, 0}) {
        const Ptr<Image> filled = imageOf(3, 2, Image::FORMAT_RGBA8);
        Image::Pixel texel;
        texel.i[3] = alpha;
        ASSERT_TRUE(filled->fill(texel));
        EXPECT_EQ(CZKUNImage(filled).IsHaveAlph(), alpha != 255) << alpha;
        unsigned char kept[16];
        EXPECT_TRUE(filled->getUniformTexel(kept)) << "reading the alpha writes nothing out";
    }
}

TEST(CZKUNImage, SaveImagePowerWritesEightBitFiles) {
    TempDir folder;
    SZKLGZkgGeoImage pixels = opaque(4, 4);
    // Gives the first pixel an alpha that the PNG must carry back and the JPEG cannot hold.
    pixels.pixels[3] = 10;
    CZKUNImage image;
    ASSERT_TRUE(image.LoadGeoImage(&pixels, false));

    ASSERT_TRUE(image.SaveImagePower(folder.wide("a.JPG")));
    const std::string jpeg = folder.read("a.JPG");
    ASSERT_GE(jpeg.size(), 2u);
    // JPEG data begins with the bytes FF D8.
    EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");

    ASSERT_TRUE(image.SaveImagePower(folder.wide("a.png")));
    CZKUNImage reread;
    ASSERT_TRUE(reread.LoadFile(folder.wide("a.png"), false));
    EXPECT_EQ(reread.GetImagePtr()->getFormat(), Image::FORMAT_RGBA8);
    EXPECT_EQ(reread.GetImagePtr()->getPixels()[3], 10);

    // Float pixels are re-encoded when the engine cannot write them as they are.
    const Ptr<Image> floats = imageOf(2, 2, Image::FORMAT_RGBA32F);
    const LogCapture log;
    ASSERT_TRUE(CZKUNImage(floats).SaveImage(folder.wide("f.png")));
    EXPECT_EQ(log.errors.size(), 1u) << "the engine's refusal comes first";
    EXPECT_TRUE(folder.exists("f.png"));
    EXPECT_FALSE(CZKUNImage().SaveImage(folder.wide("none.png")));
}
