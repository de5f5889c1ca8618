/*
 * Tests the patch table through the images bound to its material, and the registry and comparison
 * of material records. The fixture builds a new table for each test; a setter is called, then the
 * expected texel is read back from the bound image, mostly at positions written out as numbers
 * instead of taken from PatchTexel. Materials outlive the tests, so TearDown empties the texture
 * slots. The registry test needs no engine material and checks look-ups against a plain scan.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/engine/scene/patch/CZKUNPatchTable.h"
#include "core/engine/scene/patch/CZKUNPbrMatRegistry.h"
#include "core/engine/scene/patch/ComparePbrMat.h"
#include "core/engine/scene/patch/PatchTexels.h"
#include "testing/engine/LogCapture.h"

using namespace ZKSmartUnigine;
using Unigine::Image;
using Unigine::Material;
using Unigine::Materials;
using Unigine::Ptr;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKSmartPyramid::SZKTLSimpPbrMat;
using ZKSmartZkg::SZKLGZkgClr;

namespace {

using Float4 = std::array<float, 4>;

// The shift goes into the fourth column, so x, y and z come back as the last channel of rows 0, 1
// and 2. The other entries stay as TSMatrixData builds them, and the tests expect an identity
// there.
CZKIMTransf Translation(double x, double y, double z) {
    CZKIMTransf transf;
    ZKIM::GeometryPrimitiveResource::TSMatrixData data;
    data[0][3] = x;
    data[1][3] = y;
    data[2][3] = z;
    transf.SetCADMatrixData(data);
    return transf;
}

// The arguments follow the order in which ComparePbrMat looks at the fields.
SZKTLSimpPbrMat Pbr(double x, double y, double z, float f1, float f2, int code) {
    SZKTLSimpPbrMat record;
    record.color = CZKIMVector(x, y, z);
    record.factor1 = f1;
    record.factor2 = f2;
    record.code = code;
    return record;
}

// Reads what the material's shader reads: the images bound to its texture slots.
class PatchTable : public ::testing::Test {
protected:
    // The table is a member, so it has already been constructed when this runs; SetUp only fetches
    // the material the tests read from.
    void SetUp() override { material = Materials::get()->findMaterial("custom_mesh_base"); }
    void TearDown() override {
        // Base materials are shared by every test of the program.
        for (const char* name : {"patch_transf_row0", "patch_transf_row1", "patch_transf_row2", "patch_color",
                                 "patch_pbrmat", "patch_visible"})
            material->setTextureImage(material->findTexture(name), Ptr<Image>());
    }

    Ptr<Image> Bound(const std::string& name) const {
        return material->getTextureImage(material->findTexture(name.c_str()));
    }
    // The tests read straight after a setter, without Upload between, so they expect the write to
    // be in the bound image already. The float channels are the ones that fit the RGBA32F format.
    Float4 Texel(const std::string& name, const SZKUNTexel& texel) const {
        const Image::Pixel pixel = Bound(name)->get2D(texel.x, texel.y);
        return {pixel.f[0], pixel.f[1], pixel.f[2], pixel.f[3]};
    }
    Float4 Row(int row, std::int32_t id) const {
        return Texel("patch_transf_row" + std::to_string(row), PatchTexel(id));
    }

    Ptr<Material> material;
    CZKUNPatchTable table{"custom_mesh_base"};
};

// The upper three rows of an identity matrix, one for each row image, with the translation in the
// last channel.
constexpr Float4 kIdentityRows[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

}  // namespace

TEST_F(PatchTable, BindsSixFullSizeFloatImagesWithTheirInitialTexels) {
    ASSERT_TRUE(material);
    for (const char* name : {"patch_transf_row0", "patch_transf_row1", "patch_transf_row2", "patch_color",
                             "patch_pbrmat", "patch_visible"}) {
        const Ptr<Image> image = Bound(name);
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->getWidth(), 1024) << name;
        EXPECT_EQ(image->getHeight(), 1024) << name;
        EXPECT_EQ(image->getFormat(), Image::FORMAT_RGBA32F) << name;
    }
    // The first texel, one off both edges, (1, 1), and the last one, (1023, 1023).
    for (const std::int32_t id : {0, 1025, kMaxPatchId}) {
        for (int r = 0; r < 3; ++r) EXPECT_EQ(Row(r, id), kIdentityRows[r]) << id;
        EXPECT_EQ(Texel("patch_color", PatchTexel(id)), (Float4{0, 0, 0, 0}));
        EXPECT_EQ(Texel("patch_visible", PatchTexel(id)), (Float4{0, 0, 0, 0}));
        // A first channel of 0 means visible, so an image of zeros shows every instance.
        EXPECT_TRUE(table.IsVisible(id));
    }
    for (const std::int32_t pbr : {0, kMaxPbrId}) {
        // The last record, 524287, starts at (1022, 1023), since 524287 % 512 = 511 and 524287 /
        // 512 = 1023; its second texel is the last of the image.
        SZKUNTexel texel = PbrTexel(pbr);
        EXPECT_EQ(Texel("patch_pbrmat", texel), (Float4{0, 0, 0, 1}));
        ++texel.x;
        EXPECT_EQ(Texel("patch_pbrmat", texel), (Float4{0, 0, 0, 1}));
    }
}

TEST_F(PatchTable, WritesEachIdAtItsTexelUpToTheLastOne) {
    struct Case {
        std::int32_t id;
        int x, y;
    };
    // The ids sit on both sides of a row's end: 1023 is the last column of row 0 and 1024 wraps to
    // column 0 of row 1.
    const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {1023, 1023, 0}, {1024, 0, 1}, {1025, 1, 1}, {kMaxPatchId, 1023, 1023}};
    for (const Case& c : cases) {
        // A shift made from the id tells a texel written for one id from that of another. Even
        // 1048575.5 needs only 21 significant bits, so the float in the image holds it exactly.
        const double shift = c.id + 0.5;
        ASSERT_TRUE(table.SetTransforms({c.id}, {Translation(shift, 2, 3)}));
        // Bytes are scaled by 255, so 51 becomes 0.2.
        ASSERT_TRUE(table.SetColors({c.id}, {SZKLGZkgClr(255, 0, 51, 255)}));
        ASSERT_TRUE(table.SetHidden({c.id}, {true}));
        const SZKUNTexel texel{c.x, c.y};
        EXPECT_EQ(Texel("patch_transf_row0", texel), (Float4{1, 0, 0, float(shift)})) << c.id;
        EXPECT_EQ(Texel("patch_transf_row1", texel), (Float4{0, 1, 0, 2})) << c.id;
        EXPECT_EQ(Texel("patch_transf_row2", texel), (Float4{0, 0, 1, 3})) << c.id;
        EXPECT_EQ(Texel("patch_color", texel), (Float4{1, 0, 0.2f, 1})) << c.id;
        // Hiding sets the first channel to 1 and leaves the others at 0.
        EXPECT_EQ(Texel("patch_visible", texel), (Float4{1, 0, 0, 0})) << c.id;
        EXPECT_FALSE(table.IsVisible(c.id));
    }
}

TEST_F(PatchTable, WritesPbrRecordsIntoTwoNeighbouringTexels) {
    struct Case {
        std::int32_t id;
        int x, y;
    };
    // A row holds 512 records: 511 starts at column 2 * 511 = 1022, 512 opens row 1, and 513
    // follows two columns on.
    const Case cases[] = {{0, 0, 0}, {511, 1022, 0}, {512, 0, 1}, {513, 2, 1}, {kMaxPbrId, 1022, 1023}};
    for (const Case& c : cases) {
        // The first texel takes the colour and a 1; the second takes both factors as they are, the
        // code over 255 (51 gives 0.2) and a 1. The id serves as second factor to tell the records
        // apart, and 524287 is still exact as a float.
        ASSERT_TRUE(table.SetPbrMats({c.id}, {Pbr(0.25, 0.5, 0.75, 0.125f, float(c.id), 51)}));
        EXPECT_EQ(Texel("patch_pbrmat", {c.x, c.y}), (Float4{0.25f, 0.5f, 0.75f, 1})) << c.id;
        EXPECT_EQ(Texel("patch_pbrmat", {c.x + 1, c.y}), (Float4{0.125f, float(c.id), 0.2f, 1})) << c.id;
    }
}

TEST_F(PatchTable, RefusesIdsPastTheTablesAndWritesNothing) {
    // Taken before the refused calls, so that a write clamped to the last texel would show.
    const Float4 lastColor = Texel("patch_color", PatchTexel(kMaxPatchId));
    struct Case {
        std::vector<std::int32_t> ids;
    };
    // One past the end, one below zero, and a list whose first id is valid: checking must finish
    // before the first write, or id 5 would be changed.
    const Case cases[] = {{{kMaxPatchId + 1}}, {{-1}}, {{5, kMaxPatchId + 1}}};
    for (const Case& c : cases) {
        LogCapture log;
        const std::vector<CZKIMTransf> transforms(c.ids.size(), Translation(9, 9, 9));
        const std::vector<SZKLGZkgClr> colors(c.ids.size(), SZKLGZkgClr(9, 9, 9, 9));
        const std::vector<bool> flags(c.ids.size(), true);
        EXPECT_FALSE(table.SetTransforms(c.ids, transforms));
        EXPECT_FALSE(table.SetColors(c.ids, colors));
        EXPECT_FALSE(table.SetHidden(c.ids, flags));
        EXPECT_FALSE(table.SetFlag(c.ids, flags));
        EXPECT_FALSE(table.SetHighlight(c.ids, flags));
        EXPECT_FALSE(table.ResetIds(c.ids));
        // Each of the six refused calls logs one error, whatever the length of its list.
        EXPECT_EQ(log.errors.size(), 6u);
        ASSERT_FALSE(log.errors.empty());
        EXPECT_NE(log.errors[0].find("outside the table"), std::string::npos) << log.errors[0];
    }
    // The valid id 5 of the mixed list was not written either.
    EXPECT_EQ(Row(0, 5), kIdentityRows[0]);
    EXPECT_EQ(Texel("patch_color", PatchTexel(kMaxPatchId)), lastColor);
    EXPECT_TRUE(table.IsVisible(5));

    LogCapture log;
    EXPECT_FALSE(table.SetPbrMats({kMaxPbrId + 1}, {Pbr(1, 1, 1, 1, 1, 1)}));
    // A query outside the table answers not visible and logs an error as well, which makes two
    // with the refused write.
    EXPECT_FALSE(table.IsVisible(kMaxPatchId + 1));
    EXPECT_EQ(log.errors.size(), 2u);
    // This is the second texel of the last valid record, still at its initial value.
    EXPECT_EQ(Texel("patch_pbrmat", {1023, 1023}), (Float4{0, 0, 0, 1}));
}

TEST_F(PatchTable, RefusesEmptyAndMismatchedLists) {
    LogCapture log;
    // Three ids with two colours are refused as a whole; the first two are not written either, as
    // the texel of id 1 shows below.
    EXPECT_FALSE(table.SetColors({1, 2, 3}, {SZKLGZkgClr(), SZKLGZkgClr()}));
    EXPECT_FALSE(table.SetTransforms({}, {}));
    EXPECT_FALSE(table.SetHidden({}, {}));
    EXPECT_FALSE(table.SetPbrMats({1}, {}));
    EXPECT_EQ(Texel("patch_color", PatchTexel(1)), (Float4{0, 0, 0, 0}));
    // Unlike the setters, a reset of no ids succeeds.
    EXPECT_TRUE(table.ResetIds({}));
}

TEST_F(PatchTable, AnIdentityTransformPutsAMovedInstanceBackInPlace) {
    ASSERT_TRUE(table.SetTransforms({7}, {Translation(1, 2, 3)}));
    // An identity has to be written like any other transform: skipping it as no change would leave
    // the instance at (1, 2, 3).
    ASSERT_TRUE(table.SetTransforms({7}, {CZKIMTransf()}));
    for (int r = 0; r < 3; ++r) EXPECT_EQ(Row(r, 7), kIdentityRows[r]);
}

TEST_F(PatchTable, VisibilityWritersChangeOnlyTheirChannel) {
    ASSERT_TRUE(table.SetHidden({3}, {true}));
    ASSERT_TRUE(table.SetHighlight({3}, {true}));
    ASSERT_TRUE(table.SetFlag({3}, {true}));
    // Hidden is the first channel; the second and fourth belong to highlight and flag, and the
    // third stays 0.
    EXPECT_EQ(Texel("patch_visible", PatchTexel(3)), (Float4{1, 1, 0, 1}));
    ASSERT_TRUE(table.SetHidden({3}, {false}));
    EXPECT_EQ(Texel("patch_visible", PatchTexel(3)), (Float4{0, 1, 0, 1}));
    // Visibility depends on hidden alone, so a highlighted and flagged instance still counts as
    // visible.
    EXPECT_TRUE(table.IsVisible(3));
}

TEST_F(PatchTable, ResetIdsShowsWhiteUnhighlightedUntransformed) {
    ASSERT_TRUE(table.SetTransforms({9}, {Translation(4, 5, 6)}));
    ASSERT_TRUE(table.SetHidden({9}, {true}));
    ASSERT_TRUE(table.SetHighlight({9}, {true}));
    ASSERT_TRUE(table.ResetIds({9}));
    for (int r = 0; r < 3; ++r) EXPECT_EQ(Row(r, 9), kIdentityRows[r]);
    // A reset differs from a new table here: colour texels start as (0, 0, 0, 0), but a reset
    // writes opaque white.
    EXPECT_EQ(Texel("patch_color", PatchTexel(9)), (Float4{1, 1, 1, 1}));
    EXPECT_EQ(Texel("patch_visible", PatchTexel(9)), (Float4{0, 0, 0, 0}));
}

TEST_F(PatchTable, UploadBindsAgainOnlyTheKindsThatChanged) {
    const Ptr<Image> colors = Bound("patch_color");
    const Ptr<Image> visible = Bound("patch_visible");
    // A foreign image in a slot acts as a marker: it stays until Upload binds the table's own
    // image there again.
    const Ptr<Image> stranger = Image::create();
    material->setTextureImage(material->findTexture("patch_color"), stranger);
    material->setTextureImage(material->findTexture("patch_visible"), stranger);
    table.Upload();
    // Nothing was set since the table was built, so this first Upload has nothing to bind.
    EXPECT_EQ(Bound("patch_color"), stranger);

    ASSERT_TRUE(table.SetColors({1}, {SZKLGZkgClr()}));
    table.Upload();
    // Only the colours were written, so their image returns while the visibility slot keeps the
    // marker.
    EXPECT_EQ(Bound("patch_color"), colors);
    EXPECT_EQ(Bound("patch_visible"), stranger);
    material->setTextureImage(material->findTexture("patch_color"), stranger);
    table.Upload();
    // The Upload before has used up the change, so another one without a new write leaves the slot
    // alone.
    EXPECT_EQ(Bound("patch_color"), stranger);
    material->setTextureImage(material->findTexture("patch_visible"), visible);
}

TEST(ComparePbrMat, RecordsWithinAMillionthAreOne) {
    const SZKTLSimpPbrMat base = Pbr(0.5, 0.5, 0.5, 0.25f, 0.25f, 3);
    const auto less = [](const SZKTLSimpPbrMat& a, const SZKTLSimpPbrMat& b) { return ComparePbrMat(a, b); };
    // Equality is not being less either way round, the same test the registry applies to its
    // candidates.
    const auto same = [&](const SZKTLSimpPbrMat& other) { return !less(base, other) && !less(other, base); };
    // Two fields are off by 5e-7 in opposite directions; each is judged alone and stays within
    // 1e-6.
    EXPECT_TRUE(same(Pbr(0.5 + 5e-7, 0.5 - 5e-7, 0.5, 0.25f, 0.25f, 3)));
    EXPECT_FALSE(same(Pbr(0.5, 0.5, 0.5, 0.25f, 0.25f + 1e-5f, 3)));
    EXPECT_FALSE(same(Pbr(0.5, 0.5, 0.5, 0.25f, 0.25f, 4)));
    // The first differing field decides.
    EXPECT_TRUE(less(Pbr(0.4, 0.9, 0.9, 1, 1, 9), base));
    // The code decides only because the five fields before it tie.
    EXPECT_TRUE(less(base, Pbr(0.5, 0.5, 0.5, 0.25f, 0.25f, 4)));
}

// Records 0.8e-6 apart chain equal neighbours that are not equal to each
// other; in whatever order they are registered, a look-up answers the first
// registered record equal to it, as a scan of all records would.
TEST(CZKUNPbrMatRegistry, LookUpsAnswerTheFirstEqualRecordWhateverTheOrderOfRegistration) {
    std::vector<SZKTLSimpPbrMat> records;
    // x grows by 0.8e-6, so records 0 and 1 are equal while 0 and 2, 1.6e-6 apart, are not. The y
    // of odd records is 0.9e-6 lower, still within the tolerance, which makes the search range
    // over several values in a second field.
    for (int i = 0; i < 5; ++i) records.push_back(Pbr(0.5 + i * 0.8e-6, 0.5 - (i % 2) * 0.9e-6, 0.5, 0.25f, 0.25f, 3));
    records.push_back(Pbr(0.5, 0.5, 0.5, 0.25f, 0.25f, 4));
    std::vector<SZKTLSimpPbrMat> probes = records;
    // This x is 0.4e-6 from records 1 and 2 and 1.2e-6 or more from the others of the chain, so it
    // can match only those two.
    probes.push_back(Pbr(0.5 + 1.2e-6, 0.5, 0.5, 0.25f, 0.25f, 3));
    // Past the chain's end at 3.2e-6 by 5.8e-6, so no record matches.
    probes.push_back(Pbr(0.5 + 9e-6, 0.5, 0.5, 0.25f, 0.25f, 3));
    probes.push_back(Pbr(std::nan(""), 0.5, 0.5, 0.25f, 0.25f, 3));
    const auto equal = [](const SZKTLSimpPbrMat& a, const SZKTLSimpPbrMat& b) {
        return !ComparePbrMat(a, b) && !ComparePbrMat(b, a);
    };
    // next_permutation ends after the last order in sequence, so starting from the sorted one
    // covers all 720.
    std::vector<int> order = {0, 1, 2, 3, 4, 5};
    do {
        CZKUNPbrMatRegistry registry;
        std::vector<SZKTLSimpPbrMat> registered;
        for (int i : order) {
            // Add expects that no equal record is present. In the order 0 to 5, records 1 and 3
            // are skipped as equal to 0 and 2, and records 0, 2, 4 and 5 get the ids 0 to 3.
            if (registry.Find(records[i]) >= 0) continue;
            EXPECT_EQ(registry.Add(records[i]), std::int32_t(registered.size()));
            registered.push_back(records[i]);
        }
        for (const SZKTLSimpPbrMat& probe : probes) {
            // The scan stops at the first match, which is the lowest id. If record 2 was
            // registered before record 0, a probe with record 1 equals both and must get the id of
            // record 2, although record 0 comes first in the map. The NaN probe is compared with x
            // as 0, because ComparePbrMat itself takes a NaN difference for a tie.
            std::int32_t expected = -1;
            for (std::size_t id = 0; id < registered.size() && expected < 0; ++id)
                if (equal(std::isnan(probe.color.GetX()) ? Pbr(0, 0.5, 0.5, 0.25f, 0.25f, 3) : probe, registered[id]))
                    expected = std::int32_t(id);
            EXPECT_EQ(registry.Find(probe), expected) << probe.color.GetX() - 0.5;
        }
    } while (std::next_permutation(order.begin(), order.end()));
}
