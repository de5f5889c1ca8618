// A project manager on the engine: its managers wired by the context, a
// project shown in the scene, and the import of an engine scene through the
// console converter (a stand-in program that writes the import cache).
#include "core/db/project/tests/RuntimeFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/db/base/IZKDBDrawMgr.h"
#include "core/db/model/CZKDBComp.h"
#include "core/db/project/CZKDBEngineSceneImport.h"
#include "core/engine/scene/object/IZKUNSceneObject.h"
#include "core/tool/util/CZKTLJson.h"
#include "core/tool/util/CZKTLStrTool.h"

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

}  // namespace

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
