/*
 * Checks the image side of CZKTLGeoTool with data the tests build themselves: images written and
 * read in both byte orders, WebP encoding, LZMA blocks, and the conversion of an HSF file to ZKG.
 * Serialized data goes from a writer over MemoryOut into a Bytes copy and from there to a reader,
 * so a test can inspect or damage the bytes in between. The conversion tests swap the graph
 * library for a fake director whose documents take their behaviour from the global fakeGraph and
 * record their calls in it. The fixture resets that global before each of them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/geometry/tests/GeoToolTestSupport.h"
#include "platform/format/CZKFTAllocBufferOutStream.h"
#include "platform/format/CZKFTLzmaTool.h"
#include "platform/format/CZKFTReadBufferInStream.h"
#include "platform/graph/IGIDirector.h"

namespace {

using ZKSmartFormat::CZKFTAllocBufferOutStream;
using ZKSmartFormat::CZKFTReadBufferInStream;
using ZKSmartFormat::SZKFTAllocBuffer;
using ZKSmartSerial::CZKFTSerialReader;
using ZKSmartSerial::CZKFTSerialWriter;
using ZKSmartZkg::SZKLGZkgGeoImage;
using ZKSmartZkg::SZKLGZkgGeoImageStream;
using Bytes = std::vector<std::uint8_t>;

// Bytes written to a growing memory block.
class MemoryOut
{
public:
    // The stream is given a pointer to the member buffer_, which is how Data() and the destructor
    // reach the memory it fills.
    MemoryOut() : stream_(&buffer_) {}
    ~MemoryOut() { std::free(buffer_.data); }
    ZKSmartFormat::CZKFTOutStream& Stream() { return stream_; }
    // Copies out the bytes up to the stream's current position, so the result stays usable after
    // this object has freed its buffer. The position serves as the length, so the stream must
    // stand at the end of what was written.
    Bytes Data()
    {
        const auto* begin = static_cast<const std::uint8_t*>(buffer_.data);
        return Bytes(begin, begin + stream_.Tell());
    }

private:
    SZKFTAllocBuffer buffer_;
    CZKFTAllocBufferOutStream stream_;
};

// Builds an opaque image with a predictable pattern: every fourth byte is alpha 255, the others
// are i * 7 cut to a byte, so byte 37 holds 259 - 256 = 3. Neighbouring bytes differ, which makes
// a swapped or shifted channel show up in a comparison.
SZKLGZkgGeoImage makeImage(std::uint32_t width, std::uint32_t height, const std::wstring& name)
{
    SZKLGZkgGeoImage image;
    image.width = width;
    image.height = height;
    image.name = name;
    // The width and height must be set by now, since the byte count is derived from them.
    image.pixels.resize(image.PixelByteCount());
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = (i % 4 == 3) ? 255 : static_cast<std::uint8_t>(i * 7);
    // A transform other than the identity, so that one lost on the way is noticed.
    image.transf = ZKIM::GeometryPrimitiveResource::scale_transf(2.0);
    return image;
}

Bytes writeImage(const SZKLGZkgGeoImage& image, bool littleEndian = true)
{
    MemoryOut out;
    CZKFTSerialWriter writer(&out.Stream(), littleEndian);
    CZKTLGeoTool::WriteImage(writer, image);
    return out.Data();
}

// Puts a number together from single bytes, independent of the serializer under test and of the
// machine's byte order. With big-endian bytes 00 00 00 02 the first pass takes bytes[at + 3], the
// lowest byte, and the result is 2.
std::uint32_t u32At(const Bytes& bytes, std::size_t at, bool littleEndian = true)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t{bytes[at + (littleEndian ? i : 3 - i)]} << (8 * i);
    return value;
}

SZKLGZkgGeoImage readImage(const Bytes& bytes, bool littleEndian = true)
{
    CZKFTReadBufferInStream in(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    CZKFTSerialReader reader(&in, littleEndian);
    SZKLGZkgGeoImage image;
    // A marker that tells a refused read from a completed one: a successful read replaces the
    // name, a failed one has to leave it.
    image.name = L"untouched";
    CZKTLGeoTool::ReadImage(reader, image);
    return image;
}

TEST(ImageSerialTest, RoundTripsNameTransformAndPixels)
{
    for (bool littleEndian : {true, false})
    {
        // The name has one character outside ASCII and one outside the 16-bit range. In UTF-16
        // that makes 3 + 1 + 2 = 6 units, the length expected at offset 8, behind the width and
        // height.
        const SZKLGZkgGeoImage image = makeImage(3, 2, L"tex\u00e9\U0001F600");
        const Bytes bytes = writeImage(image, littleEndian);
        ASSERT_EQ(u32At(bytes, 8, littleEndian), 6u) << "five code points, one of them a surrogate pair";
        const SZKLGZkgGeoImage back = readImage(bytes, littleEndian);
        EXPECT_EQ(back.width, 3u);
        EXPECT_EQ(back.height, 2u);
        EXPECT_EQ(back.name, image.name);
        EXPECT_EQ(back.transf, image.transf);
        EXPECT_EQ(back.pixels, image.pixels);
    }
}

TEST(ImageSerialTest, LaysOutFieldsAndReversesNumbersButNotPixels)
{
    const SZKLGZkgGeoImage image = makeImage(2, 1, L"");
    const Bytes little = writeImage(image);
    // Four 32-bit numbers, twelve doubles for the transform and 2 * 1 * 4 pixel bytes, 120 in all.
    // An empty name adds only its length, so the fourth number follows directly at offset 12.
    ASSERT_EQ(little.size(), 4 * 4 + 12 * 8 + 8u);
    EXPECT_EQ(u32At(little, 0), 2u);
    EXPECT_EQ(u32At(little, 4), 1u);
    EXPECT_EQ(u32At(little, 8), 0u);
    EXPECT_EQ(u32At(little, 12), 1u);
    EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), little.end() - 8));
    EXPECT_EQ(readImage(little).name, L"");

    // The name's single unit starts at offset 12, behind three 32-bit numbers, and its high byte
    // comes first in this order. The pixels can still be compared with the unnamed image, because
    // they depend only on the size.
    const Bytes big = writeImage(makeImage(2, 1, L"A"), false);
    EXPECT_EQ(u32At(big, 0, false), 2u);
    EXPECT_EQ(big[12], 0);
    EXPECT_EQ(big[13], 'A');  // the code unit is reversed too
    EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), big.end() - 8));

    // The size still declares 2 * 1 * 4 = 8 pixel bytes although the vector is empty. Writing that
    // many anyway keeps the stream readable by its own header.
    SZKLGZkgGeoImage missingPixels = makeImage(2, 1, L"");
    missingPixels.pixels.clear();
    const SZKLGZkgGeoImage padded = readImage(writeImage(missingPixels));
    EXPECT_EQ(padded.pixels, Bytes(8, 0)) << "the declared block is written, zero-filled";
}

TEST(ImageSerialTest, StreamsTooShortForTheirSizesLeaveTheImage)
{
    // With a four-unit name the transform spans bytes 24 to 119 and the 64 pixel bytes end the
    // stream at 184. The cut at 40 therefore falls inside the transform and the cut at 6 inside
    // the height.
    const Bytes good = writeImage(makeImage(4, 4, L"name"));
    Bytes hugeSize = good;
    // Byte 3 is the highest byte of the little-endian width. The pixel size becomes 0x40000004 * 4
    // * 4 = 0x400000040, whose low 32 bits are 64, exactly the number of pixel bytes present. A
    // size computed in 32 bits would therefore look right, and only a wider product shows that the
    // stream is too short.
    hugeSize[3] = 0x40;  // width 0x40000004
    Bytes hugeName = good;
    // The highest byte of the name length, which turns 4 into 0x7F000004 units.
    hugeName[11] = 0x7F;
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"truncated pixels", Bytes(good.begin(), good.end() - 1)},
        {"truncated transform", Bytes(good.begin(), good.begin() + 40)},
        {"truncated header", Bytes(good.begin(), good.begin() + 6)},
        {"width beyond the stream", hugeSize},
        {"name length beyond the stream", hugeName},
    };
    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE(name);
        const SZKLGZkgGeoImage image = readImage(bytes);
        EXPECT_EQ(image.name, L"untouched");
        EXPECT_TRUE(image.pixels.empty());
    }
}

TEST(ImageSerialTest, ColourIsFourBytesInOrder)
{
    MemoryOut out;
    // Big-endian on purpose: a colour written as one 32-bit number could change its byte order
    // with this setting, while four single bytes cannot.
    CZKFTSerialWriter writer(&out.Stream(), false);
    CZKTLGeoTool::WriteClr(ZKSmartZkg::SZKLGZkgClr(1, 2, 3, 4), writer);
    const Bytes bytes = out.Data();
    EXPECT_EQ(bytes, (Bytes{1, 2, 3, 4}));
    CZKFTReadBufferInStream in(bytes.data(), 4);
    CZKFTSerialReader reader(&in, false);
    ZKSmartZkg::SZKLGZkgClr clr;
    CZKTLGeoTool::ReadClr(clr, reader);
    EXPECT_EQ(clr.r, 1);
    EXPECT_EQ(clr.a, 4);
}

TEST(ImageAlphaTest, FindsTheFirstTranslucentPixel)
{
    SZKLGZkgGeoImage image = makeImage(2, 2, L"");
    EXPECT_FALSE(CZKTLGeoTool::CheckImageHaveAlph(image));
    // Byte 15 is the alpha of the last of the four pixels, so the search has to reach the very
    // end, and 254 already counts as translucent.
    image.pixels[15] = 254;
    EXPECT_TRUE(CZKTLGeoTool::CheckImageHaveAlph(image));
    // The translucent pixel is still in the vector, but a height of zero means there is no pixel
    // to look at.
    image.height = 0;
    EXPECT_FALSE(CZKTLGeoTool::CheckImageHaveAlph(image));
    EXPECT_FALSE(CZKTLGeoTool::CheckImageHaveAlph(SZKLGZkgGeoImage()));
}

TEST(WebPTest, EncodesAndDecodesRgba)
{
    SZKLGZkgGeoImage image;
    image.width = 16;
    image.height = 8;
    // A smooth gradient whose values stay within a byte: x * 16 reaches 240 and y * 32 reaches
    // 224.
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x)
            image.pixels.insert(image.pixels.end(), {std::uint8_t(x * 16), std::uint8_t(y * 32), 128, 255});
    SZKLGZkgGeoImageStream stream;
    stream.name = L"kept";
    ASSERT_TRUE(CZKTLGeoTool::WebPEncode(image, stream));
    // A RIFF header alone takes 12 bytes, so there has to be more than that. Stopping here on
    // failure also keeps the memcmp below within the data.
    ASSERT_GT(stream.size, 12u);
    EXPECT_EQ(stream.data.size(), stream.size);
    EXPECT_EQ(std::memcmp(stream.data.data(), "RIFF", 4), 0);
    // The encoder fills in the data and size but leaves the name to the caller; the decoder is
    // held to the same rule below.
    EXPECT_EQ(stream.name, L"kept");

    SZKLGZkgGeoImage back;
    back.name = L"kept";
    ASSERT_TRUE(CZKTLGeoTool::WebPDecode(stream, back));
    EXPECT_EQ(back.width, 16u);
    EXPECT_EQ(back.height, 8u);
    EXPECT_EQ(back.name, L"kept");
    // Must hold before the loop, which indexes both vectors with the same counter.
    ASSERT_EQ(back.pixels.size(), image.pixels.size());
    double difference = 0;
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        difference += std::abs(int(image.pixels[i]) - int(back.pixels[i]));
    // The encoding may lose detail, so the pixels are compared by their mean difference per byte,
    // not one by one.
    EXPECT_LT(difference / image.pixels.size(), 8.0);
}

TEST(WebPTest, RejectsMissingOrForeignData)
{
    SZKLGZkgGeoImage image = makeImage(1, 1, L"same");
    const SZKLGZkgGeoImage before = image;
    SZKLGZkgGeoImageStream stream;
    // The stream has no data at all here; afterwards it holds 14 bytes that lack the RIFF
    // signature. Both times the image must keep its old size and pixels.
    EXPECT_FALSE(CZKTLGeoTool::WebPDecode(stream, image));
    stream.data = {'n', 'o', 't', ' ', 'w', 'e', 'b', 'p', 0, 0, 0, 0, 0, 0};
    stream.size = static_cast<std::uint32_t>(stream.data.size());
    EXPECT_FALSE(CZKTLGeoTool::WebPDecode(stream, image));
    EXPECT_EQ(image.pixels, before.pixels);
    EXPECT_EQ(image.width, 1u);

    SZKLGZkgGeoImageStream out;
    EXPECT_FALSE(CZKTLGeoTool::WebPEncode(SZKLGZkgGeoImage(), out));
    EXPECT_EQ(out.size, 0u);
}

// A block of a u32 length (counting itself) and xz data, then a trailer.
Bytes lzmaBlock(const std::string& text, const std::string& trailer)
{
    CZKFTReadBufferInStream in(text.data(), static_cast<std::int64_t>(text.size()));
    MemoryOut packed;
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and so do not
    // compile in a function that returns Bytes.
    EXPECT_TRUE(ZKSmartLzma::CZKFTLzmaTool::Encode(in, packed.Stream(), nullptr));
    const Bytes data = packed.Data();
    Bytes block;
    // With 100 bytes of packed data the length is 104, stored lowest byte first as 68 00 00 00.
    const std::size_t length = data.size() + 4;
    for (int i = 0; i < 4; ++i)
        block.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    block.insert(block.end(), data.begin(), data.end());
    block.insert(block.end(), trailer.begin(), trailer.end());
    return block;
}

TEST(DecodeToOutStreamTest, DecodesABlockAndMovesPastIt)
{
    const Bytes block = lzmaBlock("hello lzma block", "XY");
    CZKFTReadBufferInStream in(block.data(), static_cast<std::int64_t>(block.size()));
    CZKFTSerialReader reader(&in);
    MemoryOut out;
    ASSERT_TRUE(CZKTLGeoTool::DecodeToOutStream(reader, out.Stream()));
    const Bytes decoded = out.Data();
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), "hello lzma block");
    // The reader has to stop right behind the block, with the two trailer bytes still unread, so
    // that a caller can go on with what follows.
    EXPECT_EQ(in.Tell(), static_cast<std::int64_t>(block.size() - 2));
}

TEST(DecodeToOutStreamTest, FailsAndStaysPutOnBadBlocks)
{
    Bytes corrupt = lzmaBlock("hello lzma block", "");
    // Index 10 is byte 6 of the packed data, behind the 4 length bytes and the 6-byte xz
    // signature. The signature stays intact, so the damage has to be found by the decoder itself.
    corrupt[10] ^= 0xFF;
    Bytes tooLong = lzmaBlock("hello lzma block", "");
    // Byte 2 of the length, so the block now claims at least 1 MiB.
    tooLong[2] = 0x10;
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"not lzma", Bytes{12, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"corrupt data", corrupt},
        {"length beyond the stream", tooLong},
        {"no length", Bytes{1, 2}},
    };
    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE(name);
        // Two bytes in front of the block make the start position 2. A failure that went back to
        // the start of the stream would be told apart from one that restores the position.
        Bytes prefixed = {9, 9};
        prefixed.insert(prefixed.end(), bytes.begin(), bytes.end());
        CZKFTReadBufferInStream in(prefixed.data(), static_cast<std::int64_t>(prefixed.size()));
        in.Seek(2);
        CZKFTSerialReader reader(&in);
        MemoryOut out;
        EXPECT_FALSE(CZKTLGeoTool::DecodeToOutStream(reader, out.Stream()));
        EXPECT_EQ(in.Tell(), 2);
    }
}

// What the graph documents of this program do and what they were asked.
struct FakeGraph
{
    // Off by default, so a conversion stops at loading unless a test switches this on; the later
    // steps succeed by default.
    bool loads = false;
    bool prepares = true;
    bool exports = true;
    int open = 0;  // documents created and not released
    std::wstring loaded;
    std::wstring exportedPath;
    std::wstring modelName;
    std::wstring settingsPath;
    int version = 0;
};
// Shared by the documents, the director and the tests, since the converter creates its document
// itself and a test has no other way to reach it.
FakeGraph fakeGraph;

// A graph document that writes the native model file it is asked for.
class FakeGraphDocument final : public ZKSmartGraph::IGIDocument, public ZKSmartGraph::IGIExport
{
public:
    bool LoadHsf(const std::wstring& path, int) override
    {
        fakeGraph.loaded = path;
        return fakeGraph.loads;
    }
    // The document is its own exporter, so the returned pointer lives as long as the document and
    // needs no release.
    IGIExport* GetExport() override { return this; }
    bool PrepareExport(const std::wstring&, int) override { return fakeGraph.prepares; }
    bool ExportToZkg(const std::wstring& path, const std::wstring& modelName, const std::wstring& settingsPath,
                     int version) override
    {
        // The request is recorded before the outcome is decided, so a test can tell a failed
        // export from one that was never asked for.
        fakeGraph.exportedPath = path;
        fakeGraph.modelName = modelName;
        fakeGraph.settingsPath = settingsPath;
        fakeGraph.version = version;
        if (fakeGraph.exports)
            std::ofstream(std::filesystem::path(path)) << "ZKG";
        return fakeGraph.exports;
    }
};

class FakeGraphDirector final : public ZKSmartGraph::IGIDirector
{
public:
    ZKSmartGraph::IGIDocument* CreateDocument(int, int) override
    {
        ++fakeGraph.open;
        return new FakeGraphDocument;
    }
    void ReleaseDocument(ZKSmartGraph::IGIDocument* document) override
    {
        --fakeGraph.open;
        // The director hands out no other type, so the cast is valid, and it lets the delete run
        // on the complete object.
        delete static_cast<FakeGraphDocument*>(document);
    }
};

class HsfConversionTest : public ::testing::Test
{
protected:
    void SetUp() override { fakeGraph = FakeGraph(); }

    // Declared before the two paths, whose initializers call dir.path().
    geotooltest::TempDir dir{"geotool-hsf-test"};
    const std::filesystem::path hsf = dir.path() / "model.hsf";
    const std::filesystem::path zkg = dir.path() / "model.zkg";
};

TEST_F(HsfConversionTest, ReportsFailureWithoutWriting)
{
    std::ofstream(hsf) << "HSF";
    EXPECT_FALSE(CZKTLGeoTool::CvtHsfToZkg(hsf.wstring(), zkg.wstring()));
    EXPECT_FALSE(std::filesystem::exists(zkg));
    EXPECT_EQ(fakeGraph.loaded, hsf.wstring());
    EXPECT_TRUE(fakeGraph.exportedPath.empty());
    // The document has to be released on the failure path too.
    EXPECT_EQ(fakeGraph.open, 0);
}

TEST_F(HsfConversionTest, ExportsTheLoadedGraphUnderTheFileName)
{
    // The HSF file is not created in this test; the fake document only notes the path, so loading
    // succeeds without it.
    fakeGraph.loads = true;
    ASSERT_TRUE(CZKTLGeoTool::CvtHsfToZkg(hsf.wstring(), zkg.wstring()));
    EXPECT_TRUE(std::filesystem::exists(zkg));
    EXPECT_EQ(fakeGraph.exportedPath, zkg.wstring());
    EXPECT_EQ(fakeGraph.modelName, L"model");
    // Only the file name is compared, as the directory depends on where the program runs.
    EXPECT_EQ(std::filesystem::path(fakeGraph.settingsPath).filename(), "CompDisplacement.ini");
    EXPECT_EQ(fakeGraph.version, 4);
    EXPECT_EQ(fakeGraph.open, 0);
}

TEST_F(HsfConversionTest, FailedPreparationOrExportIsAFailure)
{
    fakeGraph.loads = true;
    fakeGraph.prepares = false;
    EXPECT_FALSE(CZKTLGeoTool::CvtHsfToZkg(hsf.wstring(), zkg.wstring()));
    // A failed preparation ends the conversion before the export is asked for.
    EXPECT_TRUE(fakeGraph.exportedPath.empty());

    fakeGraph.prepares = true;
    fakeGraph.exports = false;
    EXPECT_FALSE(CZKTLGeoTool::CvtHsfToZkg(hsf.wstring(), zkg.wstring()));
    // Covers both failed conversions above, since the count is not reset between them.
    EXPECT_EQ(fakeGraph.open, 0);
}

}  // namespace

// The program's graph director: it takes the place of the graph library's, whose
// documents never load.
ZKSmartGraph::IGIDirector* ZKSmartGraph::GetIGIDirector()
{
    // Created on the first call and then shared. The definition stands outside the unnamed
    // namespace, because a function of ZKSmartGraph can only be defined in a namespace that
    // encloses it.
    static FakeGraphDirector director;
    return &director;
}
