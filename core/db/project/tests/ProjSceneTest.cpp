// A project manager on the engine: its managers wired by the context, a
// project shown in the scene, and the import of an engine scene through the
// console converter, run on a scene folder laid by the engine's exporter.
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

// The set is a snapshot of the engine's scene at the moment of the call. Tests call it again after
// each show, hide or remove instead of keeping an earlier result.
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
    // A file that can't be opened yields empty text, not an error, so comparing a log with ""
    // holds both for an empty log and for none at all.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& file)
{
    // The newline that ends the last line adds no empty entry, so the count equals the number of
    // words a recording script printed.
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

// The scene's engine objects, identified by their conversion ids.
constexpr const char* kTowerId = "5c0e0000-0000-4000-8000-00000000a001";
constexpr const char* kTreesId = "5c0e0000-0000-4000-8000-00000000a002";
constexpr const char* kLampId = "5c0e0000-0000-4000-8000-00000000a003";

std::wstring Wide(const char* text)
{
    return CZKTLStrTool::CvtUtf8ToWStr(text);
}

using SurfaceMap = std::map<ZKSmartPyramid::SZKTLSurfaceIndex, ZKSmartPyramid::SZKTLTrangleGether>;

// A unit quad at height z under its own material and visible range.
void AddSurface(SurfaceMap& object, std::uint8_t red, double minVisible, double maxVisible, double z)
{
    ZKSmartZkg::SZKLGZkgGeoTrangle quad;
    quad.positions = {CZKIMPosition(0, 0, z), CZKIMPosition(1, 0, z), CZKIMPosition(1, 1, z), CZKIMPosition(0, 1, z)};
    quad.normals.assign(4, ZKIM::GeometryPrimitiveResource::CZKIMVector(0, 0, 1));
    // Two triangles share the diagonal from corner 0 to corner 2. Both run counter-clockwise seen
    // from above, which agrees with the upward normals.
    quad.indices = {0, 1, 2, 0, 2, 3};
    ZKSmartPyramid::SZKTLSurfaceIndex key;
    // Surfaces of one object stay apart by their key, here the red value and the visible range. A
    // second call with an equal key would overwrite the first quad, not add to it.
    key.mat.albedoColor = {red, 10, 20, 255};
    key.minVisibleDistance = minVisible;
    key.maxVisibleDistance = maxVisible;
    object[key].trangleMap[quad.GetAttrFlag()] = quad;
}

std::string ConvertIdData(const char* id)
{
    return std::string("<data><convert_id>") + id + "</convert_id></data>";
}

// The text of the exported node named name, with the data inserted after its opening tag.
std::string NodeText(const Unigine::Ptr<Unigine::Xml>& root, const std::string& name, const std::string& data)
{
    // Looks at the direct children of root and takes the first match. The child is edited in the
    // loaded document, while the file on disk keeps its content.
    for (int i = 0; i < root->getNumChildren(); ++i) {
        const Unigine::Ptr<Unigine::Xml> child = root->getChild(i);
        // A node may have no name argument, so the pointer is tested before the comparison.
        if (child->getArg("name") && name == child->getArg("name")) {
            child->removeArg("id");
            std::string text = child->getText();
            // Anything getText puts before the node's own tag is cut off, because the caller
            // pastes the result into a larger document.
            text.erase(0, text.find("<node"));
            // The first '>' closes the opening tag, so the data becomes the node's first child.
            // Empty data leaves the text as it was.
            text.insert(text.find('>') + 1, data);
            return text;
        }
    }
    // A fatal ASSERT needs a void function. This one returns a string, so it records the failure
    // and carries on with an empty text.
    ADD_FAILURE() << "no exported node " << name;
    return {};
}

// What the scene holds: a tower with a near and a far surface (or the far one
// only), a tree cluster placed three times and, when asked, a lamp whose
// light no scene object can export.
struct SceneContent
{
    // False leaves out the surface visible from 0 to 50, and the tower keeps just the one from 100
    // to 400.
    bool towerNearBand = true;
    // False leaves the lamp node out of the layer, so a scene laid that way holds two conversion
    // ids instead of three.
    bool lamp = true;
};

// A scene folder (its name has a space): "<folder>/data" is the engine data
// folder, its layer "<data>/city scene/objmgr.node" is made of meshes written
// by the engine's exporter.
class SceneFolder
{
public:
    // Creates the scene folder and its data folder together, so tests that never call Lay can
    // still pass the folder to an import or write into it.
    SceneFolder() { std::filesystem::create_directories(DataDir()); }

    std::string Folder() const { return root_.file("city scene"); }
    std::string DataDir() const { return Folder() + "/data"; }
    std::wstring WideFolder() const { return CZKTLStrTool::CvtUtf8ToWStr(Folder()); }
    std::string ConverterLog() const { return Contents(DataDir() + "/unigine_import.log"); }

    // Exports three models through the engine, then rewrites their nodes as text into one layer
    // file with conversion ids added. It may be called again on the same folder: the old layer is
    // deleted first, and the ids stay the same, which the merge test relies on. It returns void
    // because the ASSERT macros need that.
    void Lay(const SceneContent& content = {}) const
    {
        std::string output;
        ASSERT_TRUE(installEngineData(DataDir(), output)) << output;
        const std::filesystem::path folder = std::filesystem::path(DataDir()) / "city scene";
        // The old layer has to go before the export, or the search for a .node file below could
        // pick up the objmgr.node of an earlier call.
        std::filesystem::remove_all(folder);
        SurfaceMap tower, trees, pole;
        if (content.towerNearBand)
            AddSurface(tower, 200, 0, 50, 0);
        // The far surface lies at height 3 and starts at 100 while the near one ends at 50, so the
        // laid ranges leave a gap from 50 to 100.
        AddSurface(tower, 100, 100, 400, 3);
        AddSurface(trees, 40, 0, 500, 0);
        // The pole is exported to serve as the visible child of the lamp. It gets no conversion id
        // of its own.
        AddSurface(pole, 90, 0, 1000, 0);
        ASSERT_TRUE(Engine()->ExportModel({tower, trees, pole}, {L"tower", L"trees", L"pole"},
                                          CZKTLStrTool::CvtUtf8ToWStr(DataDir()), L"city scene", false));
        // The node file is found by its extension, so nothing here depends on the name the
        // exporter gives it.
        std::filesystem::path exported;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".node")
                exported = entry.path();
        const auto file = Unigine::Xml::create();
        ASSERT_TRUE(file->load(exported.c_str()));
        const Unigine::Ptr<Unigine::Xml> root = file->getChild(0);
        std::string cluster = NodeText(root, "trees", ConvertIdData(kTreesId));
        // 16 is the length of "ObjectMeshStatic", so the two must change together. The exported
        // static mesh becomes a cluster that uses the same mesh file.
        cluster.replace(cluster.find("ObjectMeshStatic"), 16, "ObjectMeshCluster");
        // Each instance is a matrix of three rows of four numbers, the last of each row being the
        // shift. The trees stand at the origin, at x 10 and at y 20. They go before the last
        // closing tag, so they belong to the cluster node itself.
        cluster.insert(cluster.rfind("</node>"), "<instance>1 0 0 0 0 1 0 0 0 0 1 0</instance>"
                                                 "<instance>1 0 0 10 0 1 0 0 0 0 1 0</instance>"
                                                 "<instance>1 0 0 0 0 1 0 20 0 0 1 0</instance>");
        std::string lamp;
        // The conversion id sits on the outer dummy node, so the pole and the light below it
        // convert as one component.
        if (content.lamp)
            lamp = "<node type=\"NodeDummy\" name=\"lamp\">" + ConvertIdData(kLampId) + NodeText(root, "pole", "") +
                   "<node type=\"LightWorld\" name=\"light\"><light/></node></node>";
        // The stream is a temporary, so the layer is written out and closed at the end of this
        // statement, before anything reads it.
        std::ofstream(folder / "objmgr.node") << "<nodes version=\"2.5.0.2\">"
                                              << NodeText(root, "tower", ConvertIdData(kTowerId)) << cluster << lamp
                                              << "</nodes>";
        // Its nodes are already copied into objmgr.node. Removing it leaves a single node file in
        // the layer, while the exported meshes stay for that file to refer to.
        std::filesystem::remove(exported);
    }

    // A converter in place of the console: a shell script of the given body.
    std::string Script(const std::string& name, const std::string& body) const
    {
        const std::string file = root_.file(name);
        // The temporary stream closes here, so the script is complete before it is made executable
        // and run.
        std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
        // A newly written file has no execute permission, and without it the script could not be
        // started as a converter.
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
        return file;
    }

private:
    // Initialised before the constructor body runs, which already builds its paths from it.
    TempDir root_{"zkdb-scene"};
};

// The live components of the project by their converted identity.
std::map<std::wstring, IZKDBComp*> Converted(CZKDBProjMgr& mgr, CZKDBProj* proj)
{
    std::vector<IZKDBComp*> comps;
    mgr.GetCompAry(proj, comps, L"");
    std::map<std::wstring, IZKDBComp*> found;
    // Components with the same conversion id would collapse into one entry, so the size checks in
    // the tests also show that the ids are distinct. Looking up an absent id with [] gives a null
    // pointer, hence the null checks after such lookups.
    for (IZKDBComp* comp : comps)
        found[comp->GetParam(L"Param_CvtId")] = comp;
    return found;
}


// An assembly's guid is used to look up its mod, and guids without a mod are skipped. The order
// follows the guids, so callers must not take the first entry for a particular band.
std::vector<CZKDBMod*> ModsOf(CZKDBProjMgr& mgr, IZKDBComp* comp)
{
    std::vector<CZKDBMod*> mods;
    for (const SZKFTGuid& guid : comp->GetAssGuidSet())
        if (CZKDBMod* mod = mgr.GetMod(guid))
            mods.push_back(mod);
    return mods;
}

// The console converter itself, installed where the import looks for it.
void InstallConsole()
{
    const std::filesystem::path target = EngineFile(CZKDBEngineSceneImport::kConverterName);
    std::error_code error;
    // create_symlink fails when the name is taken, and the engine folder is shared between tests,
    // so a link left by an earlier one is removed first. The error argument keeps the removal from
    // throwing.
    std::filesystem::remove(target, error);
    std::filesystem::create_symlink(ZK_SCENE_CONSOLE, target);
}

// The packed layer comes from the console's engine, so its node ids may be
// taken in this one when the project loads it; nothing else may be logged.
void ExpectOnlyTakenNodeIds(const LogCapture& log)
{
    // The message after << is evaluated just when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
    for (const std::string& warning : log.warnings)
        EXPECT_NE(warning.find("is taken or bad"), std::string::npos) << warning;
}

// The import of the scene by the console.
bool ImportScene(CZKDBProj* proj, const SceneFolder& scene)
{
    // The capture must exist before the import starts, or messages from loading the packed layer
    // would be missed.
    LogCapture log;
    // The result is returned and not asserted here, so the caller can add the manager's last error
    // to its own failure message. The log and cache checks below run in either case.
    const bool imported = proj->ImportEngineScene(scene.WideFolder(), 1024, 1024);
    ExpectOnlyTakenNodeIds(log);
    EXPECT_EQ(scene.ConverterLog(), "") << "the console prints nothing";
    EXPECT_FALSE(std::filesystem::exists(scene.DataDir() + "/unigine_import_cache")) << "the cache goes afterwards";
    return imported;
}

}  // namespace

// Checks first which managers exist without a context, then follows two mods through show, hide,
// show again and removal, reading the engine's scene after each step.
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
    // The fixture has already set the engine as context. A later call, even with null, must leave
    // the managers wired to it.
    mgr->SetContext(nullptr);
    EXPECT_EQ(mgr->GetUpdateMgr(), wired) << "the first context stays";

    std::vector<fake::TestMod*> mods;
    // The mods stand at x 0 and x 4 with borders two units wide, covering -1 to 1 and 3 to 5, so
    // they don't overlap.
    for (int i = 0; i < 2; ++i) {
        auto* mod = new fake::TestMod;
        mod->SetBorderInfo(BorderAt(4.0 * i, 10));
        mod->show = ShowOf(Triangles(2, 4.0 * i));
        Add(mod);
        mods.push_back(mod);
    }
    // The scene is read right after this call, so the wait must cover building both mods.
    Update()->ShowProjAndWait(proj);
    const std::set<SZKFTGuid> shown = SceneGuids();
    for (fake::TestMod* mod : mods) {
        EXPECT_TRUE(shown.count(mod->GetGuid()));
        ZKSmartUnigine::IZKUNSceneObject* object = Scene()->GetSceneObject(mod->GetGuid(), false);
        ASSERT_NE(object, nullptr);
        ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox box;
        // A guid in the scene proves just that an object exists. The box that isn't empty shows
        // that its triangles arrived too.
        EXPECT_TRUE(object->GetBoundBox(box) && !box.IsEmpty());
    }

    // Hiding takes effect at once: the guids are looked up with no frame in between, unlike the
    // removal further down.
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

// Runs the real converter on the full scene and checks one component of each kind: mesh files
// split by visible range, a cluster with its description file, and a node left in the packed
// layer.
TEST_F(ProjScene, TheConsoleConvertsALaidSceneAndTheImportReadsItBack)
{
    InstallConsole();
    SceneFolder scene;
    scene.Lay();
    ASSERT_TRUE(ImportScene(proj, scene)) << Narrow(mgr->GetLastError()) << "\n" << scene.ConverterLog();

    auto converted = Converted(*mgr, proj);
    ASSERT_EQ(converted.size(), 3u);
    const std::wstring folder = L"/" + proj->GetFolderName();

    // The tower: its far band first (100 to 400), then the near band below 100.
    IZKDBComp* tower = converted[Wide(kTowerId)];
    ASSERT_NE(tower, nullptr);
    EXPECT_EQ(tower->GetName(), L"tower");
    // Keyed by path, because ModsOf returns the mods in guid order, which says nothing about the
    // bands.
    std::map<std::wstring, CZKDBMod*> bands;
    for (CZKDBMod* mod : ModsOf(*mgr, tower)) {
        EXPECT_EQ(mod->GetType(), L"MESH");
        bands[mod->GetPath()] = mod;
    }
    const std::wstring towerBase = folder + L"/modgltf/" + Wide(kTowerId);
    ASSERT_EQ(bands.size(), 2u);
    // Asserting both keys first means the [] lookups below can't insert null pointers.
    ASSERT_TRUE(bands.count(towerBase + L"_0.gltf") && bands.count(towerBase + L"_1.gltf"));
    EXPECT_DOUBLE_EQ(bands[towerBase + L"_0.gltf"]->GetMinVisible(), 100.0);
    EXPECT_DOUBLE_EQ(bands[towerBase + L"_0.gltf"]->GetMaxVisible(), 400.0);
    // The near surface was laid with 0 to 50. It comes back open at the bottom and reaching up to
    // 100, where the far band starts, so the gap between 50 and 100 is closed.
    EXPECT_DOUBLE_EQ(bands[towerBase + L"_1.gltf"]->GetMinVisible(), -1e9);
    EXPECT_DOUBLE_EQ(bands[towerBase + L"_1.gltf"]->GetMaxVisible(), 100.0);
    for (const auto& band : bands)
        EXPECT_FALSE(proj->GetResMgr()->GetAbsPath(band.first).empty()) << Narrow(band.first);

    // The trees: one level file and its description, three placements.
    IZKDBComp* trees = converted[Wide(kTreesId)];
    ASSERT_NE(trees, nullptr);
    const std::vector<CZKDBMod*> treeMods = ModsOf(*mgr, trees);
    ASSERT_EQ(treeMods.size(), 1u);
    // Fatal on purpose: the static_cast below is valid just for a cluster mod.
    ASSERT_EQ(treeMods[0]->GetType(), L"CLUSTER");
    const std::wstring clusterFolder = folder + L"/clustergltf/" + Wide(kTreesId) + L"/";
    EXPECT_EQ(treeMods[0]->GetPath(), clusterFolder + L"modlod.json");
    std::vector<ZKSmartPyramid::SZKTLRelInclude> placements;
    static_cast<CZKDBModCluster*>(treeMods[0])->GetRelIncludeAry(placements);
    // One placement per instance, and the component's own.
    EXPECT_EQ(std::count_if(placements.begin(), placements.end(),
                            [](const ZKSmartPyramid::SZKTLRelInclude& placement) {
                                // Counts the placements that carry no guid, and there must be one
                                // for each of the three laid instances.
                                return placement.guid.GetText().empty();
                            }),
              3);
    ZKSmartPyramid::SZKTLBorderInfo treeBorder;
    ASSERT_TRUE(trees->GetLocalBorderInfo(treeBorder));
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox treeBox;
    ASSERT_TRUE(treeBorder.GetBox(treeBox));
    // The unit quad shifted by 10 in x ends at 11, and the one shifted by 20 in y ends at 21. A
    // border around a single tree would measure 1 both ways.
    EXPECT_NEAR(treeBox.HighPt().GetX() - treeBox.LowPt().GetX(), 11.0, 1e-6) << "covers every placement";
    EXPECT_NEAR(treeBox.HighPt().GetY() - treeBox.LowPt().GetY(), 21.0, 1e-6);

    const std::string lodText = Contents(Narrow(proj->GetResMgr()->GetAbsPath(clusterFolder + L"modlod.json")));
    Json lod;
    Json::Parse(CZKTLStrTool::CvtUtf8ToWStr(lodText), lod);
    // Compares the raw text, since parsing would hide the order of the keys and the spacing. rfind
    // with position 0 tests for a prefix.
    EXPECT_EQ(lodText.rfind("{\"generator\":\"Kelvarnsoft\",\"modbox\":\"[[", 0), 0u) << lodText;
    Json box;
    // The value of modbox is itself JSON text, so it takes a second parse to reach the corners.
    Json::Parse(lod[L"modbox"].AsStr(), box);
    ASSERT_EQ(box.GetArySize(), 2u) << "the box is JSON text in a string";
    // Here the box is that of one tree, 1 wide, not the 11 of the whole component.
    EXPECT_DOUBLE_EQ(box[1][0].AsDouble() - box[0][0].AsDouble(), 1.0);
    ASSERT_EQ(lod[L"modlod"].GetArySize(), 1u);
    // The level's path is relative to the folder of modlod.json, so the folder is put in front
    // again to find the file.
    const std::wstring levelFile = lod[L"modlod"][0][L"path"].AsStr();
    EXPECT_EQ(levelFile, Wide(kTreesId) + L"_0.gltf");
    // The laid range of 0 to 500 is kept as it is. The lower end stays 0 here, while the tower's
    // nearest band opens to -1e9.
    EXPECT_DOUBLE_EQ(lod[L"modlod"][0][L"min_visible_distance"].AsDouble(), 0.0);
    EXPECT_DOUBLE_EQ(lod[L"modlod"][0][L"max_visible_distance"].AsDouble(), 500.0);
    EXPECT_FALSE(proj->GetResMgr()->GetAbsPath(clusterFolder + levelFile).empty());

    // The lamp stays an engine node of the packed layer.
    IZKDBComp* lamp = converted[Wide(kLampId)];
    ASSERT_NE(lamp, nullptr);
    const std::vector<CZKDBMod*> lampMods = ModsOf(*mgr, lamp);
    ASSERT_EQ(lampMods.size(), 1u);
    EXPECT_EQ(lampMods[0]->GetType(), L"RES");
    EXPECT_NE(static_cast<CZKDBModRes*>(lampMods[0])->GetResId(), 0);
    EXPECT_FALSE(proj->GetResMgr()->GetAbsPath(folder + L"/unres/objmgr.node").empty());
    ASSERT_TRUE(mgr->SaveChange()) << Narrow(mgr->GetLastError());
}

// Imports three times: the scene, the same scene again, and a reduced one. Comparing guids between
// the rounds shows what is kept, replaced or removed.
TEST_F(ProjScene, ImportsOfAChangedSceneMergeByConvertedIdentity)
{
    InstallConsole();
    SceneFolder scene;
    scene.Lay();
    ASSERT_TRUE(ImportScene(proj, scene)) << Narrow(mgr->GetLastError());
    auto first = Converted(*mgr, proj);
    ASSERT_EQ(first.size(), 3u);
    // Guids and sets are copied, because the component is updated in place and its own set changes
    // with the third import.
    const SZKFTGuid tower = first[Wide(kTowerId)]->GetGuid();
    const std::set<SZKFTGuid> towerAsses = first[Wide(kTowerId)]->GetAssGuidSet();
    const std::set<SZKFTGuid> treeAsses = first[Wide(kTreesId)]->GetAssGuidSet();
    const std::set<SZKFTGuid> lampAsses = first[Wide(kLampId)]->GetAssGuidSet();
    ASSERT_EQ(towerAsses.size(), 2u);
    ASSERT_TRUE(mgr->SaveChange()) << Narrow(mgr->GetLastError());

    // The same scene again: components and assemblies stay.
    ASSERT_TRUE(ImportScene(proj, scene)) << Narrow(mgr->GetLastError());
    auto second = Converted(*mgr, proj);
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[Wide(kTowerId)]->GetGuid(), tower);
    EXPECT_EQ(second[Wide(kTowerId)]->GetAssGuidSet(), towerAsses);
    EXPECT_EQ(second[Wide(kTreesId)]->GetAssGuidSet(), treeAsses);
    ASSERT_TRUE(mgr->SaveChange()) << Narrow(mgr->GetLastError());

    // The tower lost its near band, the lamp is gone.
    scene.Lay({false, false});
    ASSERT_TRUE(ImportScene(proj, scene)) << Narrow(mgr->GetLastError());
    auto third = Converted(*mgr, proj);
    ASSERT_EQ(third.size(), 2u);
    IZKDBComp* kept = third[Wide(kTowerId)];
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetGuid(), tower) << "the component is updated in place";
    ASSERT_EQ(kept->GetAssGuidSet().size(), 1u);
    // The remaining assembly is the far band, which starts at 100.
    EXPECT_DOUBLE_EQ(mgr->GetMod(*kept->GetAssGuidSet().begin())->GetMinVisible(), 100.0);
    // Both old assemblies of the tower are gone, the far band's too, although its surface did not
    // change. A changed component gets new assemblies, while the unchanged trees keep theirs.
    for (const auto& old : towerAsses)
        EXPECT_TRUE(mgr->IsModRemoved(old));
    EXPECT_EQ(third[Wide(kTreesId)]->GetAssGuidSet(), treeAsses);
    for (const auto& old : lampAsses)
        EXPECT_TRUE(mgr->IsModRemoved(old));
    ASSERT_TRUE(mgr->SaveChange()) << Narrow(mgr->GetLastError());
}

// A script that writes down its arguments takes the converter's place, so the command line can be
// checked without running a conversion.
TEST_F(ProjScene, TheConverterGetsItsArgumentsAsWords)
{
    SceneFolder scene;
    const std::string args = scene.Folder() + "/args.txt";
    // The script prints each argument on its own line. The output path is in single quotes because
    // the scene folder's name has a space.
    CZKDBEngineSceneImport import(proj);
    import.SetConverter(scene.Script("record", "printf '%s\\n' \"$@\" > '" + args + "'"));
    EXPECT_FALSE(import.Import(scene.WideFolder(), 4096, 2048)) << "no import cache";
    const std::vector<std::string> words = Lines(args);
    // Fatal, as the words are indexed below. A data path split at its space would give more than
    // six.
    ASSERT_EQ(words.size(), 6u);
    EXPECT_EQ(words[0], "-unigine_import=true");
    EXPECT_EQ(words[1], "-unigine_data_path=" + scene.DataDir()) << "one word, its space kept";
    EXPECT_EQ(words[2], "-unigine_proj_id=" + Narrow(proj->GetGuid().GetText()));
    Json centre;
    // The centre is sent as JSON after the equals sign. It must match the 121.5 and 31.2 the
    // fixture created the project with.
    Json::Parse(CZKTLStrTool::CvtUtf8ToWStr(words[3].substr(words[3].find('=') + 1)), centre);
    EXPECT_DOUBLE_EQ(centre[0].AsDouble(), 121.5);
    EXPECT_DOUBLE_EQ(centre[1].AsDouble(), 31.2);
    EXPECT_EQ(words[4], "-unigine_lmt_width=4096");
    EXPECT_EQ(words[5], "-unigine_lmt_height=2048");
}

// A successful import comes first, so there is something to lose. Then each way of failing must
// leave those components alone and name its reason in the manager's last error.
TEST_F(ProjScene, AFailedConversionChangesNothingAndShowsTheProjectAgain)
{
    InstallConsole();
    SceneFolder scene;
    scene.Lay();
    ASSERT_TRUE(ImportScene(proj, scene)) << Narrow(mgr->GetLastError());
    // The pointer is kept, so the comparison after each failure shows it is the very same
    // component and not an equal one made anew.
    IZKDBComp* tower = Converted(*mgr, proj)[Wide(kTowerId)];
    ASSERT_NE(tower, nullptr);
    auto* shown = new fake::TestMod;
    shown->SetBorderInfo(BorderAt(0, 10));
    // An assembly unrelated to the import, whose pending operation tells later whether the project
    // was shown again.
    CZKDBAss* shownAss = Add(shown);
    // The layer gone: the console finds nothing to pack and leaves no cache.
    std::filesystem::remove(scene.DataDir() + "/city scene/objmgr.node");

    struct Case
    {
        const char* name;
        std::string converter;
        int timeoutSeconds;
        const char* reason;
    };
    // The sleeping script uses exec so that sleep replaces the shell, and stopping the process
    // stops the sleep as well. Its 3 seconds are far below the 60 it would run. The other cases
    // have 60 seconds and should end by themselves.
    const Case cases[] = {
        {"failing exit code", scene.Script("failing", "exit 5"), 60, "exit code 5"},
        {"no layer to convert", ZK_SCENE_CONSOLE, 60, "no components"},
        {"running past the time-out", scene.Script("sleeping", "exec sleep 60"), 3, "time-out"},
        {"no converter", "/nonexistent/ZKSmartConsole", 60, "/nonexistent/ZKSmartConsole"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZKDBEngineSceneImport import(proj);
        import.SetConverter(c.converter);
        import.SetTimeout(std::chrono::seconds(c.timeoutSeconds));
        const auto start = std::chrono::steady_clock::now();
        LogCapture log;
        EXPECT_FALSE(import.Import(scene.WideFolder(), 0, 0));
        ExpectOnlyTakenNodeIds(log);
        // 30 seconds lies between the 3 second time-out and the 60 second sleep, so waiting for
        // the script to finish would fail here.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
        EXPECT_NE(Narrow(mgr->GetLastError()).find(c.reason), std::string::npos) << Narrow(mgr->GetLastError());
        auto converted = Converted(*mgr, proj);
        EXPECT_EQ(converted.size(), 3u);
        EXPECT_EQ(converted[Wide(kTowerId)], tower);
        EXPECT_FALSE(mgr->IsCompRemoved(tower->GetGuid()));
        // Either state will do, since building may have begun by the time of the check.
        const int op = Update()->GetOp(shownAss);
        EXPECT_TRUE(op == Op::OP_REBUILD || op == Op::OP_BUILDING) << "shown again: " << op;
    }
    // The line comes from the second case, the one that runs the real console here. The sleeping
    // script and the missing program after it leave the log as it was.
    EXPECT_EQ(scene.ConverterLog(), "unigine import cvt fail\n") << "the last console run";
}

// An engine runs in this process, but this manager never gets it as context, so the import must
// refuse before it starts a converter.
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
    EXPECT_FALSE(std::filesystem::exists(scene.DataDir() + "/unigine_import.log")) << "no converter ran";
}
