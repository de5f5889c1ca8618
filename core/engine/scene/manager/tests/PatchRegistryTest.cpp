/*
 * Checks how CZKUNPatchRegistry turns GUIDs and PBR records into small integer ids and how the
 * values set for them land in the textures of two base materials. A typical test registers GUIDs
 * with AddIds, writes through one of the setters and reads the texels back through Texel. Ids work
 * with or without the textures, whereas values are kept only if they are set after CreateTables.
 * The id tests therefore skip CreateTables, and the value tests call it first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <thread>
#include <vector>

#include "core/engine/scene/manager/CZKUNPatchRegistry.h"
#include "core/engine/scene/manager/tests/TestGuid.h"
#include "core/engine/scene/patch/PatchTexels.h"
#include "platform/engine/Materials.h"
#include "testing/engine/LogCapture.h"

using namespace ZKSmartUnigine;
using Unigine::Image;
using Unigine::Material;
using Unigine::Materials;
using Unigine::Ptr;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKSmartFormat::SZKFTGuid;
using ZKSmartPyramid::SZKTLSimpPbrMat;
using ZKSmartZkg::SZKLGZkgClr;

namespace {

using Float4 = std::array<float, 4>;

// What the shader of a base material reads at a texel.
Float4 Texel(const char* material, const char* texture, const SZKUNTexel& texel) {
    // The material itself is not checked, so both base materials must be loaded before a test
    // calls this. A texture without an image gives -1 in all four channels, which no expectation
    // here contains, so the comparison fails instead of dereferencing a null image.
    const Ptr<Material> m = Materials::get()->findMaterial(material);
    const Ptr<Image> image = m->getTextureImage(m->findTexture(texture));
    if (!image) return {-1, -1, -1, -1};
    const Image::Pixel pixel = image->get2D(texel.x, texel.y);
    return {pixel.f[0], pixel.f[1], pixel.f[2], pixel.f[3]};
}

// Only red and factor1 vary between records. Two records thus differ in exactly what a test passes
// in, which the comparison and capacity tests rely on.
SZKTLSimpPbrMat Pbr(double red, float factor) {
    SZKTLSimpPbrMat record;
    record.color = CZKIMVector(red, 0.5, 0.25);
    record.factor1 = factor;
    record.factor2 = 0.5f;
    record.code = 255;
    return record;
}

// The offsets go into the last column of the first three matrix rows, and the rest stays as
// TSMatrixData sets it up. Each offset therefore comes back as the fourth channel of its row's
// texel.
CZKIMTransf Translation(double x, double y = 0, double z = 0) {
    ZKIM::GeometryPrimitiveResource::TSMatrixData data;
    data[0][3] = x;
    data[1][3] = y;
    data[2][3] = z;
    CZKIMTransf transf;
    transf.SetCADMatrixData(data);
    return transf;
}

// Both materials carry a full set of the tables, so a write that reached just one of them shows up
// when a test loops over this list.
constexpr const char* kBases[] = {"custom_mesh_base", "vir_base"};

SZKFTGuid Guid(int n) {
    return TestGuid(n);
}

// GoogleTest builds a new fixture for each test, so ids start from 1 again every time. The base
// materials come from the Materials singleton and are shared by the tests.
class PatchRegistry : public ::testing::Test {
protected:
    CZKUNPatchRegistry patches;
};

}  // namespace

TEST_F(PatchRegistry, HandsOutIdsFromOneAndNeverAgain) {
    // The 99 already in the list shows that AddIds appends to its output and does not clear it.
    // The repeated Guid(5) gets the id of its first occurrence, giving 1, 2, 1.
    std::vector<std::int32_t> ids = {99};
    EXPECT_TRUE(patches.AddIds({Guid(5), Guid(3), Guid(5)}, ids));
    EXPECT_EQ(ids, (std::vector<std::int32_t>{99, 1, 2, 1}));
    EXPECT_EQ(patches.GetGuid(2), Guid(3));
    // Ids start at 1, so 0 belongs to no GUID and is answered with an empty one.
    EXPECT_EQ(patches.GetGuid(0), SZKFTGuid());

    // Guid(8) was not registered and is passed over. Guid(5) gives up id 1, which is not reused:
    // on its return it gets 3, and id 1 then answers with an empty GUID. An id still held
    // somewhere thus cannot come to mean another instance.
    patches.RemoveIds({Guid(5), Guid(8)});
    ids.clear();
    patches.AddIds({Guid(3), Guid(5)}, ids);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(patches.GetGuid(1), SZKFTGuid());

    std::vector<SZKFTGuid> guids;
    patches.GetGuids(guids);
    EXPECT_EQ(guids, (std::vector<SZKFTGuid>{Guid(3), Guid(5)}));
    // The registry outlives the world's tables.
    patches.CreateTables();
    patches.DropTables();
    ids.clear();
    patches.AddIds({Guid(5)}, ids);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{3}));
}

// Each thread registers its own range of GUIDs, thread 1 for example 2000 to 3999, so all 8000 are
// different. The sorted ids must then be exactly 1 to 8000; a lost update would show as a repeated
// or skipped number.
TEST_F(PatchRegistry, RegistersFromSeveralThreadsWithoutSharingAnId) {
    constexpr int kThreads = 4, kEach = 2000;
    std::vector<std::vector<std::int32_t>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t, &ids] {
            // A thread appends only to its own inner vector, and the outer one got its full size
            // before the threads started. The registry is therefore the only thing the threads
            // change together.
            for (int i = 0; i < kEach; ++i) patches.AddIds({Guid(t * kEach + i)}, ids[size_t(t)]);
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::vector<std::int32_t> all;
    for (const auto& part : ids) all.insert(all.end(), part.begin(), part.end());
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), size_t(kThreads * kEach));
    for (std::size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i], std::int32_t(i + 1));
    EXPECT_FALSE(patches.GetGuid(all.back()).GetText().empty());
}

TEST_F(PatchRegistry, WritesEveryInstanceValueIntoBothTables) {
    patches.CreateTables();
    std::vector<std::int32_t> ids;
    patches.AddIds({Guid(1), Guid(2)}, ids);
    // Guid(9) is not registered, so its transform is dropped while the one for Guid(2) in the same
    // call is written.
    patches.SetTransforms({Guid(2), Guid(9)}, {Translation(4, 6, 7), Translation(5)});
    patches.SetColors({Guid(2)}, {SZKLGZkgClr(255, 0, 0, 255)});
    // Both switches are stored inverted: hidden puts 1 into red, and a flag of false puts 1 into
    // green. Guid(2) is hidden and reads 1, 0; Guid(1) is shown with its flag off and reads 0, 1.
    // An all-zero texel therefore means shown.
    patches.SetVisible({Guid(1), Guid(2)}, {true, false});
    patches.SetFlag({Guid(1)}, {false});
    for (const char* base : kBases) {
        EXPECT_EQ(Texel(base, "patch_transf_row0", PatchTexel(2)), (Float4{1, 0, 0, 4})) << base;
        EXPECT_EQ(Texel(base, "patch_transf_row1", PatchTexel(2)), (Float4{0, 1, 0, 6})) << base;
        EXPECT_EQ(Texel(base, "patch_transf_row2", PatchTexel(2)), (Float4{0, 0, 1, 7})) << base;
        EXPECT_EQ(Texel(base, "patch_color", PatchTexel(2)), (Float4{1, 0, 0, 1})) << base;
        EXPECT_EQ(Texel(base, "patch_visible", PatchTexel(2)), (Float4{1, 0, 0, 0})) << base;
        EXPECT_EQ(Texel(base, "patch_visible", PatchTexel(1)), (Float4{0, 1, 0, 0})) << base;
    }

    // Lists of different lengths change nothing.
    patches.SetColors({Guid(1), Guid(2), Guid(3)}, {SZKLGZkgClr(0, 0, 255, 255), SZKLGZkgClr()});
    // Three GUIDs came with two colours, so the whole call is refused. Guid(1) had no colour
    // written before, and its texel still holds the zeros of the new table.
    EXPECT_EQ(Texel("vir_base", "patch_color", PatchTexel(1)), (Float4{0, 0, 0, 0}));

    // Freed ids are reset at once: shown, white, untransformed.
    patches.RemoveIds({Guid(2)});
    EXPECT_EQ(Texel("custom_mesh_base", "patch_transf_row0", PatchTexel(2)), (Float4{1, 0, 0, 0}));
    EXPECT_EQ(Texel("custom_mesh_base", "patch_color", PatchTexel(2)), (Float4{1, 1, 1, 1}));
    EXPECT_EQ(Texel("custom_mesh_base", "patch_visible", PatchTexel(2)), (Float4{0, 0, 0, 0}));
}

TEST_F(PatchRegistry, WritesReachTheirIdsInAnyOrder) {
    patches.CreateTables();
    std::vector<std::int32_t> ids;
    patches.AddIds({Guid(1), Guid(2), Guid(3), Guid(4), Guid(5), Guid(6)}, ids);
    patches.RemoveIds({Guid(3)});
    // Registration order in runs (1 2, 4 5), out of it (6 first, 1 after 6), a
    // removed GUID after its predecessor and a GUID never registered.
    const std::vector<SZKFTGuid> order = {Guid(6), Guid(1), Guid(2), Guid(3), Guid(4), Guid(5), Guid(7)};
    // The colour encodes the position in the list: entry i gets red 10 * (i + 1), so Guid(6) gets
    // 10 and Guid(5) gets 60. A value that lands on the wrong id can be traced back to its entry.
    std::vector<SZKLGZkgClr> colors;
    for (std::size_t i = 0; i < order.size(); ++i) colors.emplace_back(std::uint8_t(10 * (i + 1)), 0, 0, 255);
    patches.SetColors(order, colors);
    // The values 40 and 70 are absent because they belonged to the removed Guid(3) and the
    // unregistered Guid(7). Id 3 keeps the white of its reset, and texel 7 keeps the zeros of the
    // new table.
    const std::pair<std::int32_t, float> expected[] = {{6, 10}, {1, 20}, {2, 30}, {4, 50}, {5, 60}};
    for (const auto& [id, red] : expected)
        EXPECT_EQ(Texel("custom_mesh_base", "patch_color", PatchTexel(id)), (Float4{red / 255.0f, 0, 0, 1})) << id;
    EXPECT_EQ(Texel("custom_mesh_base", "patch_color", PatchTexel(3)), (Float4{1, 1, 1, 1}));
    EXPECT_EQ(Texel("custom_mesh_base", "patch_color", PatchTexel(7)), (Float4{0, 0, 0, 0}));
}

TEST_F(PatchRegistry, OneGuidWritesAfterEachOtherReachTheirIds) {
    patches.CreateTables();
    std::vector<std::int32_t> ids;
    patches.AddIds({Guid(1), Guid(2), Guid(3), Guid(4), Guid(5)}, ids);
    patches.RemoveIds({Guid(4)});
    // The same GUID again, the next one, a removed one after its predecessor,
    // the one past it, a jump back, a GUID never registered, the last again.
    const int order[] = {2, 2, 3, 4, 5, 1, 9, 1};
    // One call per GUID, so whatever the registry remembers between calls is put to use. Guid(2)
    // is written with 10 and then 20, Guid(1) with 60 and then 80, and the later value must win.
    // The 40 for the removed Guid(4) must not reach its old texel.
    for (std::size_t i = 0; i < std::size(order); ++i)
        patches.SetColors({Guid(order[i])}, {SZKLGZkgClr(std::uint8_t(10 * (i + 1)), 0, 0, 255)});
    const std::pair<std::int32_t, float> expected[] = {{1, 80}, {2, 20}, {3, 30}, {5, 50}};
    for (const auto& [id, red] : expected)
        EXPECT_EQ(Texel("vir_base", "patch_color", PatchTexel(id)), (Float4{red / 255.0f, 0, 0, 1})) << id;
    EXPECT_EQ(Texel("vir_base", "patch_color", PatchTexel(4)), (Float4{1, 1, 1, 1}));
    // A GUID registered after the writes began is found too.
    patches.AddIds({Guid(6)}, ids);
    patches.SetColors({Guid(6)}, {SZKLGZkgClr(0, 255, 0, 255)});
    EXPECT_EQ(Texel("vir_base", "patch_color", PatchTexel(6)), (Float4{0, 1, 0, 1}));
}

TEST_F(PatchRegistry, RegistersPbrRecordsOnceAndWritesOnlyNewOnes) {
    patches.CreateTables();
    std::vector<std::int32_t> ids;
    // PBR ids start at 0, unlike patch ids. A colour that differs by 5e-7 counts as the same
    // record, while a factor that differs by 1e-5 makes a new one, hence 0, 0, 1.
    EXPECT_TRUE(patches.AddPbrMats({Pbr(0.5, 0.25f), Pbr(0.5 + 5e-7, 0.25f), Pbr(0.5, 0.25f + 1e-5f)}, ids));
    EXPECT_EQ(ids, (std::vector<std::int32_t>{0, 0, 1}));
    for (const char* base : kBases) {
        // A record takes two neighbouring texels, the colour in the first and the factors in the
        // second. Id 1 therefore sits at x = 2 and x = 3.
        EXPECT_EQ(Texel(base, "patch_pbrmat", {2, 0}), (Float4{0.5f, 0.5f, 0.25f, 1})) << base;
        EXPECT_EQ(Texel(base, "patch_pbrmat", {3, 0}), (Float4{0.25f + 1e-5f, 0.5f, 1, 1})) << base;
    }
    // Known records write nothing: a texel changed behind the table's back stays.
    const Ptr<Material> m = Materials::get()->findMaterial("custom_mesh_base");
    const Ptr<Image> image = m->getTextureImage(m->findTexture("patch_pbrmat"));
    // Clearing the first texel of record 0 by hand makes a second write visible: had AddPbrMats
    // written the known record again, the colour would be back.
    image->set2D(0, 0, Image::Pixel());
    ids.clear();
    patches.AddPbrMats({Pbr(0.5, 0.25f)}, ids);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{0}));
    EXPECT_EQ(Texel("custom_mesh_base", "patch_pbrmat", {0, 0}), (Float4{0, 0, 0, 0}));
}

TEST_F(PatchRegistry, RefusesPbrRecordsPastTheTable) {
    patches.CreateTables();
    // Ids run from 0 to kMaxPbrId, so kMaxPbrId + 1 records fit and the last of these is one too
    // many. The index serves as factor1 and is small enough to be exact as a float, so no two
    // records are equal.
    std::vector<SZKTLSimpPbrMat> records(std::size_t(kMaxPbrId) + 2);
    for (std::size_t i = 0; i < records.size(); ++i) records[i] = Pbr(0.5, float(i));
    std::vector<std::int32_t> ids;
    LogCapture log;
    EXPECT_FALSE(patches.AddPbrMats(records, ids));
    // The refused record still gets an entry, kNoPbrId, so the ids stay in step with the records.
    ASSERT_EQ(ids.size(), records.size());
    EXPECT_EQ(ids[std::size_t(kMaxPbrId)], kMaxPbrId);
    EXPECT_EQ(ids.back(), kNoPbrId);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("PBR ids up to 524287"), std::string::npos) << log.errors[0];
    // The last id, 524287, has its second texel at 2 * 524287 + 1 = 1048575, which is 1023 * 1024
    // + 1023 and so the last texel of a table 1024 wide. Its first channel is factor1, the
    // record's own index.
    EXPECT_EQ(Texel("custom_mesh_base", "patch_pbrmat", {1023, 1023}), (Float4{float(kMaxPbrId), 0.5f, 1, 1}));
}

TEST_F(PatchRegistry, IdsAndGuidsAnswerEachOther) {
    EXPECT_TRUE(patches.IsEmpty());
    std::vector<std::int32_t> ids;
    patches.AddIds({Guid(4)}, ids);
    EXPECT_FALSE(patches.IsEmpty());
    EXPECT_EQ(patches.GetId(Guid(4)), ids[0]);
    EXPECT_EQ(patches.GetId(Guid(5)), kNoPatchId);
    // A free name gets one id in a batch too, and answers with its name.
    SZKFTGuid named;
    // The text does not have the form of a GUID. Guid(4) already holds id 1, so the batch gives 2,
    // 3 and 2 again for the repeated name.
    named.SetText(L"instance-7");
    ids.clear();
    patches.AddIds({named, Guid(6), named}, ids);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{2, 3, 2}));
    EXPECT_EQ(patches.GetGuid(2).GetText(), L"instance-7");
    EXPECT_EQ(patches.GetId(named), 2);
    // No picking pass runs without a registered instance, nor finds one.
    patches.RemoveIds({Guid(4), named, Guid(6)});
    EXPECT_TRUE(patches.IsEmpty());
    EXPECT_EQ(patches.PickAtScreen(0, 0), SZKFTGuid());
}

TEST_F(PatchRegistry, PatchWritersSkipTablesOutsideAWorld) {
    std::vector<std::int32_t> ids;
    patches.AddIds({Guid(1)}, ids);
    // Values set before CreateTables are dropped and not kept for later. The new table therefore
    // shows zeros for the registered id, and the mesh base stays unblended.
    patches.SetColors({Guid(1)}, {SZKLGZkgClr(1, 2, 3, 4)});
    patches.SetTransparent(true);
    patches.Upload();
    patches.CreateTables();
    EXPECT_EQ(Texel("custom_mesh_base", "patch_color", PatchTexel(ids[0])), (Float4{0, 0, 0, 0}));
    EXPECT_EQ(Materials::get()->findMaterial("custom_mesh_base")->getTransparent(), Material::TRANSPARENT_NONE);
}

TEST_F(PatchRegistry, TransparencyBlendsTheMeshBaseAndLeavesItOneSided) {
    patches.CreateTables();
    const Ptr<Material> mesh = Materials::get()->findMaterial("custom_mesh_base");
    const Ptr<Material> virtualBase = Materials::get()->findMaterial("vir_base");
    // Two-sided drawing is switched on by hand first, otherwise the last check, that the material
    // ends up one-sided, would pass without SetTransparent doing anything.
    mesh->setTwoSided(1);
    patches.SetTransparent(true);
    EXPECT_EQ(mesh->getTransparent(), Material::TRANSPARENT_BLEND);
    EXPECT_EQ(mesh->getBlendSrcFunc(), Material::BLEND_SRC_ALPHA);
    EXPECT_EQ(mesh->getBlendDestFunc(), Material::BLEND_ONE_MINUS_SRC_ALPHA);
    // Only the mesh base is blended; the virtual base keeps its setting even while transparency is
    // on.
    EXPECT_EQ(virtualBase->getTransparent(), Material::TRANSPARENT_NONE);
    patches.SetTransparent(false);
    EXPECT_EQ(mesh->getTransparent(), Material::TRANSPARENT_NONE);
    EXPECT_EQ(mesh->getTwoSided(), 0);
}

