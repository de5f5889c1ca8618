/*
 * Checks images through file round trips, block compression, refused input, format conversion and
 * uniform fills. Many tests build a small image with pattern, carry out an operation and compare
 * the raw bytes from pixelsOf, so a wrong channel order or row length shows up as well as a wrong
 * value. Tests of refused input capture the log and count its errors, so a silent refusal fails
 * just as a doubled message does. Some of the DDS files written on the way are also kept as fuzz
 * seeds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <stb_image_write.h>

#include "platform/engine/Image.h"
#include "testing/FuzzSeeds.h"
#include "testing/TempDir.h"
#include "testing/engine/LogCapture.h"

using namespace Unigine;

namespace {

// A w x h image whose channel c of texel (x, y) is (x * 40 + y * 13 + c * 60) & 255.
Ptr<Image> pattern(int width, int height, int format) {
    Ptr<Image> image = Image::create();
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns one.
    EXPECT_EQ(image->create2D(width, height, format), 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Image::Pixel p;
            // The mask makes large sums wrap: channel 3 of texel (6, 4) is 240 + 52 + 180 = 472,
            // stored as 216.
            for (int c = 0; c < 4; ++c) p.i[c] = (x * 40 + y * 13 + c * 60) & 255;
            // A pixel carries integer and floating values side by side, and the image's format
            // decides which of them set2D stores.
            p.f[0] = float(x) + 0.25f;
            image->set2D(x, y, p);
        }
    return image;
}

std::vector<uint8_t> pixelsOf(const Ptr<Image>& image) {
    // An image without pixels gives an empty vector. Only one face is copied, which is the whole
    // of a 2D image.
    const uint8_t* p = image->getPixels();
    return p ? std::vector<uint8_t>(p, p + image->getFaceSize()) : std::vector<uint8_t>();
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // caller loads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators skip no white space, so bytes such as 0x20 or 0x0a survive. A file
    // that cannot be opened gives an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(EngineImage, LosslessFilesReadBackEqual) {
    TempDir folder;
    struct Case {
        const char* name;
        int format;
        int readFormat;
    };
    const Case cases[] = {
        {"r8.png", Image::FORMAT_R8, Image::FORMAT_R8},
        {"rg8.png", Image::FORMAT_RG8, Image::FORMAT_RG8},
        {"rgb8.png", Image::FORMAT_RGB8, Image::FORMAT_RGB8},
        {"rgba8.png", Image::FORMAT_RGBA8, Image::FORMAT_RGBA8},
        {"rgb8.tga", Image::FORMAT_RGB8, Image::FORMAT_RGB8},
        {"rgba8.TGA", Image::FORMAT_RGBA8, Image::FORMAT_RGBA8},
        {"rgba8.dds", Image::FORMAT_RGBA8, Image::FORMAT_RGBA8},
        {"rgb8.dds", Image::FORMAT_RGB8, Image::FORMAT_RGBA8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seven RGB8 texels make rows of 21 bytes, no multiple of four, so a mistake in row
        // padding would shift the texels that follow.
        const Ptr<Image> image = pattern(7, 5, c.format);
        const std::string path = folder.file(c.name);
        ASSERT_EQ(image->save(path.c_str()), 1);
        const Ptr<Image> back = Image::create(path.c_str());
        ASSERT_TRUE(back->isLoaded());
        EXPECT_EQ(back->getFormat(), c.readFormat);
        EXPECT_EQ(back->getWidth(), 7);
        EXPECT_EQ(back->getHeight(), 5);
        if (c.readFormat == c.format) {
            EXPECT_EQ(pixelsOf(back), pixelsOf(image));
        } else {
            // RGB8 comes back as RGBA8 with alpha 255.
            ASSERT_TRUE(image->convertToFormat(Image::FORMAT_RGBA8));
            EXPECT_EQ(pixelsOf(back), pixelsOf(image));
            EXPECT_EQ(back->get2D(3, 2).i[3], 255);
        }
        if (std::string(c.name) == "rgba8.dds") keepAsFuzzSeed(path, "engine_dds_fuzz", "rgba8.dds");
        if (std::string(c.name) == "rgb8.dds") keepAsFuzzSeed(path, "engine_dds_fuzz", "rgb8.dds");
    }
}

TEST(EngineImage, JpegAndBmpRead) {
    TempDir folder;
    const Ptr<Image> image = pattern(8, 8, Image::FORMAT_RGBA8);
    ASSERT_EQ(image->save(folder.file("a.jpg").c_str()), 1);
    const Ptr<Image> jpeg = Image::create(folder.file("a.jpg").c_str());
    EXPECT_EQ(jpeg->getFormat(), Image::FORMAT_RGB8);  // alpha dropped
    // JPEG is lossy, so only closeness can be asked for. Green at (4, 4) is 160 + 52 + 60 = 272,
    // stored as 16, and a decoded value up to 40 passes.
    EXPECT_NEAR(jpeg->get2D(4, 4).i[1], image->get2D(4, 4).i[1], 24);

    const std::vector<uint8_t> rgb = pixelsOf(pattern(3, 2, Image::FORMAT_RGB8));
    // The file comes straight from stb, so reading is checked apart from the engine's own saving.
    // BMP is lossless, but it stores blue first and pads these 9-byte rows to 12, both of which
    // the reader must undo.
    stbi_write_bmp(folder.file("a.bmp").c_str(), 3, 2, 3, rgb.data());
    const Ptr<Image> bmp = Image::create(folder.file("a.bmp").c_str());
    EXPECT_EQ(bmp->getFormat(), Image::FORMAT_RGB8);
    EXPECT_EQ(pixelsOf(bmp), rgb);
}

TEST(EngineImage, DecodesAKnownDxt5Block) {
    // Alpha end points 255 and 0 (eight-value mode); texels 0, 1, 2 use alpha codes 0, 1, 2.
    // Colour end points pure red and pure blue; texels 0-3 use colour codes 0-3.
    const uint8_t block[16] = {255,  0,    0 | 1 << 3 | 2 << 6,          0, 0, 0, 0, 0, 0x00, 0xf8,
                               0x1f, 0x00, 0 | 1 << 2 | 2 << 4 | 3 << 6, 0, 0, 0};
    Ptr<Image> image = Image::create();
    ASSERT_EQ(image->create2D(4, 4, Image::FORMAT_DXT5), 1);
    // A 4 x 4 DXT5 image is exactly one 16-byte block, so the block replaces all its pixel data.
    std::memcpy(image->getPixels(), block, sizeof block);
    ASSERT_EQ(image->convertToFormat(Image::FORMAT_RGBA8), 1);
    // Colour codes 2 and 3 lie one and two thirds of the way from red to blue: 255 * 2 / 3 = 170
    // and 255 / 3 = 85. Alpha code 2 is six sevenths of 255, which is 218.57 and is cut to 218.
    // Texel 3 has alpha code 0 and is therefore opaque.
    const int expected[4][4] = {{255, 0, 0, 255}, {0, 0, 255, 0}, {170, 0, 85, 218}, {85, 0, 170, 255}};
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(image->get2D(x, 0).i[c], expected[x][c]) << x << "," << c;
}

TEST(EngineImage, CompressedImagesSaveAsDdsAndReadBackDecoded) {
    TempDir folder;
    for (int format : {Image::FORMAT_DXT1, Image::FORMAT_DXT5}) {
        SCOPED_TRACE(format);
        Ptr<Image> image = pattern(6, 5, Image::FORMAT_RGBA8);
        // compressImage changes the image in place, so the uncompressed texels are kept here for
        // the comparison below.
        const Ptr<Image> original = image->clone();
        ASSERT_EQ(compressImage(image, 1, format), 1);
        EXPECT_EQ(image->getFormat(), format);
        EXPECT_EQ(image->getWidth(), 6);
        // Sizes are rounded up to whole 4 x 4 blocks, so 6 x 5 texels take 2 x 2 blocks: 32 bytes
        // in DXT1 and 64 in DXT5. The reported width stays 6.
        EXPECT_EQ(image->getFaceSize(), size_t(format == Image::FORMAT_DXT1 ? 4 * 8 : 4 * 16));

        const std::string path = folder.file("c.dds");
        ASSERT_EQ(image->save(path.c_str()), 1);
        const Ptr<Image> back = Image::create(path.c_str());
        ASSERT_EQ(image->convertToFormat(Image::FORMAT_RGBA8), 1);
        // Both sides were decoded from the same blocks, so they must agree exactly. The loss from
        // compression is judged only against the original, where red at (2, 2) is 80 + 26 = 106
        // and may be off by 40.
        EXPECT_EQ(pixelsOf(back), pixelsOf(image));
        EXPECT_NEAR(back->get2D(2, 2).i[0], original->get2D(2, 2).i[0], 40);
        keepAsFuzzSeed(path, "engine_dds_fuzz", format == Image::FORMAT_DXT1 ? "dxt1.dds" : "dxt5.dds");
    }
}

TEST(EngineImage, BrokenDdsFilesAreRefusedAndLeaveNoPixels) {
    TempDir folder;
    const std::string good = folder.file("good.dds");
    ASSERT_EQ(pattern(4, 4, Image::FORMAT_RGBA8)->save(good.c_str()), 1);
    const std::vector<uint8_t> bytes = readBytes(good);

    // The bytes of value overwrite the good file from offset at; a nonzero keep then cuts the file
    // to that many bytes, while zero leaves its length alone.
    struct Case {
        const char* name;
        size_t at;
        std::vector<uint8_t> value;
        size_t keep;
    };
    // A DDS file has 128 bytes before its texels, so keeping 128 + 10 leaves 10 of the 64 texel
    // bytes. The width is a little-endian number at offset 16: the bytes 0x00, 0x10 claim 4096
    // texels where the file holds rows of 4.
    const Case cases[] = {
        {"bad magic", 0, {'X'}, 0},
        {"unknown header version", 4, {100}, 0},
        {"truncated header", 0, {}, 60},
        {"truncated texels", 0, {}, 128 + 10},
        {"huge width", 16, {0xff, 0xff, 0xff, 0x7f}, 0},
        {"width claims more texels than present", 16, {0x00, 0x10, 0, 0}, 0},
        {"unknown compression", 80, {4, 0, 0, 0, 'D', 'X', '1', '0'}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps the damage of one from hiding that of the next.
        std::vector<uint8_t> broken = bytes;
        std::copy(c.value.begin(), c.value.end(), broken.begin() + long(c.at));
        if (c.keep) broken.resize(c.keep);
        writeBytes(folder.file("broken.dds"), broken);
        LogCapture log;
        // The image starts with valid pixels, so the checks below show that a failed load drops
        // the old contents too.
        Ptr<Image> image = pattern(2, 2, Image::FORMAT_RGBA8);
        EXPECT_EQ(image->load(folder.file("broken.dds").c_str()), 0);
        EXPECT_FALSE(image->isLoaded());
        EXPECT_EQ(image->getPixels(), nullptr);
        EXPECT_EQ(log.errors.size(), 1u);
    }
    LogCapture log;
    const std::vector<uint8_t> garbage = {1, 2, 3, 4, 5};
    Ptr<Image> image = Image::create();
    EXPECT_EQ(image->decode(garbage.data(), garbage.size(), "garbage"), 0);
    EXPECT_EQ(image->save(folder.file("empty.png").c_str()), 0);
    // One error comes from decoding the garbage and one from saving an image that has no pixels.
    EXPECT_EQ(log.errors.size(), 2u);
}

TEST(EngineImage, PixelsOutsideTheImageAreRefusedAndLogged) {
    LogCapture log;
    Ptr<Image> image = pattern(2, 2, Image::FORMAT_RGBA8);
    const std::vector<uint8_t> before = pixelsOf(image);
    Image::Pixel white;
    for (int& v : white.i) v = 255;
    // Column 2 is just past the edge. Without a range check the write would land in memory on
    // texel (0, 1), which the comparison with before would reveal.
    image->set2D(2, 0, white);
    image->set2D(0, -1, white);
    EXPECT_EQ(image->get2D(5, 5).i[0], 0);
    EXPECT_EQ(pixelsOf(image), before);
    // Two refused writes and one refused read, which still returns zeros.
    EXPECT_EQ(log.errors.size(), 3u);
    EXPECT_EQ(image->create2D(0, 4, Image::FORMAT_RGBA8), 0);
    EXPECT_EQ(image->create2D(4, 4, 17), 0);
    // The zero width and the unknown format add one error each to the three above.
    EXPECT_EQ(log.errors.size(), 5u);
}

TEST(EngineImage, FormatsConvertAndMissingChannelsReadAsDefaults) {
    Ptr<Image> image = pattern(2, 1, Image::FORMAT_RGB8);
    EXPECT_EQ(image->getPixelSize(), 3);
    EXPECT_EQ(image->get2D(1, 0).i[3], 255);
    ASSERT_EQ(image->convertToFormat(Image::FORMAT_RGBA32F), 1);
    // Red of texel (1, 0) is 40 in the pattern, and the float formats hold it as a fraction of
    // 255.
    EXPECT_FLOAT_EQ(image->get2D(1, 0).f[0], 40.0f / 255.0f);
    EXPECT_FLOAT_EQ(image->get2D(1, 0).f[3], 1.0f);
    ASSERT_EQ(image->convertToFormat(Image::FORMAT_R16), 1);
    // 65535 / 255 is 257, so the 8-bit value 40 becomes 10280 in 16 bits.
    EXPECT_EQ(image->get2D(1, 0).i[0], 40 * 257);
    // A missing colour channel reads as 0, unlike the missing alpha above, which reads as opaque.
    EXPECT_EQ(image->get2D(1, 0).i[1], 0);
    ASSERT_EQ(image->convertToFormat(Image::FORMAT_RGBA16F), 1);
    // A half float keeps only 11 significant bits, hence the tolerance.
    EXPECT_NEAR(image->get2D(1, 0).f[0], 40.0f / 255.0f, 1e-3f);

    Ptr<Image> cube = Image::create();
    ASSERT_EQ(cube->createCube(4, Image::FORMAT_RGBA8), 1);
    cube->getPixels(4)[(1 * 4 + 2) * 4 + 3] = 255;  // +z face, texel (2, 1)
    // The largest component, +z, selects face 4. Column (0.1 + 1) / 2 * 4 = 2.2 and row (1 - 0.4)
    // / 2 * 4 = 1.2 fall in texel (2, 1), whose alpha was set above.
    EXPECT_EQ(cube->getCube(Math::vec3(0.1f, 0.4f, 1)).i[3], 255);
    // The opposite direction selects another face, which still holds the zeros of a new image.
    EXPECT_EQ(cube->getCube(Math::vec3(0, 0, -1)).i[3], 0);
}

namespace {

// The bytes set2D writes for one texel of the format.
std::vector<uint8_t> texelBytes(int format, const Image::Pixel& pixel) {
    // Using set2D itself for the expected bytes spares the test from knowing how the formats
    // encode a value.
    Ptr<Image> one = Image::create();
    EXPECT_EQ(one->create2D(1, 1, format), 1);
    one->set2D(0, 0, pixel);
    return pixelsOf(one);
}

}  // namespace

TEST(EngineImage, FilledImagesReadTheFillEverywhereAndKeepLaterWrites) {
    struct Case {
        int format;
        int width, height;
    };
    Image::Pixel fill;
    // The integers serve the 8-bit format and the floats the others. The channels differ, so a
    // swapped or repeated channel cannot pass.
    fill.i[0] = 7, fill.i[1] = 200, fill.i[2] = 255, fill.i[3] = 1;
    fill.f[0] = 1.0f, fill.f[1] = -0.5f, fill.f[2] = 0.25f, fill.f[3] = 2.0f;
    Image::Pixel mark;
    mark.i[0] = 9, mark.f[0] = 3.0f;
    // Odd sizes: the fill must reach the last texel of a block that is no power of two.
    for (const Case& c : {Case{Image::FORMAT_RGBA32F, 1024, 1024}, Case{Image::FORMAT_RGB32F, 7, 5},
                          Case{Image::FORMAT_RGBA8, 3, 3}, Case{Image::FORMAT_R16F, 9, 1}}) {
        SCOPED_TRACE(c.format);
        Ptr<Image> image = Image::create();
        ASSERT_EQ(image->create2D(c.width, c.height, c.format), 1);
        const std::vector<uint8_t> filled = texelBytes(c.format, fill);
        // Until written out, the one texel is read without writing the rest.
        unsigned char uniform[16];
        // The buffer fits the largest texel used here, four 4-byte floats; for smaller formats
        // only the first filled.size() bytes are compared. A new image must read as zeros before
        // its first fill.
        ASSERT_TRUE(image->getUniformTexel(uniform));
        EXPECT_TRUE(std::all_of(uniform, uniform + filled.size(), [](unsigned char b) { return b == 0; }));
        ASSERT_EQ(image->fill(fill), 1);
        ASSERT_TRUE(image->getUniformTexel(uniform));
        EXPECT_TRUE(std::equal(filled.begin(), filled.end(), uniform));
        // The clone is taken before the write below, so it must keep the plain fill even if it
        // shares anything with the original.
        const Ptr<Image> copy = image->clone();
        image->set2D(c.width - 1, c.height - 1, mark);
        // Once a single texel differs, no one texel can stand for the image.
        EXPECT_FALSE(image->getUniformTexel(uniform));

        const std::vector<uint8_t> marked = texelBytes(c.format, mark);
        const std::vector<uint8_t> copied = pixelsOf(copy);
        const std::vector<uint8_t> written = pixelsOf(image);
        ASSERT_EQ(copied.size(), size_t(c.width) * c.height * filled.size());
        ASSERT_EQ(written.size(), copied.size());
        for (size_t at = 0; at < copied.size(); at += filled.size()) {
            // ASSERT stops at the first wrong texel; the largest case has over a million that
            // could fail.
            ASSERT_TRUE(std::equal(filled.begin(), filled.end(), copied.begin() + long(at))) << "texel " << at;
            // Only the last texel carries the mark. In the 7 x 5 RGB32F image, 420 bytes long,
            // that is the one at byte 408.
            const std::vector<uint8_t>& expected = at + filled.size() == written.size() ? marked : filled;
            ASSERT_TRUE(std::equal(expected.begin(), expected.end(), written.begin() + long(at))) << "texel " << at;
        }
    }
}

TEST(EngineImage, ReadersOnManyThreadsSeeOneFilledBlock) {
    Ptr<Image> image = Image::create();
    ASSERT_EQ(image->create2D(512, 512, Image::FORMAT_RGBA32F), 1);
    Image::Pixel fill;
    fill.f[0] = fill.f[1] = fill.f[2] = fill.f[3] = 0.5f;
    ASSERT_EQ(image->fill(fill), 1);
    const Image& shared = *image;
    // The vector has its full size before the threads start and each thread writes only its own
    // element, so no lock is needed; the joins make the results visible here.
    std::vector<const unsigned char*> seen(4);
    std::vector<std::thread> readers;
    for (size_t r = 0; r < seen.size(); ++r) readers.emplace_back([&shared, &seen, r] { seen[r] = shared.getPixels(); });
    for (std::thread& reader : readers) reader.join();
    // Equal addresses show that the readers share one block, where a separate block made for each
    // thread would differ.
    for (const unsigned char* pixels : seen) EXPECT_EQ(pixels, seen[0]);
    // The very last float, index 1048575, shows that the fill reached the end of the block.
    const float last = reinterpret_cast<const float*>(seen[0])[512 * 512 * 4 - 1];
    EXPECT_EQ(last, 0.5f);
}

TEST(EngineImage, FillIsRefusedWithoutPixelsOrWhenCompressed) {
    LogCapture log;
    Ptr<Image> empty = Image::create();
    EXPECT_EQ(empty->fill(Image::Pixel()), 0);
    Ptr<Image> compressed = pattern(4, 4, Image::FORMAT_RGBA8);
    ASSERT_EQ(compressImage(compressed, 0, Image::FORMAT_DXT5), 1);
    const std::vector<uint8_t> blocks = pixelsOf(compressed);
    // A texel has no bytes of its own within a DXT5 block, so the fill is refused and the blocks
    // must stay as they were.
    EXPECT_EQ(compressed->fill(Image::Pixel()), 0);
    EXPECT_EQ(pixelsOf(compressed), blocks);
    EXPECT_EQ(log.errors.size(), 2u);
}
