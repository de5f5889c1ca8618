/*
 * Lays a small data tree in a temporary folder and runs a headless engine on it, so that pack
 * tests work on real files. The string helpers build material and node XML, and LayData writes it
 * beside images and a mesh made through the engine, then loads the materials. A test therefore
 * starts the engine before it calls LayData. Guids, paths and the surface name "body" are shared
 * between the helpers and the laid files, so a change to one has to be followed in the others.
 */
#pragma once

// A started engine on a data folder laid with the files a packed scene refers
// to: textures, a mesh, materials (one inheriting from the other), properties,
// a referenced node file, a layer file and a terrain with its images.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "platform/engine/Image.h"
#include "platform/engine/Materials.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Properties.h"
#include "testing/TempDir.h"
#include "testing/engine/context/HeadlessContext.h"

namespace PackTest {

constexpr const char* kDeckGuid = "0a1b2c3d-0000-4000-8000-0000000000d1";
// Belongs to the material "Zk_Deck", whose name differs from "zk_deck" in case alone; the guid is
// what tells the two apart.
constexpr const char* kTrimGuid = "0a1b2c3d-0000-4000-8000-0000000000d2";
constexpr const char* kKerbGuid = "0a1b2c3d-0000-4000-8000-0000000000d3";

// The parent may be a name, as "mesh_base", or a guid, as kDeckGuid for the trim. All strings go
// in unescaped, so they must already be valid XML.
inline std::string Material(const std::string& name, const std::string& guid, const std::string& parent,
                            const std::string& textures) {
    return "<material version=\"2.5.0.2\" name=\"" + name + "\" guid=\"" + guid + "\" parent=\"" + parent +
           "\">" + textures + "</material>";
}

inline std::string Texture(const std::string& name, const std::string& path) {
    return "<texture name=\"" + name + "\">" + path + "</texture>";
}

inline std::string Nodes(const std::string& body) {
    return "<nodes version=\"2.5.0.2\">" + body + "</nodes>";
}

// extra is raw XML placed ahead of the mesh name, such as a data block or a transform. Mesh path
// and surface name are fixed and match what LayData and WriteMesh write.
inline std::string MeshNode(const std::string& name, const std::string& material,
                            const std::string& extra = "") {
    return "<node type=\"ObjectMeshStatic\" name=\"" + name + "\">" + extra +
           "<mesh_name>models/House.mesh</mesh_name><surface name=\"body\" material=\"" + material +
           "\"/></node>";
}

// Every file below folder, relative to it.
inline std::set<std::string> FileTree(const std::filesystem::path& folder) {
    std::set<std::string> files;
    std::error_code error;
    // The error code replaces exceptions of the walk: a missing folder gives an empty set, and a
    // failing step ends the loop with the files found so far. Folders themselves are not listed.
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error))
        if (it->is_regular_file())
            files.insert(std::filesystem::relative(it->path(), folder).generic_string());
    return files;
}

}  // namespace PackTest

// Each test gets its own fixture object and with it its own temporary folder; the engine runs only
// once StartOn has been called.
class PackFixture : public ::testing::Test {
protected:
    // The properties of the laid data go with the test that loaded them.
    void TearDown() override {
        // Done while the engine is still up, with the derived zk_tower removed before its parent
        // zk_base.
        for (const char* name : {"zk_tower", "zk_base"}) Unigine::Properties::get()->removeProperty(name);
        m_context.reset();
    }

    // Starts a fresh engine on the data folder; a running one goes first.
    void StartOn(const std::string& dataFolder) {
        // Without this reset the new context would be built before the assignment destroyed the
        // old one, and two engines would exist at once.
        m_context.reset();
        m_context = std::make_unique<HeadlessContext>(dataFolder);
        // A failed assertion leaves only this method; the calling test carries on.
        ASSERT_TRUE(m_context->IsStarted());
    }
    void StartAndSettle() { StartOn(DataFolder()); }
    ZKSmartUnigine::IZKUNContext* Context() const { return m_context->Get(); }

    // "<temp>/Data/", mixed case on purpose.
    std::string DataFolder() const { return (m_temp.path() / "Data").string() + "/"; }
    void WriteData(const std::string& relative, const std::string& content) const {
        m_temp.write("Data/" + relative, content);
    }

    // Lays the data files and registers the materials.
    void LayData() {
        // Alpha 128 makes this texture translucent, while 255 below is opaque. The export test
        // relies on that: the first becomes a PNG, Kerb.tga a JPEG.
        WriteImage("city/roads/Asphalt.dds", 128);
        WriteImage("city/roads/Kerb.tga", 255);
        WriteImage("city/roads/kerb.png", 255);
        WriteMesh("models/House.mesh");
        using namespace PackTest;
        // One texture that is laid, one whose folder is not laid although a kerb.png lies in
        // city/roads, and one core path that is not laid either.
        WriteData("materials/deck.mat", Material("zk_deck", kDeckGuid, "mesh_base",
                                                 Texture("albedo", "city/roads/Asphalt.dds") +
                                                     Texture("normal", "nowhere/kerb.png") +
                                                     Texture("diffuse", "core/textures/common/white.dds")));
        // Has no textures of its own and names the deck by guid as its parent.
        WriteData("materials/trim.mat", Material("Zk_Deck", kTrimGuid, kDeckGuid, ""));
        WriteData("materials/kerb.mat",
                  Material("zk_kerb", kKerbGuid, "mesh_base", Texture("albedo", "city/roads/Kerb.tga")));
        // Only written here, not loaded as the materials are.
        WriteData("props/p.prop",
                  "<properties version=\"2.5.0.2\">"
                  "<property name=\"zk_base\" parent=\"surface_base\" "
                  "guid=\"0a1b2c3d-0000-4000-8000-0000000000e1\"><parameter name=\"kind\">base</parameter>"
                  "</property><property name=\"zk_tower\" parent=\"zk_base\" "
                  "guid=\"0a1b2c3d-0000-4000-8000-0000000000e2\"/>"
                  "</properties>");
        // The transform is an identity with the translation 1, 2, 3 in its last four numbers.
        WriteData(
            "refs/Tree.node",
            Nodes(MeshNode("tree", kDeckGuid, "<transform>1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1</transform>")));
        WriteData("layers/Part.node", Nodes("<node type=\"NodeDummy\" name=\"inner\"/>"));
        WriteData("terrain/hill.ter",
                  "<terrain><size>2 2</size><step>1</step><height_scale>1</height_scale></terrain>");
        // The image names are the terrain's file name plus a suffix; other.png below is named by
        // none of the laid files.
        WriteGrey("terrain/hill.ter.height.png");
        WriteGrey("terrain/hill.ter.diffuse.png");
        WriteGrey("terrain/other.png");
        // The deck is loaded ahead of the trim, which inherits from it.
        for (const char* file : {"materials/deck.mat", "materials/trim.mat", "materials/kerb.mat"})
            ASSERT_TRUE(Unigine::Materials::get()->loadMaterial((DataFolder() + file).c_str())) << file;
    }

    std::filesystem::path DataPath() const { return m_temp.path() / "Data"; }

private:
    // 4 x 4 RGBA, alpha as given.
    void WriteImage(const std::string& relative, int alpha) const {
        const Unigine::Ptr<Unigine::Image> image = Unigine::Image::create();
        ASSERT_TRUE(image->create2D(4, 4, Unigine::Image::FORMAT_RGBA8));
        unsigned char* pixels = image->getPixels();
        // Red climbs from 0 to 150 over the 16 pixels, so the image is not a single flat colour.
        for (int i = 0; i < 16; ++i) {
            pixels[i * 4 + 0] = (unsigned char)(i * 10);
            pixels[i * 4 + 1] = 90;
            pixels[i * 4 + 2] = 200;
            pixels[i * 4 + 3] = (unsigned char)alpha;
        }
        Save(image, relative);
    }
    // One channel and 2 x 2 pixels, the size hill.ter declares.
    void WriteGrey(const std::string& relative) const {
        const Unigine::Ptr<Unigine::Image> image = Unigine::Image::create();
        ASSERT_TRUE(image->create2D(2, 2, Unigine::Image::FORMAT_R8));
        Save(image, relative);
    }
    void Save(const Unigine::Ptr<Unigine::Image>& image, const std::string& relative) const {
        std::filesystem::create_directories((DataPath() / relative).parent_path());
        ASSERT_TRUE(image->save((DataFolder() + relative).c_str())) << relative;
    }
    void WriteMesh(const std::string& relative) const {
        const Unigine::Ptr<Unigine::Mesh> mesh = Unigine::Mesh::create();
        // MeshNode assigns its material to a surface of this name.
        const int surface = mesh->addSurface("body");
        for (const Unigine::Math::vec3& v :
             {Unigine::Math::vec3(0, 0, 0), Unigine::Math::vec3(1, 0, 0), Unigine::Math::vec3(0, 1, 0)}) {
            mesh->addVertex(v, surface);
            mesh->addTexCoord0(Unigine::Math::vec2(v.x, v.y), surface);
        }
        // Indices 0, 1, 2 join the three vertices into one triangle; normals and bounds are
        // computed after that, from the finished geometry.
        for (int i = 0; i < 3; ++i) mesh->addCIndex(i, surface);
        mesh->createNormals(surface);
        mesh->createBounds(surface);
        ASSERT_TRUE(mesh->save((DataFolder() + relative).c_str()));
    }

protected:
    // Declared before the context, so that on destruction the engine goes first and the folder it
    // runs on last.
    TempDir m_temp{"zkun-pack"};
    std::unique_ptr<HeadlessContext> m_context;
};
