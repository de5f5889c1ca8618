// Model, FBX, simplified-model, BIM-mode, native-data and copied components.
#include <QDir>
#include <QFile>

#include <memory>
#include <string>
#include <vector>

#include "core/db/import/ProjImporterHooks.h"
#include "core/db/model/CZKDBModCluster.h"
#include "core/db/model/ModFactory.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/ProjExtensions.h"
#include "plugins/engine/comp/CNWComp.h"
#include "plugins/engine/comp/CompGuids.h"
#include "plugins/engine/comp/tests/CompFixture.h"
#include "testing/db/TestMod.h"
#include "testing/db/TestValues.h"

namespace CompTest {
namespace {

using ZKSmartDB::testing::TestGuid;
using ZKSmartDB::testing::TestMod;
using ZKSmartDB::testing::Translation;

// A one by one square from x to x + 1 with height 1. The position along x tells the borders apart
// once they are merged.
ZKSmartPyramid::SZKTLBorderInfo Square(double x)
{
    ZKSmartPyramid::SZKTLBorderInfo border;
    border.border = {CZKIMPosition(x, 0, 0), CZKIMPosition(x + 1, 0, 0), CZKIMPosition(x + 1, 1, 0),
                     CZKIMPosition(x, 1, 0)};
    border.bottom = 0;
    border.height = 1;
    return border;
}

// The project's import bodies with a glTF import that makes a mesh-type test
// object per file (none for a file named "bad.gltf") and records the paths.
class GltfImporters final : public ZKSmartDB::ProjImporters {
public:
    // The other importers are borrowed, not owned, and must outlive this object. All imports
    // except the glTF one are passed on to them, because installing this object replaces the whole
    // set.
    explicit GltfImporters(ZKSmartDB::ProjImporters* others) : m_others(others) {}

    bool ImportZkgFile(ZKSmartDB::CZKDBProj& p, const std::wstring& f, std::uint32_t m,
                       const ZKSmartDB::SZKDBImptZkgOpt& o, ZKSmartDB::IZKDBImptZkgCall* c) override
    {
        return m_others->ImportZkgFile(p, f, m, o, c);
    }
    bool ImportVxmFile(ZKSmartDB::CZKDBProj& p, const std::wstring& f, std::uint32_t m,
                       const ZKSmartDB::SZKDBImptZkgOpt& o, ZKSmartDB::IZKDBImptZkgCall* c) override
    {
        return m_others->ImportVxmFile(p, f, m, o, c);
    }
    bool ImportZkgData(ZKSmartDB::CZKDBProj& p, const ZKSmartDB::ZkgCompList& comps,
                       const ZKSmartDB::ZkgTextureMap& t, std::uint32_t m, const ZKSmartDB::SZKDBImptZkgOpt& o,
                       const std::wstring& s, std::set<ZKSmartDB::IZKDBComp*>& created) override
    {
        return m_others->ImportZkgData(p, comps, t, m, o, s, created);
    }
    bool ConvertZkgToEngineMesh(ZKSmartDB::CZKDBProj& p, const std::wstring& a, const std::wstring& b,
                                const std::wstring& c, bool f, const CZKIMTransf& t) override
    {
        return m_others->ConvertZkgToEngineMesh(p, a, b, c, f, t);
    }
    bool ImportModelJson(ZKSmartDB::CZKDBProj& p, const std::wstring& f) override
    {
        return m_others->ImportModelJson(p, f);
    }
    bool ImportDwg(ZKSmartDB::CZKDBProj& p, const std::wstring& f, const ZKSmartDB::SZKDBImptZkgOpt& o) override
    {
        return m_others->ImportDwg(p, f, o);
    }
    bool Import3DFile(ZKSmartDB::CZKDBProj& p, const std::wstring& f) override { return m_others->Import3DFile(p, f); }
    bool Import3DFileList(ZKSmartDB::CZKDBProj& p, const std::wstring& f) override
    {
        return m_others->Import3DFileList(p, f);
    }
    ZKSmartDB::CZKDBMod* ImportLodCluster(ZKSmartDB::CZKDBProj& p, const std::wstring& f) override
    {
        return m_others->ImportLodCluster(p, f);
    }
    ZKSmartDB::CZKDBMod* ImportGltfFile(ZKSmartDB::CZKDBProj& proj, const std::wstring& file,
                                        const std::wstring& modType) override
    {
        // The path is recorded before the file can be refused, so failed files are listed as well
        // and count towards the position of later borders.
        files.push_back(file);
        // The length is checked first because size() - 8 would wrap around for a shorter name.
        // Only the end of the path is compared, so the folder does not matter.
        if (modType != L"MESH" || (file.size() >= 8 && file.compare(file.size() - 8, 8, L"bad.gltf") == 0))
            return nullptr;
        auto* mesh = new TestMod(L"MESH");
        // The nth file called gets its square at n * 10: the first spans 10 to 11 and the third 30
        // to 31, even if the second one failed.
        mesh->SetBorderInfo(Square(double(files.size()) * 10));
        proj.GetProjMgr()->AddMod(&proj, mesh);
        return mesh;
    }

    std::vector<std::wstring> files;

private:
    ZKSmartDB::ProjImporters* m_others;
};

// A project provider that keeps its related project in its stored form.
class ProjProviderStandIn : public TestMod {
public:
    ProjProviderStandIn() : TestMod(L"PROJ_PROVIDER") {}
    // relProjId is written only here, so a value in it shows that the object was given its stored
    // properties.
    bool LoadForwardInfo(const Json&, const Json& properties) override
    {
        relProjId = properties[L"relProjId"].AsStr();
        return true;
    }
    // Writes the same key that LoadForwardInfo reads, so the related project survives saving and
    // loading.
    bool SaveForwardInfo(Json&, Json& properties) const override
    {
        properties[L"relProjId"] = relProjId;
        return true;
    }
    std::wstring relProjId;
};

class ModelsTest : public CompFixture {
protected:
    // This hides the base's static function of the same name, so the base has to be called
    // explicitly. The importers are installed here because SetUp later wraps whatever set is
    // installed.
    static void SetUpTestSuite()
    {
        CompFixture::SetUpTestSuite();
        ZKSmartDB::InstallProjImporters();
        ZKSmartDB::SZKDBModKind kind;
        kind.make = [](ZKSmartDB::ProjInternal*) { return std::unique_ptr<ZKSmartDB::CZKDBMod>(new ProjProviderStandIn); };
        ZKSmartDB::ModFactory::Register(L"PROJ_PROVIDER", kind);
    }

    void SetUp() override
    {
        CompFixture::SetUp();
        // The installed set must be fetched before it is replaced: it is what the wrapper forwards
        // to and what TearDown puts back.
        installed = ZKSmartDB::GetProjImporters();
        importers = std::make_unique<GltfImporters>(installed);
        ZKSmartDB::SetProjImporters(importers.get());
    }

    // The wrapper is a member and is destroyed after TearDown. Without putting the old set back
    // first, the global pointer would refer to a destroyed object and the next test would wrap it.
    void TearDown() override
    {
        ZKSmartDB::SetProjImporters(installed);
        CompFixture::TearDown();
    }

    ZKSmartDB::ProjImporters* installed = nullptr;
    std::unique_ptr<GltfImporters> importers;
};

TEST_F(ModelsTest, MeshComponentsMergeTheBordersOfTheMeshesMade)
{
    // One of three files yields no mesh. The component is still made from the other two, and a
    // failed file is simply left out.
    IComp* model = mgr->CreateMeshComp(ProjGuid(), {"a.gltf", "bad.gltf", "c.gltf"}, "tower", true);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(importers->files, (std::vector<std::wstring>{L"a.gltf", L"bad.gltf", L"c.gltf"}));
    EXPECT_EQ(model->GetAssGuids().size(), 2);
    EXPECT_EQ(model->GetName(), "tower");
    ZKSmartPyramid::SZKTLBorderInfo border;
    ASSERT_TRUE(model->GetLocalBorderInfo(border));
    CZKIMBoundingBox box;
    ASSERT_TRUE(border.GetBox(box));
    // The meshes lie at 10 and 30 since the failed file took position 20. Their merged border
    // therefore reaches from 10 to 31.
    EXPECT_DOUBLE_EQ(box.LowPt().GetX(), 10);
    EXPECT_DOUBLE_EQ(box.HighPt().GetX(), 31);
    EXPECT_EQ(observer.Take(), QStringList{"Added(" + ProjGuid() + "|" + model->GetGuid() + ")"});

    // No files at all still give a component, only without scene objects and without a border. The
    // last argument is false here, and nothing is announced.
    IComp* empty = mgr->CreateMeshComp(ProjGuid(), {}, "", false);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->GetAssGuids().isEmpty());
    EXPECT_FALSE(empty->GetLocalBorderInfo(border));
    EXPECT_TRUE(observer.Take().isEmpty());
}

TEST_F(ModelsTest, ImportedModelsAreConvertedPlacedAndNamedAfterTheirFile)
{
    const QString source = "/usr/share/assimp/models/FBX/box.fbx";
    ASSERT_TRUE(QFile::exists(source)) << "scripts/setup installs assimp-testmodels";
    // The folder ends in a slash because file names are appended to it directly, as in the missing
    // file below.
    const QString out = QString::fromStdString(temp.file("converted")) + "/";
    QDir().mkpath(out);
    IComp* model = mgr->ImportModelComp(ProjGuid(), source, out, Translation(3, 0, 0), true);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetName(), "box");
    EXPECT_EQ(model->GetTransf(), Translation(3, 0, 0));
    // Keeps the loop below from passing without checking a single file.
    ASSERT_FALSE(importers->files.empty());
    // The test importer never opens the files it is given, so their presence on disk can only come
    // from the conversion step.
    for (const std::wstring& file : importers->files) {
        const QString path = QString::fromStdWString(file);
        EXPECT_TRUE(path.startsWith(out)) << path.toStdString();
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    }
    EXPECT_EQ(observer.Take().size(), 1);
    // A source that does not exist gives no component and no notice.
    EXPECT_EQ(mgr->ImportModelComp(ProjGuid(), out + "missing.fbx", out, CZKIMTransf(), true), nullptr);
    EXPECT_TRUE(observer.Take().isEmpty());
}

TEST_F(ModelsTest, FbxComponentsStandOnClustersOnly)
{
    auto* cluster = new ZKSmartDB::CZKDBModCluster();
    // The new component takes its name from this value of the cluster, as the check for "Tower"
    // shows.
    cluster->SetValue(L"Param_Name", L"Tower");
    dbMgr->AddMod(project, cluster);
    auto* mesh = new TestMod(L"MESH");
    dbMgr->AddMod(project, mesh);
    const QString clusterGuid = QORA::UNIGINE::GuidText(cluster->GetGuid());
    IComp* fbx = mgr->CreateFbxComp(ProjGuid(), clusterGuid, Translation(0, 5, 0), true);
    ASSERT_NE(fbx, nullptr);
    EXPECT_EQ(fbx->GetName(), "Tower");
    EXPECT_EQ(fbx->GetType(), "pa_fbxType");
    EXPECT_EQ(fbx->GetTransf(), Translation(0, 5, 0));
    EXPECT_EQ(fbx->GetAssGuids(), QSet<QString>{clusterGuid});
    EXPECT_EQ(observer.Take().size(), 1);
    EXPECT_TRUE(mgr->GetPendingCompGuids().isEmpty());
    // This GUID belongs to an object of the same project, but to a mesh instead of a cluster. It
    // is refused just like a GUID that nobody has.
    EXPECT_EQ(mgr->CreateFbxComp(ProjGuid(), QORA::UNIGINE::GuidText(mesh->GetGuid()), CZKIMTransf(), true), nullptr);
    EXPECT_EQ(mgr->CreateFbxComp(ProjGuid(), Text(99), CZKIMTransf(), true), nullptr);
}

TEST_F(ModelsTest, ClonesCopyTheSubtreeWithItsSceneObjects)
{
    auto* cluster = new ZKSmartDB::CZKDBModCluster();
    dbMgr->AddMod(project, cluster);
    // Component 10 lists 11 and 12. One stands on a cluster and the other on a mesh, because
    // cloning treats the two kinds of object differently.
    AddDbComp(project, 10, {}, {}, Text(11) + "," + Text(12));
    cluster->AddComp(AddDbComp(project, 11));
    auto* mesh = new TestMod(L"MESH");
    dbMgr->AddMod(project, mesh);
    mesh->AddComp(AddDbComp(project, 12));
    // The load comes after the database components are linked to their objects. The transform is
    // set afterwards, on the loaded component, and must reach the copy too.
    mgr->LoadProjectComps(ProjGuid());
    Comp(11)->SetTransf(Translation(7, 0, 0), false);

    // The result maps each original's GUID to its copy. 11 is not asked for but comes along as a
    // child of 10, and the unknown 99 is skipped.
    const QMap<QString, IComp*> copies = mgr->CloneComps({Text(12), Text(10), Text(99)}, true);
    ASSERT_EQ(copies.keys(), (QStringList{Text(10), Text(11), Text(12)}));
    // There is one notice for the whole call, and it names the originals, not the copies.
    EXPECT_EQ(observer.Take(), QStringList{"Cloned(" + ProjGuid() + "|" + QStringList(copies.keys()).join(",") + ")"});
    IComp* clusterCopy = copies.value(Text(11));
    // A cluster is shared: the copy refers to the same object. A mesh is duplicated, so the copy
    // of 12 has one object with a GUID of its own.
    EXPECT_EQ(clusterCopy->GetAssGuids(), QSet<QString>{QORA::UNIGINE::GuidText(cluster->GetGuid())});
    EXPECT_EQ(clusterCopy->GetTransf(), Translation(7, 0, 0));
    IComp* meshCopy = copies.value(Text(12));
    ASSERT_EQ(meshCopy->GetAssGuids().size(), 1);
    EXPECT_NE(*meshCopy->GetAssGuids().begin(), QORA::UNIGINE::GuidText(mesh->GetGuid()));
    // The children list is copied as it stands, so the copy of 10 still names the originals 11 and
    // 12.
    EXPECT_EQ(copies.value(Text(10))->GetParam("PA_Children"), Text(11) + "," + Text(12));
    for (IComp* copy : copies) EXPECT_EQ(mgr->GetComp(copy->GetGuid()), copy);
    // 12 was copied twice: on its own and in 10's walk; both copies are registered.
    QList<IComp*> all;
    mgr->GetAllComps(ProjGuid(), all, {});
    // Three originals plus the copies of 12, 10, 11 and 12 again make 7. The map has room for just
    // one copy per original, so it holds three.
    EXPECT_EQ(all.size(), 3 + 4);

    EXPECT_TRUE(mgr->CloneComps({Text(99)}, true).isEmpty());
    EXPECT_TRUE(observer.Take().isEmpty());
}

TEST_F(ModelsTest, SimplifiedModelsAreNamedAfterTheirSourceBeforeTheyAreAnnounced)
{
    ZKSmartDB::IZKDBProj* source = AddProject(2);
    ASSERT_NE(source, nullptr);
    IComp* simple = mgr->CreateSimplifyModeComp(ProjGuid(), Text(2), true);
    ASSERT_NE(simple, nullptr);
    EXPECT_TRUE(simple->IsSimplifyMode());
    EXPECT_EQ(simple->GetName(), "project 2");
    // The name is set before the component is announced, so whoever hears "Added" can already read
    // it.
    EXPECT_EQ(observer.Take(), (QStringList{"Name(project 2|" + simple->GetGuid() + ")",
                                            "Added(" + ProjGuid() + "|" + simple->GetGuid() + ")"}));
}

TEST_F(ModelsTest, BimModeComponentsBindTheirProjectAndAlwaysSayIt)
{
    AddProject(2, L"BIM");
    // The last argument is false, yet all three notices below are sent. Mesh components, in
    // contrast, stay silent with false.
    IComp* bound = mgr->CreateBimModeComp(ProjGuid(), Text(2), false);
    ASSERT_NE(bound, nullptr);
    const QString guid = bound->GetGuid();
    EXPECT_TRUE(bound->IsBimMode());
    EXPECT_EQ(bound->GetParam("PA_BindBimProj"), Text(2));
    EXPECT_EQ(observer.Take(), (QStringList{"Name(project 2|" + guid + ")", "Param(PA_BindBimProj=" + Text(2) + "|" + guid + ")",
                                            "BimBound(" + ProjGuid() + "|" + Text(2) + ")"}));
    // The component stands on a single provider object. Its relProjId is filled from stored
    // properties, so the check below shows that creation passed the project's GUID on that way.
    ASSERT_EQ(ModsOf(bound).size(), 1u);
    auto* provider = dynamic_cast<ProjProviderStandIn*>(ModsOf(bound)[0]);
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->relProjId, Text(2).toStdWString());
    QMap<QString, QString> bindings;
    mgr->GetBimBindings(ProjGuid(), bindings);
    EXPECT_EQ(bindings.value(guid), Text(2));

    // A BIM project that cannot be opened binds nothing.
    EXPECT_EQ(mgr->CreateBimModeComp(ProjGuid(), Text(98), true), nullptr);
    EXPECT_TRUE(observer.Take().isEmpty());

    // Undoing and redoing its deletion binds and unbinds the BIM project again.
    mgr->WithdrawComps({guid}, true);
    EXPECT_EQ(observer.Take(), (QStringList{"Withdrawn(" + ProjGuid() + "|" + guid + ")",
                                            "BimUnbound(" + ProjGuid() + "|" + Text(2) + ")"}));
    mgr->RecoverComps({guid}, true);
    EXPECT_EQ(observer.Take(), (QStringList{"Recovered(" + ProjGuid() + "|" + guid + ")",
                                            "BimBound(" + ProjGuid() + "|" + Text(2) + ")"}));
    // The component is looked up again by its GUID, because the pointer from creation should not
    // be relied on after a withdrawal.
    ASSERT_NE(mgr->GetComp(guid), nullptr);
    EXPECT_TRUE(mgr->GetComp(guid)->IsBimMode());
}

TEST_F(ModelsTest, NativeModelDataBecomesAnnouncedComponents)
{
    QORA::UNIGINE::SZkgModelData data;
    // Empty data for a known project is still announced, with no GUIDs behind the bar. For an
    // unknown project there is no notice at all.
    mgr->ImportZkgDataComps(ProjGuid(), &data, true);
    EXPECT_EQ(observer.Take(), QStringList{"ZkgImported(" + ProjGuid() + "|)"});
    mgr->ImportZkgDataComps(Text(99), &data, true);
    EXPECT_TRUE(observer.Take().isEmpty());
}

}  // namespace
}  // namespace CompTest
