#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "core/engine/scene/manager/CZKUNSceneManager.h"
#include "core/engine/scene/pack/tests/PackFixture.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/Players.h"
#include "platform/engine/Xml.h"

using namespace ZKSmartUnigine;
using namespace PackTest;
using Unigine::Node;
using Unigine::Ptr;

namespace {

constexpr const wchar_t* kBuildingGuid = L"6f1c2a00-0000-4000-8000-000000000001";
constexpr const wchar_t* kLampGuid = L"6f1c2a00-0000-4000-8000-000000000002";

ZKSmartFormat::SZKFTGuid Guid(const wchar_t* text) {
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(text);
    return guid;
}

std::string Utf8(const wchar_t* text) {
    return CZKTLStrTool::CvtWStrToUtf8(text);
}

}  // namespace

class ObjmgrExport : public PackFixture {
protected:
    // The layer "layers/A" under "objmgr": a building marked with a conversion
    // id as the root of its data, a lamp marked inside its data holding a
    // light (a kind scene objects cannot export), and a plain ground mesh.
    void LoadLayer() {
        LayData();
        WriteData(
            "layers/A/objmgr.node",
            Nodes(MeshNode("building", kDeckGuid,
                           "<data><convert_id>" + Utf8(kBuildingGuid) + "</convert_id></data>") +
                  "<node type=\"NodeDummy\" name=\"lamp\"><data><info><convert_id>" + Utf8(kLampGuid) +
                  "</convert_id><keep/></info></data><node type=\"LightWorld\" name=\"light\"><light/></node></node>" +
                  MeshNode("ground", kKerbGuid)));
        ASSERT_TRUE(Context()->LoadObjMgrNode(L"layers/A"));
        const Ptr<Node> layer = Unigine::Editor::get()->getNodeByName("layers/A");
        ASSERT_TRUE(layer);
        // The engine editor holds the nodes of its layers.
        for (int i = 0; i < layer->getNumChildren(); ++i)
            Unigine::Editor::get()->addNode(layer->getChild(i), 1);
    }

    IZKUNSceneManager* Scene() { return Context()->GetSceneManager(); }
    // Packs the layer into folder below the data folder, filling the outputs.
    bool PackLayer(const std::wstring& folder, const std::wstring& layerName = L"layers/A") {
        return Scene()->PackObjmgrNode(folder, CZKTLStrTool::CvtUtf8ToWStr(DataFolder()), layerName, rejected,
                                       converted, written);
    }

    std::set<ZKSmartFormat::SZKFTGuid> rejected;
    std::map<std::wstring, std::wstring> converted;
    std::set<std::wstring> written;
};

TEST_F(ObjmgrExport, ConversionIdNodesBecomeSceneObjectsAndTheirTexturesAreConverted) {
    StartAndSettle();
    LoadLayer();
    ASSERT_TRUE(PackLayer(L"proj/unres"));

    // The building went to its scene object; the lamp's tree could not, so it
    // is written as a plain node and reported.
    EXPECT_TRUE(Scene()->GetSceneObject(Guid(kBuildingGuid), false));
    EXPECT_EQ(rejected, (std::set<ZKSmartFormat::SZKFTGuid>{Guid(kLampGuid)}));
    const Ptr<Unigine::Xml> main = Unigine::Xml::create();
    ASSERT_TRUE(main->load((DataFolder() + "proj/unres/objmgr.node").c_str()));
    EXPECT_EQ(std::string(main->getChild(0)->getChild("layer")->getData()), "proj/unres/A/objmgr.node");
    const Ptr<Unigine::Xml> layer = Unigine::Xml::create();
    ASSERT_TRUE(layer->load((DataFolder() + "proj/unres/A/objmgr.node").c_str()));
    const std::string text = layer->getText();
    EXPECT_EQ(text.find("building"), std::string::npos);
    EXPECT_NE(text.find("lamp"), std::string::npos);
    EXPECT_NE(text.find("<keep"), std::string::npos);
    EXPECT_EQ(text.find("convert_id"), std::string::npos);

    // The building's DDS texture with alpha: a PNG named by its MD5 in
    // "tmp_cvt_dds" beside the folder, and no file under its first name.
    ASSERT_EQ(converted.size(), 1u);
    EXPECT_EQ(converted.begin()->first, L"city/roads/Asphalt.dds");
    const std::wstring target = converted.begin()->second;
    ASSERT_EQ(target.size(), std::wstring(L"proj/tmp_cvt_dds/").size() + 32 + 4);
    EXPECT_EQ(target.substr(0, 17), L"proj/tmp_cvt_dds/");
    EXPECT_EQ(target.substr(target.size() - 4), L".png");
    const std::string full = DataFolder() + CZKTLStrTool::CvtWStrToUtf8(target);
    EXPECT_EQ(CZKTLStrTool::CalcFileMd5(CZKTLStrTool::CvtUtf8ToWStr(full)), target.substr(17, 32));
    EXPECT_EQ(FileTree(DataPath() / "proj/tmp_cvt_dds").size(), 1u);

    // The ground's TGA texture without alpha is converted into a JPEG in the copy.
    EXPECT_TRUE(written.count(L"proj/unres/roads/Kerb.jpg"));
    EXPECT_TRUE(std::filesystem::exists(DataPath() / "proj/unres/roads/Kerb.jpg"));
    EXPECT_FALSE(std::filesystem::exists(DataPath() / "proj/unres/roads/Kerb.tga"));
    const Ptr<Unigine::Xml> kerb = Unigine::Xml::create();
    ASSERT_TRUE(kerb->load((DataFolder() + "proj/unres/materials/zk_kerb.mat").c_str()));
    EXPECT_NE(kerb->getText().find("proj/unres/roads/Kerb.jpg"), std::string::npos);
    for (const std::wstring& file : written)
        EXPECT_TRUE(std::filesystem::exists(DataPath() / CZKTLStrTool::CvtWStrToUtf8(file))) << file;
}

TEST_F(ObjmgrExport, FolderOfOneComponentConvertsNoSceneObjectTexture) {
    StartAndSettle();
    LoadLayer();
    ASSERT_TRUE(PackLayer(L"unres"));
    EXPECT_TRUE(converted.empty());
    EXPECT_TRUE(written.count(L"unres/objmgr.node"));
    EXPECT_FALSE(std::filesystem::exists(DataPath() / "tmp_cvt_dds"));
}

TEST_F(ObjmgrExport, ConversionIdIsReadFromTheDataRootOrItsChild) {
    StartAndSettle();
    struct Case {
        const char* data;
        const char* id;
    };
    const Case cases[] = {
        {"<convert_id>a-guid</convert_id>", "a-guid"},
        {"<info><convert_id>b-guid</convert_id></info>", "b-guid"},
        {"<info><deeper><convert_id>c</convert_id></deeper></info>", ""},
        {"plain text", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const Ptr<Node> node = Unigine::NodeDummy::create();
        node->setData(c.data);
        EXPECT_EQ(CZKUNSceneManager::GetNodeConvertId(node), c.id) << c.data;
    }
}

TEST_F(ObjmgrExport, MissingLayerLeavesTheOutputsUntouched) {
    StartAndSettle();
    rejected = {Guid(kLampGuid)};
    converted = {{L"a", L"b"}};
    written = {L"kept"};
    EXPECT_FALSE(PackLayer(L"proj/unres", L"layers/none"));
    EXPECT_EQ(rejected.size(), 1u);
    EXPECT_EQ(converted.size(), 1u);
    EXPECT_EQ(written, std::set<std::wstring>{L"kept"});
}
