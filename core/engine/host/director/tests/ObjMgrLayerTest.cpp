/*
 * Tests object layers: a folder in the data path holds an objmgr.node file and materials, and
 * loading it puts the nodes into a layer under the editor node "objmgr", named by the folder text.
 * One test follows layers through load, lookup and unload. The others check that folder texts
 * leading out of the data path are refused, first through the context with a real file outside and
 * then on the text check alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/engine/host/director/tests/HostFixture.h"
#include "core/engine/wrap/util/DataFolderText.h"
#include "platform/engine/Materials.h"
#include "platform/engine/Players.h"
#include "testing/engine/LogCapture.h"

using namespace ZKSmartUnigine;

namespace {

// Both layers' materials carry this GUID, so the second one to load meets one that is already
// taken.
constexpr const char* kGuidA = "0a1b2c3d-0000-4000-8000-00000000000a";

std::string MaterialFile(const std::string& name, const std::string& guid) {
    return "<material version=\"2.5.0.2\" name=\"" + name + "\" guid=\"" + guid + "\" parent=\"mesh_base\"/>";
}

std::string NodeFile(const std::string& nodeName) {
    return "<nodes version=\"2.5.0.2\"><node type=\"NodeDummy\" name=\"" + nodeName + "\"/></nodes>";
}

// Gives null both when "objmgr" does not exist yet and when it has no child of that name.
Unigine::Ptr<Unigine::Node> ObjMgrChild(const std::string& name) {
    const Unigine::Ptr<Unigine::Node> root = Unigine::Editor::get()->getNodeByName("objmgr");
    if (!root) return {};
    const int found = root->findChild(name.c_str());
    return found < 0 ? Unigine::Ptr<Unigine::Node>() : root->getChild(found);
}

}  // namespace

using ObjMgrLayers = HostFixture;

TEST_F(ObjMgrLayers, LayerIsLoadedFoundAndUnloadedWithItsMaterials) {
    StartAndSettle();
    WriteData("layers/A/objmgr.node", NodeFile("bridge"));
    // The subfolder and the upper-case extension show that materials are found at depth and in any
    // case of ".mat".
    WriteData("layers/A/mats/deck.MAT", MaterialFile("zk_layer_deck", kGuidA));
    // This cut-off XML must be logged as an error without stopping the other material or the
    // layer.
    WriteData("layers/A/mats/broken.mat", "<material");
    WriteData("layers/B/objmgr.node", NodeFile("tower"));
    WriteData("layers/B/same_guid.mat", MaterialFile("zk_layer_other", kGuidA));

    EXPECT_FALSE(m_context->IsObjMgrNodeLoaded(L"layers/A"));
    {
        const LogCapture log;
        ASSERT_TRUE(m_context->LoadObjMgrNode(L"layers/A"));
        ASSERT_FALSE(log.errors.empty());
        EXPECT_NE(log.errors.back().find("broken.mat"), std::string::npos) << log.errors.back();
    }
    EXPECT_TRUE(m_context->IsObjMgrNodeLoaded(L"layers/A"));
    EXPECT_TRUE(Unigine::Materials::get()->findMaterial("zk_layer_deck"));
    const Unigine::Ptr<Unigine::Node> layer = ObjMgrChild("layers/A");
    ASSERT_TRUE(Unigine::NodeLayer::cast(layer));
    ASSERT_EQ(layer->getNumChildren(), 1);
    const Unigine::Ptr<Unigine::Node> bridge = layer->getChild(0);
    EXPECT_STREQ(bridge->getName(), "bridge");

    // Beside the layer, "objmgr" holds the scene manager's root.
    const int children = Unigine::Editor::get()->getNodeByName("objmgr")->getNumChildren();
    EXPECT_FALSE(m_context->LoadObjMgrNode(L"layers/A"));
    // The refused second load must not leave another layer behind, so the child count has to stay
    // the same.
    EXPECT_EQ(Unigine::Editor::get()->getNodeByName("objmgr")->getNumChildren(), children);

    ASSERT_TRUE(m_context->LoadObjMgrNode(L"layers/B"));
    // The layer loads although its material is left out for having the GUID of zk_layer_deck.
    EXPECT_FALSE(Unigine::Materials::get()->findMaterial("zk_layer_other"));

    m_context->UnloadObjMgrNode(L"layers/A");
    EXPECT_FALSE(m_context->IsObjMgrNodeLoaded(L"layers/A"));
    // The handle was taken before the unload and turns null when its node is deleted.
    EXPECT_FALSE(bridge);
    EXPECT_TRUE(m_context->IsObjMgrNodeLoaded(L"layers/B"));
    m_context->UnloadObjMgrNode(L"layers/never");
    EXPECT_FALSE(m_context->LoadObjMgrNode(L"layers/missing"));
}

TEST_F(ObjMgrLayers, FolderTextsThatLeaveTheDataPathAreRefused) {
    StartAndSettle();
    // The file really exists outside the data folder, so a missing file cannot be the reason for a
    // refusal.
    m_temp.write("outside/objmgr.node", NodeFile("intruder"));
    const std::string outside = (m_temp.path() / "outside").string();
    const std::wstring folders[] = {L"../outside", L"layers/../../outside", L"..\\outside",
                                    std::wstring(outside.begin(), outside.end())};
    const LogCapture log;
    for (const std::wstring& folder : folders) {
        EXPECT_FALSE(m_context->LoadObjMgrNode(folder));
        EXPECT_FALSE(m_context->IsObjMgrNodeLoaded(folder));
    }
    // One error for each of the four folders comes from LoadObjMgrNode(); IsObjMgrNodeLoaded()
    // logs nothing.
    EXPECT_EQ(log.errors.size(), 4u);
    EXPECT_FALSE(Unigine::Editor::get()->getNodeByName("intruder"));
}

// Only a whole ".." part counts, so "a..b/c" passes, while "a/.." is refused even though it leads
// back to the data folder itself. A leading separator of either style or a drive letter is refused
// as well.
TEST(DataFolderText, AcceptsOnlyFoldersThatStayInside) {
    const struct {
        const wchar_t* folder;
        bool inside;
    } cases[] = {
        {L"layers/a", true}, {L"a..b/c", true}, {L"", true},          {L"..", false},
        {L"a/..", false},    {L"a\\..\\b", false}, {L"/abs", false}, {L"\\abs", false},
        {L"C:/data", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsInsideFolderText(c.folder), c.inside) << c.folder;
}
