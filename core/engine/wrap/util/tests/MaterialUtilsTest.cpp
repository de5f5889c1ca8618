/*
 * Checks that materials are derived from the right base, that an existing name wins over the
 * requested base, and that failures give an empty handle. The registry is shared by all tests, so
 * the fixture records what each test derives and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine/wrap/util/MaterialUtils.h"

using namespace ZKSmartUnigine;
using Unigine::Material;
using Unigine::Materials;
using Unigine::Ptr;
using Unigine::UGUID;

namespace {

// Removes the materials a test derived.
class MaterialUtilsTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so a leftover name can't be found by a later test.
    void TearDown() override {
        for (const UGUID& guid : made) Materials::get()->removeMaterial(guid);
    }
    // Only editable materials are recorded, which keeps others out of the cleanup. An empty handle
    // passes through for the caller to check.
    Ptr<Material> track(const Ptr<Material>& m) {
        if (m && m->isEditable()) made.push_back(m->getGUID());
        return m;
    }
    std::vector<UGUID> made;
};

}  // namespace

TEST_F(MaterialUtilsTest, DerivesFromTheBaseOfEachKind) {
    struct Case {
        int kind;
        const char* base;
    };
    const Case cases[] = {{0, "mesh_base"}, {1, "decal_base"}, {2, "gui_base"}};
    for (const Case& c : cases) {
        const std::string name = std::string("derived_") + c.base;
        const Ptr<Material> m = track(CreateMaterialByKind(name, c.kind));
        ASSERT_TRUE(m) << c.base;
        EXPECT_EQ(std::string(m->getName()), name);
        EXPECT_EQ(std::string(m->getParent()->getName()), c.base);
        EXPECT_EQ(Materials::get()->findMaterial(name.c_str()), m);
    }
}

TEST_F(MaterialUtilsTest, AnExistingMaterialIsReturnedWhateverItsBase) {
    const Ptr<Material> gui = track(CreateMaterialByKind("shared_name", 2));
    ASSERT_TRUE(gui);
    // The kinds and base names asked for here differ from the material's real base, yet the same
    // handle must come back.
    EXPECT_EQ(CreateMaterialByKind("shared_name", 1), gui);
    EXPECT_EQ(GetMaterialByKind("shared_name", 0), gui);
    EXPECT_EQ(FindOrInheritMaterial("shared_name", "vir_base"), gui);
    // Kind 3 has no base, so this succeeds only because the name is looked up first.
    EXPECT_EQ(CreateMaterialByKind("mesh_base", 3)->getName(), std::string("mesh_base"));
}

TEST_F(MaterialUtilsTest, UnknownKindOrMissingBaseGivesEmpty) {
    EXPECT_FALSE(CreateMaterialByKind("no_such_material", 3));
    EXPECT_FALSE(GetMaterialByKind("no_such_material", -1));
    EXPECT_FALSE(FindOrInheritMaterial("no_such_material", "no_such_base"));
    // The failed calls must not have registered the name.
    EXPECT_FALSE(Materials::get()->findMaterial("no_such_material"));

    const Ptr<Material> line = track(FindOrInheritMaterial("line_of_guid", "vir_base"));
    ASSERT_TRUE(line);
    EXPECT_EQ(std::string(line->getParent()->getName()), "vir_base");
}
