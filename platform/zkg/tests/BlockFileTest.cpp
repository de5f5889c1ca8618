/*
 * Round-trips block files through the saver and the reader, and checks that damaged or foreign
 * bytes are refused. Most tests share a small fixture file that is written into memory, opened
 * through a stream over that memory and compared record by record with the content it was made
 * from. Reading starts with Init, goes on to a component by floor and position, and then to its
 * geometries through the locators the component carries; identified geometries are fetched by
 * name. The other tests build their own content: a large file read out of order, a file on disk
 * and a geometry nested too deeply.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/format/CZKFTAllocBufferOutStream.h"
#include "platform/format/CZKFTFileInStream.h"
#include "platform/format/CZKFTFileOutStream.h"
#include "platform/format/CZKFTReadBufferInStream.h"
#include "platform/zkg/CZKLGBlockReader.h"
#include "platform/zkg/CZKLGBlockSaver.h"
#include "platform/zkg/tests/ZkgFixture.h"
#include "testing/TempDir.h"

namespace {

using namespace ZKSmartZkg;
using zkgtest::bytesOf;

// Reads everything the file holds; false at the first refusal.
bool readsCompletely(const std::vector<std::uint8_t>& file)
{
    ZKSmartFormat::CZKFTReadBufferInStream stream(file.data(), static_cast<std::int64_t>(file.size()));
    CZKLGBlockReader reader;
    if (!reader.Init(&stream, 10000, 10000))
        return false;
    // Geometry is loaded on demand, so a successful Init does not vouch for it. The loops
    // therefore fetch each component and then each geometry that its entries point to.
    for (unsigned f = 0; f < reader.GetFloorNum(); ++f) {
        for (unsigned c = 0; c < reader.GetFloorCompNum(f); ++c) {
            SZKLGZkgComp comp;
            if (!reader.GetCompByIndex({static_cast<int>(f), static_cast<int>(c)}, comp))
                return false;
            for (auto& entry : comp.geos)
                if (!reader.GetGeoByIndex(entry.index, entry.geo))
                    return false;
        }
    }
    // The loops reach only geometries held by components. The two identified ones have to be asked
    // for by name, or damage to them could go unnoticed.
    SZKLGZkgGeo geo;
    return reader.GetGeoByIdentification(L"tex-1", geo) && reader.GetGeoByIdentification(L"mesh-1", geo);
}

// GoogleTest constructs a new object of this class for each TEST_F, so a test may change its
// fixture or file without affecting the others.
class BlockFileTest : public ::testing::Test
{
protected:
    zkgtest::Fixture fixture = zkgtest::makeFixture();
    // Members are initialised in the order of their declaration. The file is written from the
    // fixture, so it has to stay below it.
    std::vector<std::uint8_t> file = zkgtest::writeFixture(fixture);
};

TEST_F(BlockFileTest, ReadsBackWhatTheSaverWrote)
{
    ZKSmartFormat::CZKFTReadBufferInStream stream(file.data(), static_cast<std::int64_t>(file.size()));
    CZKLGBlockReader reader;
    ASSERT_TRUE(reader.Init(&stream, 10000, 10000));

    SZKLGZkgBlockHeadInfo head;
    reader.GetHeadInfo(head);
    EXPECT_EQ(bytesOf(head), bytesOf(fixture.head));
    EXPECT_EQ(head.modelName, L"模型");

    ASSERT_EQ(reader.GetFloorNum(), 2u);
    EXPECT_EQ(reader.GetFloorNameByIndex(0), L"F1");
    EXPECT_EQ(reader.GetFloorNameByIndex(1), L"F2");
    EXPECT_EQ(reader.GetFloorCompNum(0), 2u);
    EXPECT_EQ(reader.GetFloorCompNum(1), 1u);

    // Floors group the components in order of first appearance.
    const std::pair<SZKLGCompIndex, std::size_t> expected[] = {{{0, 0}, 0}, {{0, 1}, 2}, {{1, 0}, 1}};
    // The fixture holds its components in the order F1, F2, F1. Floor 0 is therefore F1 with
    // fixture components 0 and 2, and floor 1 is F2 with component 1.
    for (const auto& [index, fixtureComp] : expected) {
        SZKLGZkgComp comp;
        ASSERT_TRUE(reader.GetCompByIndex(index, comp));
        // A copy, because the block numbers are patched into it below while the fixture stays as
        // it was made.
        SZKLGZkgComp original = fixture.comps[fixtureComp];
        ASSERT_EQ(comp.geos.size(), original.geos.size());
        for (std::size_t g = 0; g < comp.geos.size(); ++g) {
            EXPECT_TRUE(comp.geos[g].geo.trangles.empty()) << "geometry is loaded on demand";
            EXPECT_GE(comp.geos[g].index.block, 0);
            // The block number is known only once the file is written, so it is taken over from
            // the component read back. The other parts of the locator stay as the fixture set them
            // and have to match by themselves.
            original.geos[g].index.block = comp.geos[g].index.block;
        }
        // The bytes of a component leave out the content of its geometries, which is why the next
        // loop loads and compares each geometry separately.
        EXPECT_EQ(bytesOf(comp), bytesOf(original));
        EXPECT_EQ(comp.attr.properties.at(L"材质"), L"混凝土");
        EXPECT_EQ(comp.bimGuid.text, L"name-not-a-guid");

        for (std::size_t g = 0; g < comp.geos.size(); ++g) {
            SZKLGZkgGeo geo;
            ASSERT_TRUE(reader.GetGeoByIndex(comp.geos[g].index, geo));
            EXPECT_EQ(bytesOf(geo), bytesOf(original.geos[g].geo));
        }
    }

    for (const auto& [identification, stored] : fixture.identified) {
        SZKLGZkgGeo geo;
        ASSERT_TRUE(reader.GetGeoByIdentification(identification, geo));
        EXPECT_EQ(bytesOf(geo), bytesOf(stored));
    }
    SZKLGZkgGeo texture;
    ASSERT_TRUE(reader.GetGeoByIdentification(L"tex-1", texture));
    ASSERT_EQ(texture.imageStreams.size(), 1u);
    EXPECT_EQ(texture.imageStreams[0].format, L"png");
    // Entry 0 of the identified list is tex-1, so this index depends on the order in which
    // makeFixture fills the list.
    EXPECT_EQ(texture.imageStreams[0].data, fixture.identified[0].second.imageStreams[0].data);
    // The raw image is 2 x 1 pixels with four bytes each, which makes 8.
    EXPECT_EQ(texture.images[0].pixels.size(), 8u);
}

TEST_F(BlockFileTest, RefusesWhatTheFileDoesNotHold)
{
    ZKSmartFormat::CZKFTReadBufferInStream stream(file.data(), static_cast<std::int64_t>(file.size()));
    CZKLGBlockReader reader;
    ASSERT_TRUE(reader.Init(&stream, 10000, 10000));
    SZKLGZkgComp comp;
    // One index for each way to miss: a floor below and above the range 0 to 1, a component just
    // past the two on floor 0, a negative component, and one past the single component on floor 1.
    const SZKLGCompIndex missingComps[] = {{-1, 0}, {2, 0}, {0, 2}, {0, -1}, {1, 1}};
    for (const auto& index : missingComps)
        EXPECT_FALSE(reader.GetCompByIndex(index, comp)) << index.floor << "," << index.comp;
    EXPECT_EQ(reader.GetFloorCompNum(7), 0u);
    EXPECT_EQ(reader.GetFloorNameByIndex(7), L"");

    SZKLGZkgGeo geo;
    // The geometry starts out with one triangle set, so that finding it empty afterwards proves
    // that a failed read clears its output.
    geo.trangles.resize(1);
    SZKLGZkgGeoIndex index;
    index.block = 99;
    EXPECT_FALSE(reader.GetGeoByIndex(index, geo));
    EXPECT_TRUE(geo.trangles.empty());
    EXPECT_FALSE(reader.GetGeoByIdentification(L"absent", geo));
}

TEST_F(BlockFileTest, SaysWhyACallFailed)
{
    ZKSmartFormat::CZKFTReadBufferInStream stream(file.data(), static_cast<std::int64_t>(file.size()));
    CZKLGBlockReader reader;
    ASSERT_TRUE(reader.Init(&stream, 10000, 10000));
    EXPECT_EQ(reader.GetLastError(), "");
    SZKLGZkgComp comp;
    EXPECT_FALSE(reader.GetCompByIndex({2, 0}, comp));
    EXPECT_EQ(reader.GetLastError(), "no floor 2");
    EXPECT_FALSE(reader.GetCompByIndex({0, 5}, comp));
    EXPECT_EQ(reader.GetLastError(), "no component 5 on floor 0");
    SZKLGZkgGeo geo;
    EXPECT_FALSE(reader.GetGeoByIdentification(L"absent", geo));
    // The wording of this reason is left open; only its presence is checked.
    EXPECT_NE(reader.GetLastError(), "");
    EXPECT_TRUE(reader.GetCompByIndex({0, 0}, comp));
    EXPECT_EQ(reader.GetLastError(), "") << "a success clears the reason";

    // Each input gets one step further than the one before. The 40 bytes are refused for their
    // length, the 200 zeros are long enough but have the wrong start, and the last keeps a good
    // start but lacks its final byte, so its end no longer reads as a trailer.
    const std::pair<std::vector<std::uint8_t>, std::string> broken[] = {
        {std::vector<std::uint8_t>(file.begin(), file.begin() + 40), "too small"},
        {std::vector<std::uint8_t>(200, 0), "file header"},
        {std::vector<std::uint8_t>(file.begin(), file.end() - 1), "trailer"},
    };
    for (const auto& [bytes, reason] : broken) {
        ZKSmartFormat::CZKFTReadBufferInStream in(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        CZKLGBlockReader refusing;
        EXPECT_FALSE(refusing.Init(&in, 10000, 10000));
        EXPECT_NE(refusing.GetLastError().find(reason), std::string::npos) << refusing.GetLastError();
    }

    // A flipped bit in the payload of the head block, which starts after the 16-byte file header.
    std::vector<std::uint8_t> damaged = file;
    damaged[40] ^= 1;
    ZKSmartFormat::CZKFTReadBufferInStream in(damaged.data(), static_cast<std::int64_t>(damaged.size()));
    CZKLGBlockReader checking;
    EXPECT_FALSE(checking.Init(&in, 10000, 10000));
    // The reason names the start of the block, 16, and not the changed byte 40, since the checksum
    // can tell only that the block as a whole is wrong.
    EXPECT_EQ(checking.GetLastError(), "header record: block at offset 16 fails its CRC check");
}

// Components whose blocks together span many read windows, and one geometry
// larger than a window, read back in an order that jumps back and forth.
TEST(BlockReaderTest, ReadsLargeFilesInAnyOrder)
{
    constexpr int kComps = 60;
    // The component number goes into the coordinates, so geometry returned for the wrong component
    // fails the comparison.
    auto triangles = [](int comp, int count) {
        SZKLGZkgGeoTrangle set;
        for (int i = 0; i < count; ++i) {
            set.positions.push_back({comp + i * 0.5, i * 0.25, -comp * 1.0});
            set.normals.push_back({0, 0, 1});
            set.indices.push_back(i);
        }
        return set;
    };
    std::vector<SZKLGZkgComp> comps(kComps);
    for (int c = 0; c < kComps; ++c) {
        // No floor name is set, so all the components end up on one floor, index 0.
        comps[c].name = L"comp " + std::to_wstring(c);
        comps[c].geos.emplace_back();
        // Sizes grow from 400 vertices for component 0 to 2760 for component 59; component 30
        // stands out with 20000.
        comps[c].geos.back().geo.trangles.push_back(triangles(c, c == 30 ? 20000 : 400 + 40 * c));
    }
    ZKSmartFormat::SZKFTAllocBuffer buffer{};
    std::vector<std::uint8_t> file;
    {
        ZKSmartFormat::CZKFTAllocBufferOutStream out(&buffer);
        CZKLGBlockSaver saver(4);
        ASSERT_TRUE(saver.Init(&out, SZKLGZkgBlockHeadInfo(), "", 1000));
        for (const auto& comp : comps)
            ASSERT_TRUE(saver.AddComp(comp));
        ASSERT_TRUE(saver.WriteEnd());
        const auto* bytes = static_cast<const std::uint8_t*>(buffer.data);
        // Tell gives the number of bytes written. They are copied out before the buffer is freed.
        file.assign(bytes, bytes + out.Tell());
        std::free(buffer.data);
    }

    ZKSmartFormat::CZKFTReadBufferInStream stream(file.data(), static_cast<std::int64_t>(file.size()));
    CZKLGBlockReader reader;
    ASSERT_TRUE(reader.Init(&stream, 10000, 10000));
    ASSERT_EQ(reader.GetFloorCompNum(0), static_cast<unsigned>(kComps));
    for (int step = 0; step < kComps; ++step) {
        // Even steps walk down from 59 to 30 while odd steps jump by sevens modulo 60, so the
        // order begins 59, 7, 58, 21, 57, 35. The large component 30 is reached at step 58.
        const int c = step % 2 == 0 ? kComps - 1 - step / 2 : (step * 7) % kComps;
        SZKLGZkgComp comp;
        ASSERT_TRUE(reader.GetCompByIndex({0, c}, comp)) << reader.GetLastError();
        EXPECT_EQ(comp.name, comps[c].name);
        ASSERT_TRUE(reader.GetGeoByIndex(comp.geos.front().index, comp.geos.front().geo)) << reader.GetLastError();
        EXPECT_EQ(bytesOf(comp.geos.front().geo), bytesOf(comps[c].geos.front().geo)) << "component " << c;
    }
}

TEST_F(BlockFileTest, RejectsTruncatedFiles)
{
    // The cuts lie on and around the boundaries: inside and just after the 16-byte file header, in
    // the middle, and one byte before, at and inside the 16-byte trailer.
    const std::size_t cuts[] = {0, 1, 15, 16, 40, file.size() / 2, file.size() - 17, file.size() - 16, file.size() - 1};
    for (std::size_t cut : cuts) {
        std::vector<std::uint8_t> truncated(file.begin(), file.begin() + cut);
        ZKSmartFormat::CZKFTReadBufferInStream stream(truncated.data(), static_cast<std::int64_t>(truncated.size()));
        CZKLGBlockReader reader;
        EXPECT_FALSE(reader.Init(&stream, 10000, 10000)) << "cut at " << cut;
        // A refused Init leaves the reader without floors, not with part of the file's content.
        EXPECT_EQ(reader.GetFloorNum(), 0u);
    }
}

TEST_F(BlockFileTest, DetectsEveryFlippedBit)
{
    // The untouched file has to read completely first; otherwise a reader that refuses everything
    // would pass the loop below.
    ASSERT_TRUE(readsCompletely(file));
    // This is a sample of the bits. Since 5 and 8 share no factor, offsets 0, 5, 10, 15, 20, 25,
    // 30, 35 flip bits 0, 5, 2, 7, 4, 1, 6, 3, so each bit position is hit once in 40 bytes.
    for (std::size_t at = 0; at < file.size(); at += 5) {
        std::vector<std::uint8_t> damaged = file;
        damaged[at] ^= static_cast<std::uint8_t>(1u << (at % 8));
        EXPECT_FALSE(readsCompletely(damaged)) << "flip at byte " << at;
    }
}

TEST_F(BlockFileTest, RejectsOtherFormats)
{
    // Constant bytes of both extremes, and a buffer that begins with the signature of a ZIP
    // archive.
    const std::vector<std::vector<std::uint8_t>> others = {
        std::vector<std::uint8_t>(200, 0),
        std::vector<std::uint8_t>(200, 0xFF),
        {'P', 'K', 3, 4, 20, 0, 0, 0, 8, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
         21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47,
         48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64},
    };
    for (const auto& other : others) {
        ZKSmartFormat::CZKFTReadBufferInStream stream(other.data(), static_cast<std::int64_t>(other.size()));
        CZKLGBlockReader reader;
        EXPECT_FALSE(reader.Init(&stream, 10000, 10000));
    }
    // A file that is only its own header and trailer, with no index in between.
    std::vector<std::uint8_t> hollow(file.begin(), file.begin() + 16);
    // Header and trailer are taken unchanged from a good file. With the 40 zeros inserted between
    // them the result is 72 bytes long.
    hollow.insert(hollow.end(), file.end() - 16, file.end());
    hollow.insert(hollow.begin() + 16, 40, 0);
    ZKSmartFormat::CZKFTReadBufferInStream stream(hollow.data(), static_cast<std::int64_t>(hollow.size()));
    CZKLGBlockReader reader;
    EXPECT_FALSE(reader.Init(&stream, 10000, 10000));
}

TEST(BlockSaverTest, WritesAndReadsAFileOnDisk)
{
    const TempDir dir("zkg-saver-test");
    const std::string path = dir.file("model.zkg");
    const zkgtest::Fixture fixture = zkgtest::makeFixture();
    {
        // Stream and saver go out of scope before the file is opened for reading. The saver is
        // declared second and so is destroyed first, while its stream still exists.
        ZKSmartFormat::CZKFTFileOutStream out;
        ASSERT_TRUE(out.Open(path));
        CZKLGBlockSaver saver(4);
        ASSERT_TRUE(saver.Init(&out, fixture.head, "", 1000));
        // This component holds just a line and refers to no identified geometry, so it can be
        // written alone. Its floor F2 becomes index 0, because indices follow first appearance and
        // not the floor order stored in the component.
        ASSERT_TRUE(saver.AddComp(fixture.comps[1]));
        ASSERT_TRUE(saver.WriteEnd());
        EXPECT_FALSE(saver.AddComp(fixture.comps[1])) << "a finished file takes nothing more";
    }
    ZKSmartFormat::CZKFTFileInStream in;
    ASSERT_TRUE(in.Open(path));
    CZKLGBlockReader reader;
    ASSERT_TRUE(reader.Init(&in, 10000, 10000));
    EXPECT_EQ(reader.GetFloorNum(), 1u);
    EXPECT_EQ(reader.GetFloorNameByIndex(0), L"F2");
}

TEST(BlockSaverTest, RefusesNestingBeyondTheFormat)
{
    SZKLGZkgGeo geo;
    SZKLGZkgGeo* level = &geo;
    // Builds a chain of 70 sub-geometries, beyond the 64 of kMaxSubGeoDepth. The pointer to the
    // current level stays valid because each vector receives a single element and is not touched
    // again.
    for (int depth = 0; depth < 70; ++depth) {
        level->subGeos.emplace_back();
        level = &level->subGeos.back().geo;
    }
    ZKSmartFormat::SZKFTAllocBuffer buffer;
    {
        ZKSmartFormat::CZKFTAllocBufferOutStream stream(&buffer);
        CZKLGBlockSaver saver(4);
        ASSERT_TRUE(saver.Init(&stream, SZKLGZkgBlockHeadInfo(), "", 1000));
        EXPECT_FALSE(saver.AddIdentificationGeo(L"deep", geo));
        // The refusal sticks: after a geometry that could not be stored, the file cannot be
        // finished either.
        EXPECT_FALSE(saver.WriteEnd());
    }
    std::free(buffer.data);
}

}  // namespace
