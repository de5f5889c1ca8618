// A project manager on the engine: its managers wired by the context, a
// project shown in the scene, and the import of an engine scene through the
// console converter (a stand-in program that writes the import cache).
#include "core/db/project/tests/RuntimeFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/db/base/IZKDBDrawMgr.h"
#include "core/db/model/CZKDBComp.h"
#include "core/db/model/CZKDBModCluster.h"
#include "core/db/model/CZKDBModRes.h"
#include "core/db/project/CZKDBEngineSceneImport.h"
#include "core/engine/scene/object/IZKUNSceneObject.h"
#include "core/tool/util/CZKTLJson.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/Xml.h"
#include "testing/engine/LogCapture.h"

using namespace RuntimeTest;
using Json = ZKSmartTool::CZKTLJson;
using Op = CZKDBUpdateMgr::EOp;

namespace {

using ProjScene = RuntimeFixture;

std::set<SZKFTGuid> SceneGuids()
{
    std::vector<ZKSmartUnigine::IZKUNSceneObject*> objects;
    Engine()->GetSceneManager()->GetSceneObjects(objects);
    std::set<SZKFTGuid> guids;
    for (auto* object : objects)
        guids.insert(object->GetGuid());
    return guids;
}

std::string Contents(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& file)
{
    std::istringstream in(Contents(file));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string Narrow(const std::wstring& text)
{
    return CZKTLStrTool::CvtWStrToUtf8(text);
}

// One object of a converted scene: its component and its assemblies.
struct SceneObject
{
    std::wstring cvtId;
    int assemblies = 1;
};

// A scene folder (its name has a space) with the converter's instructions.
class SceneFolder
{
public:
    SceneFolder() { std::filesystem::create_directories(DataDir()); }

    std::string Folder() const { return root_.file("city scene"); }
    std::string DataDir() const { return Folder() + "/data"; }

    // The cache the converter writes: fresh GUIDs for every object, as each run makes them.
    void Plan(CZKDBProj* proj, const std::vector<SceneObject>& objects, const std::wstring& resText, int exitCode = 0,
              bool cache = true, int sleepSeconds = 0)
    {
        Json plan;
        plan[L"exitCode"] = exitCode;
        plan[L"cache"] = cache;
        plan[L"sleepSeconds"] = sleepSeconds;
        Json comps, asses, res;
        for (Json* list : {&comps, &asses, &res})
            Json::Parse(L"[]", *list);
        for (const SceneObject& object : objects) {
            CZKDBComp comp(proj);
            comp.SetGuid(fake::TestGuid(++serial_));
            comp.SetParam(L"Param_CvtId", object.cvtId);
            for (int i = 0; i < object.assemblies; ++i) {
                fake::TestMod mod;
                mod.SetGuid(fake::TestGuid(++serial_));
                Json row;
                row[L"projectId"] = proj->GetGuid().GetText();
                ASSERT_TRUE(mod.SaveInfo(row));
                asses.AryPushBack() = row;
                comp.GetAssGuidSet().insert(mod.GetGuid());
            }
            Json row;
            ASSERT_TRUE(comp.SaveInfo(row));
            comps.AryPushBack() = row;
        }
        Json file;
        file[L"path"] = ResPath(proj);
        file[L"text"] = resText;
        res.AryPushBack() = file;
        plan[L"comps"] = comps;
        plan[L"asses"] = asses;
        plan[L"res"] = res;
        std::ofstream(DataDir() + "/fake_console.json") << Narrow(plan.Serialize());
    }
    static std::wstring ResPath(CZKDBProj* proj) { return L"/" + proj->GetFolderName() + L"/scene/model.bin"; }
    std::vector<std::string> Arguments() const { return Lines(DataDir() + "/fake_console_args.txt"); }

private:
    TempDir root_{"zkdb-scene"};
    int serial_ = 7000;
};

// The live components of the project by their converted identity.
std::map<std::wstring, IZKDBComp*> Converted(CZKDBProjMgr& mgr, CZKDBProj* proj)
{
    std::vector<IZKDBComp*> comps;
    mgr.GetCompAry(proj, comps, L"");
    std::map<std::wstring, IZKDBComp*> found;
    for (IZKDBComp* comp : comps)
        found[comp->GetParam(L"Param_CvtId")] = comp;
    return found;
}

// The converter stand-in installed where the import looks for it, beside the engine's data folder.
void InstallConverter()
{
    const std::filesystem::path target = EngineFile(CZKDBEngineSceneImport::kConverterName);
    std::error_code error;
    std::filesystem::remove(target, error);
    std::filesystem::create_symlink(ZK_FAKE_SCENE_CONSOLE, target);
}

// The console converter itself, installed where the import looks for it.
void InstallConsole()
{
    const std::filesystem::path target = EngineFile(CZKDBEngineSceneImport::kConverterName);
    std::error_code error;
    std::filesystem::remove(target, error);
    std::filesystem::create_symlink(ZK_SCENE_CONSOLE, target);
}

// A unit quad at height z.
ZKSmartZkg::SZKLGZkgGeoTrangle Quad(double z)
{
    ZKSmartZkg::SZKLGZkgGeoTrangle quad;
    quad.positions = {CZKIMPosition(0, 0, z), CZKIMPosition(1, 0, z), CZKIMPosition(1, 1, z), CZKIMPosition(0, 1, z)};
    quad.normals.assign(4, ZKIM::GeometryPrimitiveResource::CZKIMVector(0, 0, 1));
    quad.indices = {0, 1, 2, 0, 2, 3};
    return quad;
}

void AddSurface(std::map<ZKSmartPyramid::SZKTLSurfaceIndex, ZKSmartPyramid::SZKTLTrangleGether>& object,
                std::uint8_t red, double minVisible, double maxVisible, double z)
{
    ZKSmartPyramid::SZKTLSurfaceIndex key;
    key.mat.albedoColor = {red, 10, 20, 255};
    key.minVisibleDistance = minVisible;
    key.maxVisibleDistance = maxVisible;
    const auto quad = Quad(z);
    object[key].trangleMap[quad.GetAttrFlag()] = quad;
}

// The scene's engine objects, identified by their conversion ids.
constexpr const char* kTowerId = "5c0e0000-0000-4000-8000-00000000a001";
constexpr const char* kTreesId = "5c0e0000-0000-4000-8000-00000000a002";
constexpr const char* kLampId = "5c0e0000-0000-4000-8000-00000000a003";

std::string ConvertIdData(const char* id)
{
    return std::string("<data><convert_id>") + id + "</convert_id></data>";
}

// The text of the exported node named name, with the data inserted after its opening tag.
std::string NodeText(const Unigine::Ptr<Unigine::Xml>& root, const std::string& name, const std::string& data)
{
    for (int i = 0; i < root->getNumChildren(); ++i) {
        const Unigine::Ptr<Unigine::Xml> child = root->getChild(i);
        if (child->getArg("name") && name == child->getArg("name")) {
            child->removeArg("id");
            std::string text = child->getText();
            text.erase(0, text.find("<node"));
            text.insert(text.find('>') + 1, data);
            return text;
        }
    }
    ADD_FAILURE() << "no exported node " << name;
    return {};
}

// Lays the scene's layer "<data>/<scene>/objmgr.node" from meshes written by the
// engine's exporter: a tower with a near and a far surface, a tree cluster
// placed three times and a lamp whose light no scene object can export.
void LayScene(const std::string& dataDir, const std::string& sceneName)
{
    std::string output;
    ASSERT_TRUE(installEngineData(dataDir, output)) << output;
    std::map<ZKSmartPyramid::SZKTLSurfaceIndex, ZKSmartPyramid::SZKTLTrangleGether> tower, trees, pole;
    AddSurface(tower, 200, 0, 50, 0);
    AddSurface(tower, 100, 100, 400, 3);
    AddSurface(trees, 40, 0, 500, 0);
    AddSurface(pole, 90, 0, 1000, 0);
    ASSERT_TRUE(Engine()->ExportModel({tower, trees, pole}, {L"tower", L"trees", L"pole"},
                                      CZKTLStrTool::CvtUtf8ToWStr(dataDir), CZKTLStrTool::CvtUtf8ToWStr(sceneName),
                                      false));
    const std::filesystem::path folder = std::filesystem::path(dataDir) / sceneName;
    std::filesystem::path exported;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".node")
            exported = entry.path();
    const auto file = Unigine::Xml::create();
    ASSERT_TRUE(file->load(exported.c_str()));
    const Unigine::Ptr<Unigine::Xml> root = file->getChild(0);
    std::string cluster = NodeText(root, "trees", ConvertIdData(kTreesId));
    cluster.replace(cluster.find("ObjectMeshStatic"), 16, "ObjectMeshCluster");
    cluster.insert(cluster.rfind("</node>"), "<instance>1 0 0 0 0 1 0 0 0 0 1 0</instance>"
                                             "<instance>1 0 0 10 0 1 0 0 0 0 1 0</instance>"
                                             "<instance>1 0 0 0 0 1 0 20 0 0 1 0</instance>");
    const std::string lamp = "<node type=\"NodeDummy\" name=\"lamp\">" + ConvertIdData(kLampId) +
                             NodeText(root, "pole", "") +
                             "<node type=\"LightWorld\" name=\"light\"><light/></node></node>";
    std::ofstream(folder / "objmgr.node") << "<nodes version=\"2.5.0.2\">"
                                          << NodeText(root, "tower", ConvertIdData(kTowerId)) << cluster << lamp
                                          << "</nodes>";
    std::filesystem::remove(exported);
}

std::vector<CZKDBMod*> ModsOf(CZKDBProjMgr& mgr, IZKDBComp* comp)
{
    std::vector<CZKDBMod*> mods;
    for (const SZKFTGuid& guid : comp->GetAssGuidSet())
        if (CZKDBMod* mod = mgr.GetMod(guid))
            mods.push_back(mod);
    return mods;
}

}  // namespace

TEST_F(ProjScene, TheConsoleConvertsALaidSceneAndTheImportReadsItBack)
{
    InstallConsole();
    SceneFolder scene;
    LayScene(scene.DataDir(), "city scene");
    {
        // The packed layer comes from the console's engine; its node ids may be taken in this one.
        LogCapture log;
        ASSERT_TRUE(proj->ImportEngineScene(CZKTLStrTool::CvtUtf8ToWStr(scene.Folder()), 1024, 1024))
            << Narrow(mgr->GetLastError()) << "\n" << Contents(scene.DataDir() + "/unigine_import.log");
        EXPECT_TRUE(log.errors.empty()) << log.errors.front();
        for (const std::string& warning : log.warnings)
            EXPECT_NE(warning.find("is taken or bad"), std::string::npos) << warning;
    }
    EXPECT_EQ(Contents(scene.DataDir() + "/unigine_import.log"), "") << "the console prints nothing";
    EXPECT_FALSE(std::filesystem::exists(scene.DataDir() + "/unigine_import_cache"));

    auto converted = Converted(*mgr, proj);
    ASSERT_EQ(converted.size(), 3u);
    const std::wstring folder = L"/" + proj->GetFolderName();

    // The tower: its far band first (100 to 400), then the near band below 100.
    IZKDBComp* tower = converted[CZKTLStrTool::CvtUtf8ToWStr(kTowerId)];
    ASSERT_NE(tower, nullptr);
    EXPECT_EQ(tower->GetName(), L"tower");
    std::map<std::wstring, CZKDBMod*> bands;
    for (CZKDBMod* mod : ModsOf(*mgr, tower)) {
        EXPECT_EQ(mod->GetType(), L"MESH");
        bands[mod->GetPath()] = mod;
    }
    const std::wstring towerBase = folder + L"/modgltf/" + CZKTLStrTool::CvtUtf8ToWStr(kTowerId);
    ASSERT_EQ(bands.size(), 2u);
    ASSERT_TRUE(bands.count(towerBase + L"_0.gltf") && bands.count(towerBase + L"_1.gltf"));
    EXPECT_DOUBLE_EQ(bands[towerBase + L"_0.gltf"]->GetMinVisible(), 100.0);
    EXPECT_DOUBLE_EQ(bands[towerBase + L"_0.gltf"]->GetMaxVisible(), 400.0);
    EXPECT_DOUBLE_EQ(bands[towerBase + L"_1.gltf"]->GetMinVisible(), -1e9);
    EXPECT_DOUBLE_EQ(bands[towerBase + L"_1.gltf"]->GetMaxVisible(), 100.0);
    for (const auto& band : bands)
        EXPECT_FALSE(proj->GetResMgr()->GetAbsPath(band.first).empty()) << Narrow(band.first);

    // The trees: one level file and its description, three placements.
    IZKDBComp* trees = converted[CZKTLStrTool::CvtUtf8ToWStr(kTreesId)];
    ASSERT_NE(trees, nullptr);
    const std::vector<CZKDBMod*> treeMods = ModsOf(*mgr, trees);
    ASSERT_EQ(treeMods.size(), 1u);
    ASSERT_EQ(treeMods[0]->GetType(), L"CLUSTER");
    const std::wstring clusterFolder = folder + L"/clustergltf/" + CZKTLStrTool::CvtUtf8ToWStr(kTreesId) + L"/";
    EXPECT_EQ(treeMods[0]->GetPath(), clusterFolder + L"modlod.json");
    std::vector<ZKSmartPyramid::SZKTLRelInclude> placements;
    static_cast<CZKDBModCluster*>(treeMods[0])->GetRelIncludeAry(placements);
    // One placement per instance, and the component's own.
    EXPECT_EQ(std::count_if(placements.begin(), placements.end(),
                            [](const ZKSmartPyramid::SZKTLRelInclude& placement) {
                                return placement.guid.GetText().empty();
                            }),
              3);
    ZKSmartPyramid::SZKTLBorderInfo treeBorder;
    ASSERT_TRUE(trees->GetLocalBorderInfo(treeBorder));
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox treeBox;
    ASSERT_TRUE(treeBorder.GetBox(treeBox));
    EXPECT_NEAR(treeBox.HighPt().GetX() - treeBox.LowPt().GetX(), 11.0, 1e-6) << "covers every placement";
    EXPECT_NEAR(treeBox.HighPt().GetY() - treeBox.LowPt().GetY(), 21.0, 1e-6);

    const std::string lodText = Contents(Narrow(proj->GetResMgr()->GetAbsPath(clusterFolder + L"modlod.json")));
    Json lod;
    Json::Parse(CZKTLStrTool::CvtUtf8ToWStr(lodText), lod);
    EXPECT_EQ(lodText.rfind("{\"generator\":\"Kelvarnsoft\",\"modbox\":\"[[", 0), 0u) << lodText;
    Json box;
    Json::Parse(lod[L"modbox"].AsStr(), box);
    ASSERT_EQ(box.GetArySize(), 2u) << "the box is JSON text in a string";
    EXPECT_DOUBLE_EQ(box[1][0].AsDouble() - box[0][0].AsDouble(), 1.0);
    ASSERT_EQ(lod[L"modlod"].GetArySize(), 1u);
    const std::wstring levelFile = lod[L"modlod"][0][L"path"].AsStr();
    EXPECT_EQ(levelFile, CZKTLStrTool::CvtUtf8ToWStr(kTreesId) + L"_0.gltf");
    EXPECT_DOUBLE_EQ(lod[L"modlod"][0][L"min_visible_distance"].AsDouble(), 0.0);
    EXPECT_DOUBLE_EQ(lod[L"modlod"][0][L"max_visible_distance"].AsDouble(), 500.0);
    EXPECT_FALSE(proj->GetResMgr()->GetAbsPath(clusterFolder + levelFile).empty());

    // The lamp stays an engine node of the packed layer.
    IZKDBComp* lamp = converted[CZKTLStrTool::CvtUtf8ToWStr(kLampId)];
    ASSERT_NE(lamp, nullptr);
    const std::vector<CZKDBMod*> lampMods = ModsOf(*mgr, lamp);
    ASSERT_EQ(lampMods.size(), 1u);
    EXPECT_EQ(lampMods[0]->GetType(), L"RES");
    EXPECT_NE(static_cast<CZKDBModRes*>(lampMods[0])->GetResId(), 0);
    EXPECT_FALSE(proj->GetResMgr()->GetAbsPath(folder + L"/unres/objmgr.node").empty());
    ASSERT_TRUE(mgr->SaveChange()) << Narrow(mgr->GetLastError());

    // The same scene again keeps the components.
    LogCapture log;
    ASSERT_TRUE(proj->ImportEngineScene(CZKTLStrTool::CvtUtf8ToWStr(scene.Folder()), 1024, 1024))
        << Narrow(mgr->GetLastError());
    auto again = Converted(*mgr, proj);
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[CZKTLStrTool::CvtUtf8ToWStr(kTowerId)]->GetGuid(), tower->GetGuid());
}

TEST_F(ProjScene, TheContextWiresTheManagersAndAShownProjectReachesTheScene)
{
    CZKDBProjMgr bare;
    EXPECT_EQ(bare.GetDrawMgr(), nullptr);
    EXPECT_EQ(bare.GetUpdateMgr(), nullptr);
    EXPECT_NE(bare.GetTaskServ(), nullptr);
    EXPECT_NE(bare.GetUpgradeMgr(), nullptr);

    ASSERT_NE(mgr->GetDrawMgr(), nullptr);
    EXPECT_EQ(mgr->GetDrawMgr()->GetContext(), Engine().Get());
    IZKDBUpdateMgr* wired = mgr->GetUpdateMgr();
    mgr->SetContext(nullptr);
    EXPECT_EQ(mgr->GetUpdateMgr(), wired) << "the first context stays";

    std::vector<fake::TestMod*> mods;
    for (int i = 0; i < 2; ++i) {
        auto* mod = new fake::TestMod;
        mod->SetBorderInfo(BorderAt(4.0 * i, 10));
        mod->show = ShowOf(Triangles(2, 4.0 * i));
        Add(mod);
        mods.push_back(mod);
    }
    Update()->ShowProjAndWait(proj);
    const std::set<SZKFTGuid> shown = SceneGuids();
    for (fake::TestMod* mod : mods) {
        EXPECT_TRUE(shown.count(mod->GetGuid()));
        ZKSmartUnigine::IZKUNSceneObject* object = Scene()->GetSceneObject(mod->GetGuid(), false);
        ASSERT_NE(object, nullptr);
        ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox box;
        EXPECT_TRUE(object->GetBoundBox(box) && !box.IsEmpty());
    }

    Update()->HideProj(proj);
    for (fake::TestMod* mod : mods)
        EXPECT_FALSE(SceneGuids().count(mod->GetGuid()));
    // A removed object leaves the scene with the next frame.
    Update()->ShowProjAndWait(proj);
    mgr->RemoveMod(mods[0]->GetGuid());
    Engine().Frame();
    EXPECT_FALSE(SceneGuids().count(mods[0]->GetGuid()));
    EXPECT_TRUE(SceneGuids().count(mods[1]->GetGuid()));
}

TEST_F(ProjScene, ImportingASceneRunsTheConverterByArgumentsAndMergesByConvertedIdentity)
{
    InstallConverter();
    SceneFolder scene;
    scene.Plan(proj, {{L"tower", 1}, {L"bridge", 1}}, L"mesh one");
    ASSERT_TRUE(proj->ImportEngineScene(CZKTLStrTool::CvtUtf8ToWStr(scene.Folder()), 4096, 2048))
        << Narrow(mgr->GetLastError());

    const std::vector<std::string> args = scene.Arguments();
    ASSERT_EQ(args.size(), 6u);
    EXPECT_EQ(args[0], "-unigine_import=true");
    EXPECT_EQ(args[1], "-unigine_data_path=" + scene.DataDir()) << "one word, its space kept";
    EXPECT_EQ(args[2], "-unigine_proj_id=" + Narrow(proj->GetGuid().GetText()));
    Json centre;
    Json::Parse(CZKTLStrTool::CvtUtf8ToWStr(args[3].substr(args[3].find('=') + 1)), centre);
    EXPECT_DOUBLE_EQ(centre[0].AsDouble(), 121.5);
    EXPECT_DOUBLE_EQ(centre[1].AsDouble(), 31.2);
    EXPECT_EQ(args[4], "-unigine_lmt_width=4096");
    EXPECT_EQ(args[5], "-unigine_lmt_height=2048");
    EXPECT_FALSE(std::filesystem::exists(scene.DataDir() + "/unigine_import_cache")) << "the cache goes afterwards";

    auto first = Converted(*mgr, proj);
    ASSERT_EQ(first.size(), 2u);
    const SZKFTGuid tower = first[L"tower"]->GetGuid();
    const std::set<SZKFTGuid> towerAsses = first[L"tower"]->GetAssGuidSet();
    const SZKFTGuid bridgeAss = *first[L"bridge"]->GetAssGuidSet().begin();
    for (const auto& guid : towerAsses)
        ASSERT_NE(mgr->GetMod(guid), nullptr);
    const std::wstring resPath = SceneFolder::ResPath(proj);
    EXPECT_EQ(Contents(Narrow(proj->GetResMgr()->GetAbsPath(resPath))), "mesh one");
    EXPECT_EQ(proj->GetResManager().GetResChange().uploads.count(resPath), 1u);
    ASSERT_TRUE(mgr->SaveChange()) << Narrow(mgr->GetLastError());

    // The same scene again: the components and their assemblies stay, the unchanged file is not copied.
    scene.Plan(proj, {{L"tower", 1}, {L"bridge", 1}}, L"mesh one");
    ASSERT_TRUE(proj->ImportEngineScene(CZKTLStrTool::CvtUtf8ToWStr(scene.Folder()), 4096, 2048));
    auto second = Converted(*mgr, proj);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[L"tower"]->GetGuid(), tower);
    EXPECT_EQ(second[L"tower"]->GetAssGuidSet(), towerAsses);
    EXPECT_TRUE(proj->GetResManager().GetResChange().uploads.empty());

    // The tower now converts to two assemblies, the bridge is gone, the file changed.
    scene.Plan(proj, {{L"tower", 2}}, L"mesh two");
    ASSERT_TRUE(proj->ImportEngineScene(CZKTLStrTool::CvtUtf8ToWStr(scene.Folder()), 4096, 2048));
    auto third = Converted(*mgr, proj);
    ASSERT_EQ(third.size(), 1u);
    IZKDBComp* kept = third[L"tower"];
    EXPECT_EQ(kept->GetGuid(), tower) << "the component is updated in place";
    EXPECT_EQ(kept->GetAssGuidSet().size(), 2u);
    for (const auto& old : towerAsses) {
        EXPECT_TRUE(mgr->IsModRemoved(old));
        EXPECT_FALSE(kept->GetAssGuidSet().count(old));
    }
    for (const auto& guid : kept->GetAssGuidSet())
        EXPECT_NE(mgr->GetMod(guid), nullptr);
    EXPECT_TRUE(mgr->IsModRemoved(bridgeAss));
    EXPECT_EQ(Contents(Narrow(proj->GetResMgr()->GetAbsPath(resPath))), "mesh two");
    ASSERT_TRUE(mgr->SaveChange()) << Narrow(mgr->GetLastError());
}

TEST_F(ProjScene, AFailedConversionChangesNothingAndShowsTheProjectAgain)
{
    SceneFolder scene;
    scene.Plan(proj, {{L"tower", 1}}, L"mesh");
    CZKDBEngineSceneImport setup(proj);
    setup.SetConverter(ZK_FAKE_SCENE_CONSOLE);
    ASSERT_TRUE(setup.Import(CZKTLStrTool::CvtUtf8ToWStr(scene.Folder()), 0, 0)) << Narrow(mgr->GetLastError());
    IZKDBComp* tower = Converted(*mgr, proj)[L"tower"];
    ASSERT_NE(tower, nullptr);
    auto* shown = new fake::TestMod;
    shown->SetBorderInfo(BorderAt(0, 10));
    CZKDBAss* shownAss = Add(shown);

    struct Case
    {
        const char* name;
        std::string converter;
        int exitCode;
        bool cache;
        int sleepSeconds;
        int timeoutSeconds;
        const char* reason;
    };
    const Case cases[] = {
        {"failing exit code", ZK_FAKE_SCENE_CONSOLE, 5, true, 0, 60, "exit code 5"},
        {"no import cache", ZK_FAKE_SCENE_CONSOLE, 0, false, 0, 60, "no components"},
        {"running past the time-out", ZK_FAKE_SCENE_CONSOLE, 0, true, 60, 3, "time-out"},
        {"no converter", "/nonexistent/ZKSmartConsole", 0, true, 0, 60, "/nonexistent/ZKSmartConsole"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.Plan(proj, {{L"other", 1}}, L"other mesh", c.exitCode, c.cache, c.sleepSeconds);
        CZKDBEngineSceneImport import(proj);
        import.SetConverter(c.converter);
        import.SetTimeout(std::chrono::seconds(c.timeoutSeconds));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(import.Import(CZKTLStrTool::CvtUtf8ToWStr(scene.Folder()), 0, 0));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(c.sleepSeconds / 2 + 30));
        EXPECT_NE(Narrow(mgr->GetLastError()).find(c.reason), std::string::npos) << Narrow(mgr->GetLastError());
        auto converted = Converted(*mgr, proj);
        EXPECT_EQ(converted.size(), 1u);
        EXPECT_EQ(converted[L"tower"], tower);
        EXPECT_FALSE(mgr->IsCompRemoved(tower->GetGuid()));
        const int op = Update()->GetOp(shownAss);
        EXPECT_TRUE(op == Op::OP_REBUILD || op == Op::OP_BUILDING) << "shown again: " << op;
    }
}

TEST_F(ProjScene, TheImportNeedsTheEngine)
{
    CZKDBProjMgr offline;
    offline.SetUpdateOnOpen(false);
    TempDir root{"zkdb-offline"};
    auto* bare = static_cast<CZKDBProj*>(offline.CreateProj(Guid(9100), L"bare", L"CIM", {}, root.wide()));
    ASSERT_NE(bare, nullptr);
    SceneFolder scene;
    EXPECT_FALSE(bare->ImportEngineScene(CZKTLStrTool::CvtUtf8ToWStr(scene.Folder()), 0, 0));
    EXPECT_NE(Narrow(offline.GetLastError()).find("engine"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(scene.DataDir() + "/fake_console_args.txt"));
}
