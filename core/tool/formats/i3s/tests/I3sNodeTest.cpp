/*
 * Tests how an I3S node reads its index document and turns the hrefs in it into child nodes and
 * resource files. Each test writes JSON into an I3sFolder, lets root() build a fresh layer over it
 * and loads the returned node before checking what it lists. Expected paths start at the layer's
 * folder, so /nodes/root is the node under test. Hrefs that would climb out of the layer are
 * expected to drop out of the results without failing the call.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tool/formats/i3s/IZKTLI3sLayer.h"
#include "core/tool/formats/i3s/IZKTLI3sNode.h"
#include "core/tool/formats/i3s/tests/I3sFixture.h"

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartPyramid::SZKTLMat;
using ZKSmartTool::CreateI3sLayer;
using ZKSmartTool::IZKTLI3sLayer;
using ZKSmartTool::IZKTLI3sNode;

// m_folder is declared before m_layer, so the layer is destroyed first, while its folder object
// still exists.
class I3sNodeTest : public ::testing::Test
{
protected:
    // Loads the layer and hands out its root node, whose document is `nodeDocument`.
    IZKTLI3sNode* root(const std::string& nodeDocument)
    {
        m_folder.write("3dSceneLayer.json", R"({"store": {"rootNode": "./nodes/root"}})");
        m_folder.write("nodes/root/3dNodeIndexDocument.json", nodeDocument);
        // Replacing the layer destroys the one from an earlier call, so a node obtained from that
        // call must not be used afterwards.
        m_layer.reset(CreateI3sLayer());
        m_layer->SetPath(m_folder.root(), m_folder.layerPath());
        EXPECT_TRUE(m_layer->LoadLayer(false));
        return m_layer->GetRootNode();
    }

    I3sFolder m_folder;
    std::unique_ptr<IZKTLI3sLayer> m_layer;
};

TEST_F(I3sNodeTest, ReadsTheNodeDocument)
{
    // The first entry whose metricType is exactly maxScreenThreshold counts: the SQ entry with 5
    // is passed over and the later 7 does not replace 1000.
    IZKTLI3sNode* node = root(R"({"id": "root", "level": 2, "mbs": [10, 20.5, 30, 45.5],
        "lodSelection": [{"metricType": "maxScreenThresholdSQ", "maxError": 5},
                         {"metricType": "maxScreenThreshold", "maxError": 1000},
                         {"metricType": "maxScreenThreshold", "maxError": 7}],
        "geometryData": [{"href": "./geometries/0"}]})");
    EXPECT_FALSE(node->IsLoaded());
    EXPECT_EQ(node->GetMbsRadius(), 0.0);
    ASSERT_TRUE(node->LoadNode());
    EXPECT_TRUE(node->IsLoaded());
    EXPECT_EQ(node->GetId(), L"root");
    EXPECT_EQ(node->GetLevel(), 2);
    EXPECT_EQ(node->GetMbsCenter(), CZKIMPosition(10, 20.5, 30));
    EXPECT_EQ(node->GetMbsRadius(), 45.5);
    EXPECT_EQ(node->GetLodThreshold(), 1000.0);
    EXPECT_TRUE(node->HasGeometry());
}

TEST_F(I3sNodeTest, NeedsABoundingSphereWithARadius)
{
    // `loads` is what LoadNode returns, `loaded` what IsLoaded reports afterwards. They differ in
    // the first two rows: a document that was read but gives no sphere with a radius counts as
    // loaded although LoadNode fails.
    struct Case
    {
        const char* document;
        bool loads;
        bool loaded;
    } cases[] = {
        {R"({"mbs": [1, 2, 3]})", false, true},
        {R"({"mbs": [1, 2, 3, 0]})", false, true},
        {R"({"mbs": [1, 2, 3, "big"]})", true, true},
        {R"({"mbs": [1, 2, 3, 4], "geometryData": []})", true, true},
        {"", false, false},
    };
    for (const Case& c : cases) {
        IZKTLI3sNode* node = root(c.document);
        EXPECT_EQ(node->LoadNode(), c.loads) << c.document;
        EXPECT_EQ(node->IsLoaded(), c.loaded) << c.document;
        EXPECT_FALSE(node->HasGeometry());
        EXPECT_EQ(node->GetLodThreshold(), 0.0);
    }
}

TEST_F(I3sNodeTest, MakesChildrenOnceAndOnlyInsideTheLayer)
{
    // Hrefs resolve against /nodes/root, so ../1 gives /nodes/1. The empty, missing, climbing and
    // absolute ones make no child, which leaves two of six.
    IZKTLI3sNode* node = root(R"({"mbs": [0, 0, 0, 1], "children": [{"href": "../1"}, {"href": ""},
        {"id": "no href"}, {"href": "../../../../etc"}, {"href": "/abs"}, {"href": "./sub/2"}]})");
    ASSERT_TRUE(node->LoadNode());
    // Passing false returns only children made before, so the list stays empty until the call with
    // true.
    EXPECT_TRUE(node->GetSubNodeAry(false).empty());
    const std::vector<IZKTLI3sNode*> children = node->GetSubNodeAry(true);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->GetNodeFile(), L"/nodes/1/3dNodeIndexDocument.json");
    EXPECT_EQ(children[1]->GetNodeFile(), L"/nodes/root/sub/2/3dNodeIndexDocument.json");
    EXPECT_EQ(children[0]->GetParent(), node);
    EXPECT_EQ(children[0]->GetLayer(), m_layer.get());
    EXPECT_EQ(node->GetSubNodeAry(true), children);
    EXPECT_EQ(node->GetSubNodeAry(false), children);
}

const char* kNodeWithResources = R"({"mbs": [0, 0, 0, 1],
    "featureData": [{"href": "./features/0"}, {"href": "./features/missing"}, {"href": "../../../../etc/passwd"}],
    "geometryData": [{"href": "./geometries/0"}, {"href": "/etc/shadow"}, {"href": "./geometries/1"}],
    "sharedResource": {"href": "./shared"}})";

TEST_F(I3sNodeTest, ListsResourceFiles)
{
    IZKTLI3sNode* node = root(kNodeWithResources);
    ASSERT_TRUE(node->LoadNode());
    std::vector<std::wstring> names{L"kept"};
    // The call appends to the caller's list. No file was written for features/missing, yet it is
    // listed: the names come from the node document, not from a look at the disk.
    EXPECT_TRUE(node->GetResFileAry(names));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"kept", L"/nodes/root/features/0.json",
                                                 L"/nodes/root/features/missing.json",
                                                 L"/nodes/root/shared/sharedResource.json"}));
}

TEST_F(I3sNodeTest, LoadsFeatureDataTexturesAndMaterials)
{
    IZKTLI3sNode* node = root(kNodeWithResources);
    ASSERT_TRUE(node->LoadNode());
    std::vector<std::wstring> names{L"kept"};
    // No feature file exists yet, so the load fails and adds nothing. The same node succeeds below
    // once the files are written, so a failure is not remembered.
    EXPECT_FALSE(node->LoadFeatureData(names));
    EXPECT_EQ(names, std::vector<std::wstring>{L"kept"});

    m_folder.write("nodes/root/features/0.json", R"({"geometryData": []})");
    m_folder.write("nodes/root/shared/sharedResource.json", R"({
        "textureDefinitions": {
            "tex0": {"encoding": ["image/vnd-ms.dds", "image/jpeg"], "images": [{"href": ["../textures/0_dds", "../textures/0"]}]},
            "tex1": {"encoding": ["image/png"], "images": [{"href": ["../textures/1"]}]},
            "tex2": {"encoding": ["image/ktx2"], "images": [{"href": ["../textures/2"]}]},
            "tex3": {"encoding": ["image/jpeg"], "images": [{"href": ["../../../../../x"]}]},
            "tex4": {"encoding": [], "images": [{"href": ["../textures/4"]}]}},
        "materialDefinitions": {
            "mat0": {"params": {"diffuse": [1, 0.5, 0], "transparency": 0.25}},
            "mat1": {"params": {"diffuse": [0.2, 0.2], "transparency": 0}}}})");
    // Encodings and hrefs pair up by position: in tex0 the JPEG is entry 1, so ../textures/0 is
    // taken and gets .jpg. tex2, tex3 and tex4 add nothing: KTX2 only, a path outside the layer,
    // and no encoding.
    ASSERT_TRUE(node->LoadFeatureData(names));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"kept", L"/nodes/root/geometries/0.bin",
                                                 L"/nodes/root/geometries/1.bin", L"/nodes/root/textures/0.jpg",
                                                 L"/nodes/root/textures/1.png"}));
}

}  // namespace
