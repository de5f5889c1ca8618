/*
 * Checks the material library: what the built-in bases declare, how children inherit and override,
 * how materials are saved and loaded again, and which writes or files are refused. Materials live
 * in one shared registry, so each test tracks what it registers and the fixture removes it
 * afterwards. Refused calls are checked from three sides: the return value, the number of logged
 * errors and the unchanged state.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Materials.h"
#include "testing/TempDir.h"
#include "testing/engine/LogCapture.h"

using namespace Unigine;
using Math::vec4;

namespace {

// Removes the materials a test registered.
class MaterialsTest : public ::testing::Test {
protected:
    // A GUID that a test has already removed does no harm here, as removeMaterial just returns 0
    // for one it doesn't know. Without this step the names would stay taken for later tests.
    void TearDown() override {
        for (const UGUID& guid : made) Materials::get()->removeMaterial(guid);
    }
    // Passes its argument through, null included, so a failed inherit can still be asserted by the
    // caller.
    Ptr<Material> track(const Ptr<Material>& m) {
        if (m) made.push_back(m->getGUID());
        return m;
    }
    // GUIDs rather than handles, since removal makes a handle invalid. Parents come before their
    // children here, which works because a removed parent's children move up to its own parent.
    std::vector<UGUID> made;
    TempDir folder;
};

}  // namespace

TEST_F(MaterialsTest, BaseMaterialsDeclareWhatTheLayerSets) {
    struct Case {
        const char* base;
        const char* state;
        const char* parameter;
        const char* texture;
    };
    // Each row names one state, one parameter and one texture that must exist in that base; a
    // lookup counts as found when its index is 0 or more.
    const Case cases[] = {
        {"mesh_base", "textureColor", "albedo_color", "ambient_occlusion"},
        {"custom_mesh_base", "outline", "select_mode", "patch_visible"},
        {"vir_base", "show_edge_line", "primitive_size", "vir_image"},
        {"vir_line", "coord", "select_mode", "patch_pbrmat"},
        {"terrain_mesh_base", "boardMask", "viewport", "hole_plane"},
        {"depth_mask_mesh_base", "rendMode", "projection_transform", "hole_id"},
        {"gui_billboard_base", "auxiliary", "albedo_color", "albedo"},
        {"particles_base", "hole", "diffuse_color", "diffuse"},
        {"compute_select", "auxiliary", "mode_view_transform", "patch_transf_row2"},
        {"fetch_buffers_post", "hole", "uv_transform", "hole_id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        const Ptr<Material> base = Materials::get()->findMaterial(c.base);
        ASSERT_TRUE(base);
        EXPECT_EQ(base->isEditable(), 0);
        EXPECT_GE(base->findState(c.state), 0);
        EXPECT_GE(base->findParameter(c.parameter), 0);
        EXPECT_GE(base->findTexture(c.texture), 0);
        // Both lookups, by name and by GUID, must lead to the same object and not to a copy.
        EXPECT_TRUE(Materials::get()->findMaterialByGUID(base->getGUID()) == base);
    }
    const Ptr<Material> mesh = Materials::get()->findMaterial("mesh_base");
    EXPECT_EQ(mesh->getParameterFloat4(mesh->findParameter("uv_transform")), vec4(1, 1, 0, 0));
    EXPECT_STREQ(mesh->getTextureFilePath(mesh->findTexture("normal")), "core/textures/common/normal.dds");
    // An unknown state reads as -1, which keeps it distinct from a state that is switched off and
    // reads 0.
    EXPECT_EQ(mesh->getState("no_such_state"), -1);
    EXPECT_STREQ(Materials::get()->findMaterial("gui_billboard_base")->getParent()->getName(), "gui_base");
}

TEST_F(MaterialsTest, BaseMaterialsCanBeNeitherEditedNorRemoved) {
    const Ptr<Material> base = Materials::get()->findMaterial("mesh_base");
    // Taken before the refused calls, so the last line can show that neither clone nor removal
    // changed the registry.
    const int count = Materials::get()->getNumMaterials();
    LogCapture log;
    EXPECT_EQ(base->setState("emission", 1), 0);
    EXPECT_EQ(base->setParameterFloat(base->findParameter("metalness"), 0.5f), 0);
    EXPECT_EQ(base->setTextureFilePath(base->findTexture("albedo"), "a.png"), 0);
    // Returns nothing, so the refusal shows only in the log and in the getter below.
    base->setTransparent(2);
    EXPECT_EQ(base->saveXml(Xml::create()), 0);
    EXPECT_FALSE(base->clone("copy_of_base"));
    // One error each from setState, setParameterFloat, setTextureFilePath, setTransparent, saveXml
    // and clone.
    EXPECT_EQ(log.errors.size(), 6u);
    EXPECT_EQ(base->getState("emission"), 0);
    EXPECT_EQ(base->getTransparent(), 0);
    // Removing a base and removing an unknown GUID both give 0.
    EXPECT_EQ(Materials::get()->removeMaterial(base->getGUID()), 0);
    EXPECT_EQ(Materials::get()->removeMaterial(UGUID::generate()), 0);
    EXPECT_EQ(Materials::get()->getNumMaterials(), count);
}

TEST_F(MaterialsTest, NamesAndGuidsStayUnique) {
    const Ptr<Material> base = Materials::get()->findMaterial("mesh_base");
    const Ptr<Material> wall = track(base->inherit("wall"));
    ASSERT_TRUE(wall);
    LogCapture log;
    // The four refusals are a name taken by a child, a base's name, an empty name, and a clone
    // under its source's own name. They return null, so there is nothing to track.
    EXPECT_FALSE(base->inherit("wall"));
    EXPECT_FALSE(base->inherit("mesh_base"));
    EXPECT_FALSE(base->inherit(""));
    EXPECT_FALSE(wall->clone("wall"));
    EXPECT_EQ(log.errors.size(), 4u);
    // A clone becomes a sibling: it gets a new GUID and the same parent as its source, not the
    // source as its parent.
    const Ptr<Material> copy = track(wall->clone("wall_copy"));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->getGUID(), wall->getGUID());
    EXPECT_TRUE(copy->getParent() == base);
}

TEST_F(MaterialsTest, ChildOverridesOneParameterInheritsTheRestAndReloads) {
    const Ptr<Material> base = Materials::get()->findMaterial("custom_mesh_base");
    const Ptr<Material> parent = track(base->inherit("facade"));
    // These indices are looked up on the parent but used on the child and the reloaded material
    // too, so inheriting must not renumber parameters.
    const int albedo = parent->findParameter("albedo_color"), rough = parent->findParameter("roughness");
    parent->setParameterFloat4(albedo, vec4(0.5f, 0.25f, 1, 1));
    parent->setParameterFloat(rough, 0.3f);
    parent->setState("outline", 1);
    // The backslash is deliberate: the path is read back with forward slashes.
    parent->setTextureFilePath(parent->findTexture("albedo"), "textures\\brick.png");
    parent->setTransparent(Material::TRANSPARENT_BLEND);
    parent->setBlendFunc(5, 6);

    const std::string path = folder.file("materials/window.mat");
    // The path given here is the file that save() writes to later.
    Ptr<Material> child = track(parent->inherit("window", path.c_str()));
    child->setParameterFloat(rough, 0.9f);
    EXPECT_FLOAT_EQ(child->getParameterFloat(rough), 0.9f);
    EXPECT_EQ(child->getParameterFloat4(albedo), vec4(0.5f, 0.25f, 1, 1));
    EXPECT_EQ(child->getState("outline"), 1);
    EXPECT_EQ(child->getBlendSrcFunc(), 5);
    EXPECT_STREQ(child->getTextureFilePath(child->findTexture("albedo")), "textures/brick.png");
    EXPECT_EQ(child->isTextureFile(child->findTexture("albedo")), 1);
    // An image in place of a file makes isTextureFile 0, although the parent still has a path for
    // this texture.
    child->setTextureImage(child->findTexture("albedo"), Image::create());
    EXPECT_EQ(child->isTextureFile(child->findTexture("albedo")), 0);
    // The same path as the parent's, yet once set here it counts as the child's own value and is
    // written to the file.
    child->setTextureFilePath(child->findTexture("albedo"), "textures/brick.png");

    ASSERT_EQ(child->save(), 1);
    Ptr<Xml> written = Xml::create();
    ASSERT_EQ(written->load(path.c_str()), 1);
    // The link to the parent is stored as a GUID, so the parent has to be registered when the file
    // is loaded back.
    EXPECT_STREQ(written->getArg("parent"), parent->getGUID().getString());
    EXPECT_EQ(written->getNumChildren(), 2);  // only the roughness and the texture are its own

    const UGUID guid = child->getGUID();
    EXPECT_TRUE(Materials::get()->loadMaterial(path.c_str()) == child);  // known GUID
    ASSERT_EQ(Materials::get()->removeMaterial(guid), 1);
    // Removal ends the object even though this handle still refers to it.
    EXPECT_FALSE(child.isValid());
    // Not tracked again: the file brings back the same GUID, which is already on the list to be
    // removed.
    const Ptr<Material> back = Materials::get()->loadMaterial(path.c_str());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getGUID(), guid);
    EXPECT_TRUE(back->getParent() == parent);
    EXPECT_FLOAT_EQ(back->getParameterFloat(rough), 0.9f);
    EXPECT_EQ(back->getParameterFloat4(albedo), vec4(0.5f, 0.25f, 1, 1));
    // The file holds only the roughness and the texture, so blending and colour must come from the
    // parent again.
    EXPECT_EQ(back->getTransparent(), Material::TRANSPARENT_BLEND);
    EXPECT_STREQ(back->getFilePath(), path.c_str());
    Ptr<Xml> again = Xml::create();
    ASSERT_EQ(back->saveXml(again), 1);
    // Saving what was loaded must give the same text, so a round trip neither adds inherited
    // values nor drops own ones.
    EXPECT_EQ(again->getText(), written->getText());
}

TEST_F(MaterialsTest, RemovingAParentKeepsWhatItsChildrenInherited) {
    const Ptr<Material> base = Materials::get()->findMaterial("mesh_base");
    const Ptr<Material> parent = track(base->inherit("parent_material"));
    const Ptr<Material> child = track(parent->inherit("child_material"));
    const int metalness = parent->findParameter("metalness");
    parent->setParameterFloat(metalness, 0.7f);
    parent->setOrder(3);
    // Before the parent goes, its values have to pass to the child; otherwise the child would fall
    // back to the base's metalness and order.
    ASSERT_EQ(Materials::get()->removeMaterial(parent->getGUID()), 1);
    EXPECT_TRUE(child->getParent() == base);
    EXPECT_FLOAT_EQ(child->getParameterFloat(metalness), 0.7f);
    EXPECT_EQ(child->getOrder(), 3);
}

TEST_F(MaterialsTest, WrongWritesAreRefusedAndLogged) {
    const Ptr<Material> m = track(Materials::get()->findMaterial("mesh_base")->inherit("strict"));
    LogCapture log;
    EXPECT_EQ(m->setParameterFloat(m->findParameter("albedo_color"), 1.0f), 0);  // a float4
    EXPECT_EQ(m->setParameterFloat4(-1, vec4()), 0);
    EXPECT_EQ(m->setState("emission", 2), 0);
    EXPECT_EQ(m->setTextureFilePath(99, "x.png"), 0);
    m->setTransparent(3);
    m->setBlendFunc(5, 11);
    // One error for each call above: wrong type, index -1, state value 2, index 99, transparency 3
    // and blend factor 11.
    EXPECT_EQ(log.errors.size(), 6u);
    EXPECT_EQ(m->getState("emission"), 0);
    EXPECT_EQ(m->getTransparent(), 0);
    EXPECT_EQ(m->getBlendDestFunc(), 0);
    // Comes after the error count, so only the return value is checked for an unknown state.
    EXPECT_EQ(m->setState("no_such_state", 1), 0);
    const int albedo = m->findTexture("albedo");
    EXPECT_EQ(m->setTextureFilePath(albedo, ""), 1);  // "" is the default file
    EXPECT_STREQ(m->getTextureFilePath(albedo), "core/textures/common/white.dds");
    EXPECT_EQ(m->setState("deferred", 1), 1);
}

TEST_F(MaterialsTest, BrokenMaterialFilesAreRefused) {
    struct Case {
        const char* name;
        std::string text;
    };
    const std::string guid = UGUID::generate().getString();
    // Attributes that are valid in themselves, so each case using them fails only for its one
    // defect. The taken-name case has its own GUID for the same reason: only the name clashes.
    const std::string good = "name=\"broken_one\" guid=\"" + guid + "\" parent=\"mesh_base\"";
    const Case cases[] = {
        {"not xml", "<material"},
        {"other root", "<node version=\"2.5.0.2\"/>"},
        {"unknown version", ("<material version=\"9\" " + good + "/>")},
        {"no guid", "<material version=\"2.5.0.2\" name=\"broken_one\" parent=\"mesh_base\"/>"},
        {"bad state",
         ("<material version=\"2.5.0.2\" " + good + "><state name=\"emission\">7</state></material>")},
        {"bad float4", ("<material version=\"2.5.0.2\" " + good +
                        "><parameter name=\"albedo_color\">1 2</parameter></material>")},
        {"bad option",
         ("<material version=\"2.5.0.2\" " + good + "><options transparent=\"5\"/></material>")},
        {"taken name",
         "<material version=\"2.5.0.2\" name=\"vir_base\" guid=\"0123abcd-4567-89ef-0123-456789abcdef\" "
         "parent=\"mesh_base\"/>"},
    };
    const int count = Materials::get()->getNumMaterials();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ptr<Xml> xml = Xml::create();
        // The same file is used for each case; opening it with "w" drops the previous text.
        const std::string path = folder.file("broken.mat");
        {
            // The file is closed before loadMaterial runs, as buffered text might not be on disk
            // until then.
            FILE* f = std::fopen(path.c_str(), "w");
            std::fputs(c.text.c_str(), f);
            std::fclose(f);
        }
        // Made anew for each case, so an error logged by an earlier one can't satisfy the check.
        LogCapture log;
        EXPECT_FALSE(Materials::get()->loadMaterial(path.c_str()));
        EXPECT_GE(log.errors.size(), 1u);
        // A file refused halfway, such as one with a bad state after a valid header, must not
        // leave a material registered.
        EXPECT_EQ(Materials::get()->getNumMaterials(), count);
    }
}
