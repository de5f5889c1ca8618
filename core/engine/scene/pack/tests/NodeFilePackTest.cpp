/*
 * Packs node trees into folders below an output root and checks what was written. The tests lay
 * out source files through the fixture, build or load nodes, run the packer through the context or
 * directly, and then compare file sets, XML content and resolved targets. Two of them also copy
 * the pack into an empty data folder, start the engine on it and load the result. Materials,
 * properties and the world are reached through engine-wide singletons, so the order of starting,
 * clearing and loading matters in those tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/engine/scene/pack/CZKUNNodeFilePack.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/engine/scene/pack/tests/PackFixture.h"
#include "core/engine/wrap/graph/CZKUNGraph.h"
#include "core/engine/wrap/mesh/CZKUNMesh.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/Objects.h"
#include "platform/engine/Properties.h"
#include "platform/engine/World.h"
#include "platform/engine/Xml.h"
#include "platform/engine/detail/SceneDump.h"
#include "testing/engine/LogCapture.h"

using namespace ZKSmartUnigine;
using namespace PackTest;
using Unigine::Node;
using Unigine::Ptr;
using Unigine::Xml;

namespace {

Ptr<Xml> LoadXml(const std::filesystem::path& path) {
    const Ptr<Xml> xml = Xml::create();
    // A failed load is recorded without ending the test, and the document is returned even so.
    EXPECT_TRUE(xml->load(path.string().c_str())) << path;
    return xml;
}

// The first "node" element named name in the subtree.
Ptr<Xml> FindNodeElement(const Ptr<Xml>& xml, const std::string& name) {
    for (int i = 0; i < xml->getNumChildren(); ++i) {
        const Ptr<Xml> child = xml->getChild(i);
        // Depth first: a child is tested before its own subtree, and that subtree before the next
        // sibling. The element passed in is never tested itself.
        if (std::string(child->getName()) == "node" && child->getArg("name") == name) return child;
        if (const Ptr<Xml> found = FindNodeElement(child, name)) return found;
    }
    return {};
}

std::string ChildText(const Ptr<Xml>& xml, const char* name) {
    // A null element is accepted, so the result of FindNodeElement can be passed on directly; a
    // missing node then shows up as a failed text comparison and not as a crash.
    const Ptr<Xml> child = xml ? xml->getChild(name) : Ptr<Xml>();
    return child ? child->getData() : "";
}

// Returns the data of the first "texture" child with this name, or an empty text. Unlike ChildText
// it needs a non-null element.
std::string TextureText(const Ptr<Xml>& material, const std::string& name) {
    for (int i = 0; i < material->getNumChildren(); ++i) {
        const Ptr<Xml> child = material->getChild(i);
        if (std::string(child->getName()) == "texture" && child->getArg("name") == name)
            return child->getData();
    }
    return "";
}

Ptr<Node> FindNode(const Ptr<Node>& node, const std::string& name) {
    // Unlike FindNodeElement, this tests the starting node too, so a match at the root is found.
    if (node->getName() == name) return node;
    for (int i = 0; i < node->getNumChildren(); ++i)
        if (const Ptr<Node> found = FindNode(node->getChild(i), name)) return found;
    return {};
}

}  // namespace

// Adds to the shared fixture a scene that brings the different kinds of packed references together
// in one tree.
class NodeFilePack : public PackFixture {
protected:
    // The scene to pack: a root with a conversion mark and a property, a mesh
    // with a derived material, a node reference, a layer, a terrain, a mesh
    // whose texture reference names an unrelated folder, and a dynamic mesh.
    Ptr<Node> LoadScene() {
        LayData();
        // The two convert_id marks differ on purpose: the root's data element holds nothing else,
        // while the one in "tagged" has a sibling that has to survive the stripping.
        WriteData("scene/src.node",
                  "<nodes version=\"2.5.0.2\"><properties><library>props/p.prop</library></properties>"
                  "<node type=\"NodeDummy\" name=\"root\"><property>zk_tower</property>"
                  "<data><convert_id>6f1c2a00-0000-4000-8000-000000000001</convert_id></data>" +
                      MeshNode("house", kTrimGuid) +
                      "<node type=\"NodeReference\" name=\"tree\">"
                      "<transform>1 0 0 0 0 1 0 0 0 0 1 0 10 0 0 1</transform>"
                      "<reference>refs/Tree.node</reference></node>"
                      "<node type=\"NodeLayer\" name=\"part\"><layer>layers/Part.node</layer></node>"
                      "<node type=\"ObjectTerrain\" name=\"hill\"><terrain>terrain/hill.ter</terrain></node>"
                      "<node type=\"NodeDummy\" "
                      "name=\"tagged\"><data><info><convert_id>x</convert_id><keep/></info>"
                      "</data></node></node></nodes>");
        Unigine::Vector<Ptr<Node>> nodes;
        // EXPECT and not ASSERT, because gtest's fatal assertions only work in functions returning
        // void. The null returned below makes the caller's ASSERT_TRUE end the test.
        EXPECT_TRUE(Unigine::World::get()->loadNodes((DataFolder() + "scene/src.node").c_str(), nodes));
        EXPECT_EQ(nodes.size(), 1u);
        if (nodes.empty()) return {};
        const Ptr<Node> root = nodes[0];

        const Ptr<Unigine::Mesh> mesh = Unigine::Mesh::create((DataFolder() + "models/House.mesh").c_str());
        // The geometry is copied into a dynamic mesh, whose node names no mesh file. The packer
        // therefore has to write one, which the first test looks for below "meshes/".
        Ptr<Unigine::ObjectMeshDynamic> dynamic = Unigine::ObjectMeshDynamic::create(mesh);
        dynamic->setName("dynamic");
        dynamic->setMaterial(Unigine::Materials::get()->findMaterial("zk_kerb"), 0);
        dynamic->setMaxVisibleDistance(500.0f, 0);
        root->addChild(dynamic);
        // Released only after addChild, when the root holds the node. The pointer is still used
        // afterwards to read the id.
        dynamic->release();
        dynamicId = dynamic->getID();
        return root;
    }

    // Id of the dynamic mesh, kept so that the test can find the same value in the packed element.
    int dynamicId = 0;
};

TEST_F(NodeFilePack, PackedFolderMovedToAnotherDataFolderLoadsWithNothingMissing) {
    StartAndSettle();
    Ptr<Node> root = LoadScene();
    ASSERT_TRUE(root);
    // Taken after LoadScene, so that the source files are part of it and only the packer can cause
    // a difference.
    const std::set<std::string> before = FileTree(DataPath());
    ASSERT_TRUE(Context()->PackNodeFile({CZKUNGraph(root)}, L"packs/P1"));

    // Exactly the copies land below the folder; nothing else is touched.
    std::set<std::string> packed = FileTree(DataPath() / "packs/P1");
    std::string nodeFile, meshFile;
    for (const std::string& file : packed) {
        // The main file's name is made while packing, so it is recognised by its shape: 36
        // characters of GUID text plus the 5 of ".node" give 41. "Tree.node" and "Part.node" have
        // 9.
        if (file.size() == 41 && file.substr(36) == ".node") nodeFile = file;
        if (file.rfind("meshes/", 0) == 0) meshFile = file;
    }
    ASSERT_FALSE(nodeFile.empty());
    ASSERT_FALSE(meshFile.empty());
    // The property library carries the same GUID as the main file, so the stem predicts its name.
    const std::string stem = nodeFile.substr(0, 36);
    const std::set<std::string> expected = {nodeFile,
                                            stem + ".prop",
                                            meshFile,
                                            "materials/zk_deck.mat",
                                            "materials/Zk_Deck_0.mat",
                                            "materials/zk_kerb.mat",
                                            "roads/Asphalt.dds",
                                            "roads/Kerb.tga",
                                            "House.mesh",
                                            "Tree.node",
                                            "Part.node",
                                            "hill.ter",
                                            "hill.ter.height.png",
                                            "hill.ter.diffuse.png"};
    EXPECT_EQ(packed, expected);
    std::set<std::string> after = FileTree(DataPath());
    // With the pack's own files taken out, the data folder has to list what it listed before.
    for (const std::string& file : packed) after.erase("packs/P1/" + file);
    EXPECT_EQ(after, before);

    // The main document: version, property library, marks stripped, references rewritten.
    const Ptr<Xml> main = LoadXml(DataPath() / "packs/P1" / nodeFile);
    EXPECT_STREQ(main->getArg("version"), "2.5.0.2");
    EXPECT_EQ(ChildText(main->getChild("properties"), "library"), "packs/P1/" + stem + ".prop");
    const Ptr<Xml> rootElement = FindNodeElement(main, "root");
    ASSERT_TRUE(rootElement);
    // Its only content was the mark, so the emptied data element has to go as well.
    EXPECT_FALSE(rootElement->getChild("data"));
    const Ptr<Xml> tagged = FindNodeElement(main, "tagged");
    ASSERT_TRUE(tagged);
    EXPECT_FALSE(tagged->getChild("data")->getChild("info")->getChild("convert_id"));
    EXPECT_TRUE(tagged->getChild("data")->getChild("info")->getChild("keep"));
    EXPECT_EQ(ChildText(FindNodeElement(main, "house"), "mesh_name"), "packs/P1/House.mesh");
    EXPECT_EQ(ChildText(FindNodeElement(main, "tree"), "reference"), "packs/P1/Tree.node");
    EXPECT_EQ(ChildText(FindNodeElement(main, "part"), "layer"), "packs/P1/Part.node");
    EXPECT_EQ(ChildText(FindNodeElement(main, "hill"), "terrain"), "packs/P1/hill.ter");
    const Ptr<Xml> dynamic = FindNodeElement(main, "dynamic");
    ASSERT_TRUE(dynamic);
    // The in-memory mesh is written as a static one that refers to the new mesh file, under the id
    // of the original node.
    EXPECT_STREQ(dynamic->getArg("type"), "ObjectMeshStatic");
    EXPECT_EQ(std::string(dynamic->getArg("id")), std::to_string(dynamicId));
    EXPECT_EQ(ChildText(dynamic, "mesh_name"), "packs/P1/" + meshFile);

    // Materials: clones by GUID, the parent link to the parent's clone, texture
    // references rewritten except "core/" and one naming an unrelated folder.
    const Ptr<Xml> deck = LoadXml(DataPath() / "packs/P1/materials/zk_deck.mat");
    const Ptr<Xml> trim = LoadXml(DataPath() / "packs/P1/materials/Zk_Deck_0.mat");
    EXPECT_STREQ(trim->getArg("parent"), deck->getArg("guid"));
    // The clone has a GUID of its own; the line above shows that the derived material follows it
    // and does not point back to the source.
    EXPECT_STRNE(deck->getArg("guid"), kDeckGuid);
    EXPECT_EQ(TextureText(deck, "albedo"), "packs/P1/roads/Asphalt.dds");
    EXPECT_EQ(TextureText(deck, "normal"), "nowhere/kerb.png");
    EXPECT_EQ(TextureText(deck, "diffuse"), "core/textures/common/white.dds");
    EXPECT_STREQ(FindNodeElement(main, "house")->getChild("surface")->getArg("material"),
                 trim->getArg("guid"));

    // Properties keep their names, the parent first.
    const Ptr<Xml> properties = LoadXml(DataPath() / "packs/P1" / (stem + ".prop"));
    ASSERT_EQ(properties->getNumChildren(), 2);
    EXPECT_STREQ(properties->getChild(0)->getArg("name"), "zk_base");
    EXPECT_STREQ(properties->getChild(1)->getArg("name"), "zk_tower");
    EXPECT_STREQ(properties->getChild(1)->getArg("parent"), "zk_base");
    // The layer's file names the same library as the main document, which leads to the repeated
    // loads counted further down.
    EXPECT_EQ(ChildText(LoadXml(DataPath() / "packs/P1/Part.node")->getChild("properties"), "library"),
              "packs/P1/" + stem + ".prop");

    // The copy, alone in a fresh data folder and with the sources gone from
    // the engine, loads without a missing file.
    std::vector<Unigine::UGUID> materials;
    // The GUIDs are collected first and removed in a second loop, because removing a material
    // changes the list that this loop indexes. Materials that are not editable stay.
    for (int i = 0; i < Unigine::Materials::get()->getNumMaterials(); ++i)
        if (Unigine::Materials::get()->getMaterial(i)->isEditable())
            materials.push_back(Unigine::Materials::get()->getMaterial(i)->getGUID());
    for (const Unigine::UGUID& guid : materials) Unigine::Materials::get()->removeMaterial(guid);
    // The derived property goes before its parent, so neither removal meets a property that others
    // still derive from.
    for (const char* name : {"zk_tower", "zk_base"}) Unigine::Properties::get()->removeProperty(name);
    // Lets go of the source scene before the engine is started on the other folder.
    root.clear();
    const std::filesystem::path moved = m_temp.path() / "Moved";
    // A recursive copy creates "P1" but not its parent. The path "packs/P1" has to stay the same,
    // because the packed references begin with it.
    std::filesystem::create_directories(moved / "packs");
    std::filesystem::copy(DataPath() / "packs/P1", moved / "packs/P1",
                          std::filesystem::copy_options::recursive);
    StartOn(moved.string() + "/");
    // Shows that the source material is really gone; otherwise the loads below could succeed by
    // finding the old one.
    ASSERT_FALSE(Unigine::Materials::get()->findMaterial("zk_deck"));

    // Opened after the start, so that only messages from loading the pack are counted.
    LogCapture log;
    // The parent "zk_deck" comes before "Zk_Deck_0", which names it by GUID. All three are loaded
    // before the nodes, whose surfaces refer to materials by GUID too.
    for (const char* name : {"zk_deck", "Zk_Deck_0", "zk_kerb"})
        ASSERT_TRUE(Unigine::Materials::get()->loadMaterial(
            (moved.string() + "/packs/P1/materials/" + name + ".mat").c_str()));
    Unigine::Vector<Ptr<Node>> nodes;
    ASSERT_TRUE(Unigine::World::get()->loadNodes(("packs/P1/" + nodeFile).c_str(), nodes));
    ASSERT_EQ(nodes.size(), 1u);
    // Every packed document names the property library; the engine loads it
    // with the first one and refuses the layer's and the reference's repeats.
    ASSERT_EQ(log.errors.size(), 2u);
    for (const std::string& error : log.errors)
        EXPECT_NE(error.find(stem + ".prop\": property \"zk_base\" has a taken name"), std::string::npos)
            << error;
    // gtest evaluates the streamed part only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.warnings.empty()) << log.warnings.front();
    const Ptr<Node> loaded = nodes[0];
    EXPECT_TRUE(Unigine::Properties::get()->findProperty("zk_tower"));
    const Ptr<Unigine::Object> house = Unigine::Object::cast(FindNode(loaded, "house"));
    ASSERT_TRUE(house);
    ASSERT_EQ(house->getNumSurfaces(), 1);
    EXPECT_STREQ(house->getMaterial(0)->getParent()->getName(), deck->getArg("name"));
    const Ptr<Unigine::NodeReference> tree = Unigine::NodeReference::cast(FindNode(loaded, "tree"));
    ASSERT_TRUE(tree && tree->getReference());
    // This is the position stored in the referenced file, not the 10 0 0 from the transform of the
    // "tree" node.
    EXPECT_EQ(tree->getReference()->getPosition(), Unigine::Math::dvec3(1, 2, 3));
    EXPECT_EQ(FindNode(loaded, "part")->getNumChildren(), 1);
    EXPECT_GT(Unigine::Object::cast(FindNode(loaded, "hill"))->getNumSurfaces(), 0);
    const Ptr<Unigine::Object> copied = Unigine::Object::cast(FindNode(loaded, "dynamic"));
    ASSERT_TRUE(copied);
    ASSERT_EQ(copied->getNumSurfaces(), 1);
    // The visible distance was set on the dynamic mesh in LoadScene, so it has survived the change
    // to a static mesh as well as the reload.
    EXPECT_EQ(copied->getMaxVisibleDistance(0), 500.0f);
    EXPECT_STREQ(copied->getMaterial(0)->getTextureFilePath(copied->getMaterial(0)->findTexture("albedo")),
                 "packs/P1/roads/Kerb.tga");
}

TEST_F(NodeFilePack, FoldersAndNamesThatLeaveTheOutputRootAreRefusedWithNothingWritten) {
    StartAndSettle();
    const Ptr<Node> root = LoadScene();
    ASSERT_TRUE(root);
    // Covers the whole temporary folder and not just DataPath(), so files written outside the data
    // folder but within it would be noticed too.
    const std::set<std::string> before = FileTree(m_temp.path());
    const LogCapture log;
    // "." and "./" name the output root itself. "a/../../x" goes down one level and up two, so it
    // ends one above the root; the next entry is the same path with the other separator.
    for (const wchar_t* folder :
         {L"../x", L"/tmp/x", L"", L".", L"./", L"a/../../x", L"a\\..\\..\\x", L"C:/x"})
        EXPECT_FALSE(Context()->PackNodeFile({CZKUNGraph(root)}, folder)) << folder;
    EXPECT_FALSE(Context()->PackNodeFile({}, L"packs/none"));
    // One null graph makes the whole call fail, although the other graph is valid.
    EXPECT_FALSE(Context()->PackNodeFile({CZKUNGraph(root), CZKUNGraph()}, L"packs/none"));

    // The packer is also called directly, to test the file name, the output root and the node,
    // which PackNodeFile does not take in this form.
    CZKUNNodeFilePack packer(Context(), nullptr);
    std::set<std::wstring> written;
    const std::wstring data = CZKTLStrTool::CvtUtf8ToWStr(DataFolder());
    // "sub/x.node" would stay inside the root and is refused all the same: the name has to be a
    // plain file name without folders.
    for (const wchar_t* name : {L"../up.node", L"sub/x.node", L"..", L""})
        EXPECT_FALSE(packer.Pack(root, L"packs/x", data, name, written)) << name;
    EXPECT_FALSE(packer.Pack(root, L"packs/x", L"", L"a.node", written));
    EXPECT_FALSE(packer.Pack(Ptr<Node>(), L"packs/x", data, L"a.node", written));
    // A refused call must not report any file as written.
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(FileTree(m_temp.path()), before);
    // Does not require a message for each refusal, only that the messages that do appear have this
    // text.
    for (const std::string& error : log.errors)
        EXPECT_NE(error.find("they must stay inside the output root"), std::string::npos) << error;
}

TEST_F(NodeFilePack, ReferencedFilesResolveByPathEndAndKeepOneTargetEach) {
    StartAndSettle();
    LayData();
    WriteData("a/shared/t.png", "a");
    WriteData("b/shared/t.png", "b");
    WriteData("top.png", "top");
    CZKUNNodeFilePack packer(Context(), nullptr);
    std::set<std::wstring> written;
    // The first Pack builds the file index.
    ASSERT_TRUE(packer.Pack(Unigine::NodeDummy::create(), L"Out/P", CZKTLStrTool::CvtUtf8ToWStr(DataFolder()),
                            L"objmgr.node", written));

    struct Case {
        const char* reference;
        const char* target;
    };
    // The order of the rows matters, since one packer serves them all and remembers the targets it
    // gave out. "b/shared/t.png" comes first and takes "shared/t.png", so "a/shared/t.png" has to
    // move to "t_0.png". The bare "shared/t.png" matches both sources; the one in "a/" sorts
    // first, and its known target "t_0.png" is returned. Targets keep only the last folder:
    // "city/roads/Asphalt.dds" ends up in "roads/".
    const Case cases[] = {
        {"city/roads/Asphalt.dds", "Out/P/roads/Asphalt.dds"},
        {"roads/asphalt.dds", "Out/P/roads/Asphalt.dds"},  // shorter, other case: same source, same target
        {"ROADS\\ASPHALT.DDS", "Out/P/roads/Asphalt.dds"},
        {"elsewhere/Asphalt.dds", ""},  // an unrelated folder
        {"oads/Asphalt.dds", ""},       // not at a folder boundary
        {"core/textures/common/white.dds", ""},
        {"editor/font/x.ttf", ""},
        {"b/shared/t.png", "Out/P/shared/t.png"},
        {"a/shared/t.png", "Out/P/shared/t_0.png"},  // same target taken by another source
        {"shared/t.png", "Out/P/shared/t_0.png"},    // several candidates: the first in order
        {"top.png", "Out/P/top.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(packer.ResolveFile(c.reference, true), c.target) << c.reference;
    EXPECT_EQ(packer.ResolveFile(nullptr, true), "");
    std::string source;
    // An absolute path below the data folder is reduced to the relative one, with its case kept.
    // Only the source is of interest here, so the returned target is ignored.
    packer.ResolveFile((DataFolder() + "models/House.mesh").c_str(), false, &source);
    EXPECT_EQ(source, "models/House.mesh");
}

TEST_F(NodeFilePack, ReferencedNodeFilesNeverOverwriteTheMainFileOrEachOther) {
    StartAndSettle();
    // Has the same file name as the main output below, which forces a rename.
    WriteData("src/objmgr.node", Nodes("<node type=\"NodeDummy\" name=\"inner\"/>"));
    WriteData("layers/Part.node", Nodes("<node type=\"NodeDummy\" name=\"first\"/>"));
    WriteData("other/Part.node", Nodes("<node type=\"NodeDummy\" name=\"second\"/>"));
    const Ptr<Node> root = Unigine::NodeDummy::create();
    // The order of the children decides who keeps a name: "other/Part.node" is added before the
    // layer with "layers/Part.node".
    for (const char* path : {"src/objmgr.node", "other/Part.node"}) {
        const Ptr<Node> reference = Unigine::NodeReference::create(path);
        root->addChild(reference);
        reference->release();
    }
    const Ptr<Node> layer = Unigine::NodeLayer::create("layers/Part.node");
    root->addChild(layer);
    layer->release();

    CZKUNNodeFilePack packer(Context(), nullptr);
    std::set<std::wstring> written;
    ASSERT_TRUE(packer.Pack(root, L"P", CZKTLStrTool::CvtUtf8ToWStr(DataFolder()), L"objmgr.node", written));
    // A clash with the main file adds "_src_node_file" to the stem, while a clash between two
    // referenced files adds "_0".
    EXPECT_EQ(written, (std::set<std::wstring>{L"P/objmgr.node", L"P/objmgr_src_node_file.node",
                                               L"P/Part.node", L"P/Part_0.node"}));
    const Ptr<Xml> main = LoadXml(DataPath() / "P/objmgr.node");
    // Just the root node: with no properties in use, no "properties" element is written either.
    ASSERT_EQ(main->getNumChildren(), 1);
    const Ptr<Xml> packedRoot = main->getChild(0);
    // The first two children are not nodes, so the references start at index 2, in the order in
    // which they were added.
    ASSERT_EQ(packedRoot->getNumChildren(), 5);  // enabled, transform and three nodes
    EXPECT_EQ(ChildText(packedRoot->getChild(2), "reference"), "P/objmgr_src_node_file.node");
    // The file met first keeps the name.
    EXPECT_EQ(ChildText(packedRoot->getChild(3), "reference"), "P/Part.node");
    EXPECT_EQ(ChildText(packedRoot->getChild(4), "layer"), "P/Part_0.node");
    // Looks inside the copies: the right names would prove little if the two contents had been
    // swapped.
    EXPECT_TRUE(FindNodeElement(LoadXml(DataPath() / "P/Part.node"), "second"));
    EXPECT_TRUE(FindNodeElement(LoadXml(DataPath() / "P/Part_0.node"), "first"));
    EXPECT_FALSE(LoadXml(DataPath() / "P/objmgr_src_node_file.node")->getChild("properties"));
}

TEST_F(NodeFilePack, LayerWhoseFileIsMissingIsWrittenWithoutItsChildren) {
    StartAndSettle();
    // No such file is laid out, so the layer has nothing to resolve to.
    const Ptr<Node> layer = Unigine::NodeLayer::create("layers/Gone.node");
    const Ptr<Node> child = Unigine::NodeDummy::create();
    child->setName("child");
    layer->addChild(child);
    child->release();
    CZKUNNodeFilePack packer(Context(), nullptr);
    std::set<std::wstring> written;
    ASSERT_TRUE(packer.Pack(layer, L"P", CZKTLStrTool::CvtUtf8ToWStr(DataFolder()), L"a.node", written));
    EXPECT_EQ(written, std::set<std::wstring>{L"P/a.node"});
    const Ptr<Xml> main = LoadXml(DataPath() / "P/a.node");
    ASSERT_EQ(main->getNumChildren(), 1);
    // The unresolved reference stays as it was, without the "P/" prefix. The pack still succeeds.
    EXPECT_EQ(ChildText(main->getChild(0), "layer"), "layers/Gone.node");
    // Children of a layer belong to the layer's file, so they are left out of the main document
    // even when that file is missing.
    EXPECT_FALSE(FindNodeElement(main, "child"));
}

TEST_F(NodeFilePack, UnwritableOutputIsReportedAsFailure) {
    StartAndSettle();
    LayData();
    Unigine::Vector<Ptr<Node>> nodes;
    WriteData("scene/one.node", Nodes(MeshNode("house", kDeckGuid)));
    ASSERT_TRUE(Unigine::World::get()->loadNodes((DataFolder() + "scene/one.node").c_str(), nodes));
    // A file where the materials folder should go.
    WriteData("out/P/materials", "in the way");
    CZKUNNodeFilePack packer(Context(), nullptr);
    std::set<std::wstring> written;
    LogCapture log;
    // The output root is "out" here and not the data folder, so "P" resolves to the folder that
    // holds the blocking file.
    EXPECT_FALSE(
        packer.Pack(nodes[0], L"P", CZKTLStrTool::CvtUtf8ToWStr(DataFolder() + "out"), L"a.node", written));
    // A failure does not undo earlier work: the node file is written and stays listed, while the
    // material that could not be written is missing from the set.
    EXPECT_TRUE(written.count(L"P/a.node"));
    EXPECT_FALSE(written.count(L"P/materials/zk_deck.mat"));
    EXPECT_FALSE(log.errors.empty());
}

namespace {

// A unit cube's top face at z = 1 over x, y in 0..1.
Ptr<Unigine::Mesh> RoofMesh() {
    const Ptr<Unigine::Mesh> mesh = Unigine::Mesh::create();
    const int surface = mesh->addSurface("roof");
    for (const Unigine::Math::vec3& v : {Unigine::Math::vec3(0, 0, 1), Unigine::Math::vec3(1, 0, 1),
                                         Unigine::Math::vec3(1, 1, 1), Unigine::Math::vec3(0, 1, 1)}) {
        mesh->addVertex(v, surface);
        mesh->addTexCoord0(Unigine::Math::vec2(v.x, v.y), surface);
    }
    // Both triangles run counter-clockwise seen from above. For 0, 1, 2 the edges (1,0,0) and
    // (1,1,0) have the cross product (0,0,1), so the face points up towards the segment of
    // PickDown.
    for (int index : {0, 1, 2, 0, 2, 3}) mesh->addCIndex(index, surface);
    // Normals and bounds are computed from the vertices and indices, so they come after both.
    mesh->createNormals(surface);
    mesh->createBounds(surface);
    return mesh;
}

// Where the downward segment at (x, y) first meets the scene, and what it meets.
std::string PickDown(double x, double y) {
    const Ptr<Unigine::WorldIntersection> hit = Unigine::WorldIntersection::create();
    const Ptr<Unigine::Object> object =
        Unigine::World::get()->getIntersection(Unigine::Math::dvec3(x, y, 50), Unigine::Math::dvec3(x, y, -50), 1, hit);
    // A text and not a null result, so that two picks can be compared as strings. std::to_string
    // writes six decimals, which sets the precision of that comparison.
    if (!object) return "nothing";
    const Unigine::Math::dvec3 point = hit->getPoint();
    return std::string(object->getName()) + " at " + std::to_string(point.x) + " " + std::to_string(point.y) + " " +
           std::to_string(point.z);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains from is not
    // replaced again. An empty from would match everywhere; the condition ends the loop before the
    // first replacement.
    for (std::size_t at = text.find(from); !from.empty() && at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

// Scene objects draw meshes that live in memory only: the packed copy holds
// them as mesh files, so that a second engine loads the same scene and picks
// the same points.
TEST_F(NodeFilePack, SceneObjectsPackSelfContainedAndReloadAsTheSameScene) {
    StartAndSettle();
    IZKUNSceneManager* scene = Context()->GetSceneManager();
    ZKSmartFormat::SZKFTGuid materialGuid, objectGuid;
    materialGuid.SetText(L"6f1c2a00-0000-4000-8000-0000000000a1");
    objectGuid.SetText(L"6f1c2a00-0000-4000-8000-0000000000b1");
    CZKUNMat material = scene->GetOrCreateMaterial(materialGuid, L"mesh_base");
    material.SetAlbedoColor(ZKSmartZkg::SZKLGZkgClr(200, 40, 10, 255));
    IZKUNSceneObject* object = scene->GetSceneObject(objectGuid, true);
    SZKUNSurfaceInfo surface;
    // The surface refers to the material by GUID, and the one entry in the list belongs to the
    // mesh's one surface.
    surface.material = materialGuid;
    ASSERT_TRUE(object->AddStaticMesh(SZKUNMeshInfo{CZKUNMesh(RoofMesh()), {surface}}));
    object->SetName(L"roof");
    ZKIM::GeometryPrimitiveResource::TSMatrixData placed;
    // The last column holds the translation: 5 along x and -2 along y.
    placed[0][3] = 5;
    placed[1][3] = -2;
    ZKIM::GeometryPrimitiveResource::CZKIMTransf transform;
    transform.SetCADMatrixData(placed);
    object->SetTransform(transform);
    std::vector<Ptr<Node>> nodes;
    object->GetNodes(nodes);
    ASSERT_EQ(nodes.size(), 1u);
    // Dump and pick are taken before packing, as the reference for the reloaded scene.
    const std::string dump = Unigine::detail::dumpSubtree(*nodes[0]);
    // The centre of the moved square: 0.5 + 5 = 5.5 and 0.5 - 2 = -1.5, away from its edges and,
    // except for the shared diagonal, inside the face.
    const std::string pick = PickDown(5.5, -1.5);
    // Without this check, two picks that both miss would count as equal.
    ASSERT_NE(pick, "nothing");

    ASSERT_TRUE(Context()->PackNodeFile({CZKUNGraph(nodes[0])}, L"packs/scene"));
    std::string nodeFile, meshFile, materialFile;
    for (const std::string& file : FileTree(DataPath() / "packs/scene")) {
        if (file.size() == 41 && file.substr(36) == ".node") nodeFile = file;
        if (file.rfind("meshes/", 0) == 0) meshFile = file;
        if (file.rfind("materials/", 0) == 0) materialFile = file;
    }
    ASSERT_FALSE(meshFile.empty());
    ASSERT_FALSE(materialFile.empty());
    EXPECT_EQ(ChildText(FindNodeElement(LoadXml(DataPath() / "packs/scene" / nodeFile), "roof"), "mesh_name"),
              "packs/scene/" + meshFile);
    // Read now, because the comparison at the end needs the name that the packer gave to the
    // clone.
    const std::string cloneName = LoadXml(DataPath() / "packs/scene" / materialFile)->getArg("name");

    // The pack alone in the data folder of a second engine.
    nodes.clear();
    const std::filesystem::path moved = m_temp.path() / "Second";
    std::filesystem::create_directories(moved / "packs");
    std::filesystem::copy(DataPath() / "packs/scene", moved / "packs/scene", std::filesystem::copy_options::recursive);
    // The second engine sees only the copied pack, so the mesh can come from nowhere but the
    // packed file.
    StartOn(moved.string() + "/");
    // Loaded before the nodes, so that the surface finds its material by GUID.
    ASSERT_TRUE(Unigine::Materials::get()->loadMaterial((moved / "packs/scene" / materialFile).string().c_str()));
    Unigine::Vector<Ptr<Node>> loaded;
    ASSERT_TRUE(Unigine::World::get()->loadNodes(("packs/scene/" + nodeFile).c_str(), loaded));
    ASSERT_EQ(loaded.size(), 1u);
    // The same nodes, with the clone of the material in its place.
    const std::string materialName = CZKTLStrTool::CvtWStrToUtf8(materialGuid.GetText());
    // The clone's name is the one difference allowed. It is turned back into the source material's
    // name, which is its GUID text, and everything else in the dump has to match exactly.
    EXPECT_EQ(Replaced(Unigine::detail::dumpSubtree(*loaded[0]), cloneName, materialName), dump);
    // Checks the geometry itself: the same object is hit at the same point as before packing.
    EXPECT_EQ(PickDown(5.5, -1.5), pick);
}
