// Projects against the cloud service: upload from one folder and download
// into another, updates, version comparison, resource folders, uploads cut
// by the service, and listings that name paths outside their folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/model/CZKDBComp.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "testing/TempDir.h"
#include "testing/db/CloudClientFixture.h"
#include "testing/db/ServiceManager.h"
#include "testing/db/StoreFlags.h"
#include "testing/db/TestMod.h"
#include "testing/db/TestValues.h"

namespace {

using namespace ZKSmartDB;
namespace fake = ZKSmartDB::testing;
using Json = ZKSmartTool::CZKTLJson;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartFormat::SZKFTGuid;
using fake::Narrow;
using fake::Wide;

// A user's copy: a manager logged in to the service with its own root folder.
struct Side
{
    explicit Side(const std::string& url) { fake::ConnectManager(mgr, url); }
    std::string Error() { return Narrow(mgr.GetLastError()); }
    // Every row of the kind in the project's store, by GUID, as text.
    std::map<std::wstring, std::wstring> Rows(const SZKFTGuid& guid, int kind)
    {
        std::vector<Json> docs;
        // The rows are read through a temporary project, so the caller need not have opened this
        // one. Side b is read in this way straight after a download.
        mgr.MakeTempProj(guid, root.wide())->GetDataStore()->ReadRowAry(kind, docs);
        std::map<std::wstring, std::wstring> rows;
        for (const Json& doc : docs)
            rows[doc[L"id"].AsStr()] = doc.Serialize();
        return rows;
    }
    std::string Md5(const std::wstring& resPath) const
    {
        // Resource paths begin with a slash and are simply joined to the root.
        return Narrow(CZKTLStrTool::CalcFileMd5(root.wide() + resPath));
    }
    int State(const SZKFTGuid& guid)
    {
        int state = -1;
        // A failed comparison gives -1 instead of whatever was left in state, so it shows up in
        // the test as a value of its own.
        return mgr.CompareProjVersion(guid, root.wide(), state) ? state : -1;
    }

    TempDir root{"zkdb-side"};
    // Declared after root, so the manager is gone before its folder is.
    CZKDBProjMgr mgr;
};

// Keeps the last values reported. For a single project the upload counts to 1 of 1, so the unit is
// the project and not the row or the file.
struct CountingProgress : IZKDBProgressCall
{
    void SetTotal(int value) override { total = value; }
    void OnProgress(int value) override { done = value; }
    int total = 0;
    int done = 0;
};

class ProjCloud : public fake::CloudClientTest
{
protected:
    // Done once for the suite, before any test adds a TestMod or opens a project that contains
    // one.
    static void SetUpTestSuite() { fake::TestMod::Register(L"TESTMOD"); }

    // A city project of two components, an object and a resource file, saved.
    CZKDBProj* MakeProject(Side& side, int n)
    {
        auto* proj = static_cast<CZKDBProj*>(
            side.mgr.CreateProj(fake::TestGuid(n), L"上传", L"CIM", CZKIMPosition(121.5, 31.2, 0), side.root.wide()));
        EXPECT_NE(proj, nullptr) << side.Error();
        proj->SetParam(L"Param_Owner", L"demo");
        for (const wchar_t* name : {L"wall", L"roof"}) {
            IZKDBComp* comp = side.mgr.CreateComp(proj);
            comp->SetName(name);
            comp->SetParam(L"Param_Kind", name);
        }
        auto* mod = new fake::TestMod;
        mod->testValue = L"kept";
        // The object is handed over to the manager here and is not deleted by the test.
        side.mgr.AddMod(proj, mod);
        sources.write("a.bin", std::string(3000, 'a'));
        // The file is 3000 bytes long; the test of the project size counts on that number.
        EXPECT_TRUE(proj->GetResMgr()->AddResFile(sources.wide("a.bin"), ResPaths(proj)[0]));
        EXPECT_TRUE(side.mgr.SaveChange()) << side.Error();
        return proj;
    }
    static std::vector<std::wstring> ResPaths(CZKDBProj* proj)
    {
        // The path starts with the project's folder name, so the same text is valid under either
        // side's root and on the service.
        const std::wstring folder = L"/" + proj->GetFolderName();
        return {folder + L"/models/a.bin"};
    }
    // Compares rows, resource files and then the reopened documents. It closes the project of side
    // a, so pointers to it from before the call must not be used afterwards. On return the project
    // is open on both sides, and callers fetch it with FindProj.
    void ExpectSameProject(Side& a, Side& b, const SZKFTGuid& guid, const std::vector<std::wstring>& paths)
    {
        for (const int kind : {KIND_PROJ, KIND_COMP, KIND_ASS}) {
            SCOPED_TRACE(kind);
            const auto rowsA = a.Rows(guid, kind);
            // Without this, two empty stores would count as equal.
            EXPECT_FALSE(rowsA.empty());
            EXPECT_EQ(rowsA, b.Rows(guid, kind));
        }
        for (const std::wstring& path : paths)
            EXPECT_EQ(a.Md5(path), b.Md5(path)) << Narrow(path);
        // Side a still has the project in memory from making it. Closing it first makes its
        // documents come from disk, like those of side b.
        ASSERT_TRUE(a.mgr.CloseProj(guid));
        auto* projA = static_cast<CZKDBProj*>(a.mgr.OpenProj(guid, a.root.wide()));
        auto* projB = static_cast<CZKDBProj*>(b.mgr.OpenProj(guid, b.root.wide()));
        ASSERT_NE(projA, nullptr) << a.Error();
        ASSERT_NE(projB, nullptr) << b.Error();
        EXPECT_EQ(projA->GetDocument().Serialize(), projB->GetDocument().Serialize());
        EXPECT_EQ(projA->GetParamDocument().Serialize(), projB->GetParamDocument().Serialize());
        EXPECT_EQ(a.State(guid), VER_EQUAL);
        EXPECT_EQ(b.State(guid), VER_EQUAL);
    }
    // Also drops a fault that was armed but never used, so it cannot hit a later request.
    void ClearFaults() { ASSERT_EQ(server_.Admin("DELETE", "/_admin/faults").status, 200); }

    TempDir sources{"zkdb-sources"};
};

}  // namespace

TEST_F(ProjCloud, AProjectUploadedFromOneFolderComesDownEqualIntoAnother)
{
    Side a(server_.Url()), b(server_.Url());
    CZKDBProj* proj = MakeProject(a, 1);
    const SZKFTGuid guid = proj->GetGuid();
    // Copied now, because ExpectSameProject closes the project that proj points to.
    const std::vector<std::wstring> paths = ResPaths(proj);
    EXPECT_EQ(a.State(guid), VER_UNKNOWN) << "the service does not know it yet";
    CountingProgress progress;
    ASSERT_TRUE(a.mgr.UploadProj(guid, a.root.wide(), false, &progress)) << a.Error();
    EXPECT_EQ(progress.total, 1);
    EXPECT_EQ(progress.done, 1);

    ASSERT_TRUE(b.mgr.DownloadProj(guid, b.root.wide())) << b.Error();
    ExpectSameProject(a, b, guid, paths);

    // A change made on one side reaches the other by an update.
    std::vector<IZKDBComp*> comps;
    // The project was closed and reopened by the comparison, so its components must be loaded
    // again before they can be listed.
    a.mgr.LoadProjComp(a.mgr.FindProj(guid));
    a.mgr.GetCompAry(a.mgr.FindProj(guid), comps, L"");
    ASSERT_EQ(comps.size(), 2u);
    comps[0]->SetName(L"changed");
    a.mgr.FindProj(guid)->SetName(L"renamed");
    ASSERT_TRUE(a.mgr.SaveChange());
    ASSERT_TRUE(a.mgr.UploadProj(guid, a.root.wide(), false, nullptr)) << a.Error();
    EXPECT_EQ(b.State(guid), VER_SERVER_NEWER);
    // Side b still has the old state open from the comparison. It is closed before the update
    // replaces the files, so the reopening that follows shows the new name.
    ASSERT_TRUE(b.mgr.CloseProj(guid));
    ASSERT_TRUE(b.mgr.UpdateProj(guid, b.root.wide())) << b.Error();
    ExpectSameProject(a, b, guid, paths);
    EXPECT_EQ(b.mgr.FindProj(guid)->GetName(), L"renamed");
}

// Checks both the number of requests a download takes and that the properties are complete
// afterwards, so that reading them later needs no service.
TEST_F(ProjCloud, TheBimPropertiesOfACityProjectComeDownInBatchesWithIt)
{
    Side a(server_.Url()), b(server_.Url());
    auto* proj = static_cast<CZKDBProj*>(
        a.mgr.CreateProj(fake::TestGuid(7), L"属性", L"CIM", CZKIMPosition(121.5, 31.2, 0), a.root.wide()));
    ASSERT_NE(proj, nullptr) << a.Error();
    // More components than one batch of rows holds.
    constexpr int count = 1100;
    for (int i = 0; i < count; ++i) {
        auto* comp = static_cast<CZKDBComp*>(a.mgr.CreateComp(proj));
        SZKDBBimProperty material;
        material.name = L"材质";
        material.value = L"C30-" + std::to_wstring(i);
        comp->SetBimPropMap({{L"material", material}});
    }
    ASSERT_TRUE(a.mgr.SaveChange()) << a.Error();
    const SZKFTGuid guid = proj->GetGuid();
    ASSERT_TRUE(a.mgr.UploadProj(guid, a.root.wide(), false, nullptr)) << a.Error();

    // Components and their properties come in batches of 500 rows each.
    const std::string rows = "/v1.0/service/bp/{kind+}/";
    // The upload has already filled the journal, so requests are counted as the difference from
    // this point. 1100 rows in batches of 500 take 3 requests (500, 500 and 100), and components
    // and properties together take 6.
    const auto before = server_.Journal();
    ASSERT_TRUE(b.mgr.DownloadProj(guid, b.root.wide())) << b.Error();
    EXPECT_EQ(fake::CountRoute(server_.Journal(), rows + "listByIds") - fake::CountRoute(before, rows + "listByIds"),
              6u);
    EXPECT_EQ(b.Rows(guid, KIND_BIMPROP).size(), std::size_t(count));
    // Compared inside EXPECT_TRUE, so a difference does not print two maps of 1100 rows.
    EXPECT_TRUE(b.Rows(guid, KIND_BIMPROP) == a.Rows(guid, KIND_BIMPROP));

    // Reading them asks the service nothing.
    IZKDBProj* copy = b.mgr.OpenProj(guid, b.root.wide());
    ASSERT_NE(copy, nullptr) << b.Error();
    b.mgr.LoadProjComp(copy);
    std::vector<IZKDBComp*> comps;
    b.mgr.GetCompAry(copy, comps, L"");
    ASSERT_EQ(comps.size(), std::size_t(count));
    // Taken after the components are loaded, so the count at the end covers the reading of the
    // properties alone.
    const auto opened = server_.Journal();
    std::set<std::wstring> values;
    for (IZKDBComp* comp : comps) {
        BimPropertyMap properties;
        ASSERT_TRUE(comp->LoadBimProperty(properties));
        // Each component was given its own text, C30-0 to C30-1099. A missing or mixed-up property
        // would repeat a value or add an empty one, and the set would stay smaller than 1100.
        values.insert(properties[L"material"].value);
    }
    EXPECT_EQ(values.size(), std::size_t(count));
    EXPECT_EQ(fake::CountRoute(server_.Journal(), rows), fake::CountRoute(opened, rows));
}

// Each case stops the upload at another stage. Afterwards the project must still be marked as
// created, and the next upload must send everything, which side b then proves by downloading it.
TEST_F(ProjCloud, AnUploadCutByTheServiceKeepsTheChangesMarkedAndIsRetriedWhole)
{
    struct Case
    {
        const char* name;
        std::string fault;
    };
    // Every fault has a count of 1, so it hits one request. The third differs from the others: the
    // service answers with success but confirms no rows, and that must count as a failure too.
    const Case cases[] = {
        {"objects refused", R"({"method":"POST","pathPrefix":"/v1.0/service/bp/assembly/batchInsert","count":1,
                                "status":500})"},
        {"resources refused", R"({"method":"POST","pathPrefix":"/v1.0/service/rf/resource/postForUploadResourceUrlList",
                                  "count":1,"status":500})"},
        {"components not confirmed", R"({"method":"POST","pathPrefix":"/v1.0/service/bp/component/batchInsert",
                                         "count":1,"envelope":{"code":200,"data":[]}})"},
    };
    int n = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New folders and a new project for each case, numbered 11, 12 and 13, so nothing one case
        // left on the service can complete another.
        Side a(server_.Url()), b(server_.Url());
        CZKDBProj* proj = MakeProject(a, ++n);
        const SZKFTGuid guid = proj->GetGuid();
        const std::vector<std::wstring> paths = ResPaths(proj);
        // The flags are read from the store file itself, not from the manager, so they show what
        // was really written to disk.
        const std::string store = proj->GetDataStore()->StorePath(KIND_PROJ);
        ArmFault(c.fault);
        EXPECT_FALSE(a.mgr.UploadProj(guid, a.root.wide(), false, nullptr));
        EXPECT_FALSE(a.Error().empty());
        EXPECT_EQ(fake::StoreFlags(store, "zkdb_proj").at(Narrow(guid.GetText())), FLAG_CREATED)
            << "the project stays unsent until everything went up";
        ClearFaults();

        ASSERT_TRUE(a.mgr.UploadProj(guid, a.root.wide(), false, nullptr)) << a.Error();
        // Every row of the project, its components and its objects must be clean after the retry,
        // also those that went up before the first attempt was cut.
        for (const char* table : {"zkdb_proj", "zkdb_comp", "zkdb_ass"})
            for (const auto& [id, flag] : fake::StoreFlags(store, table))
                EXPECT_EQ(flag, FLAG_CLEAN) << table << " " << id;
        ASSERT_TRUE(b.mgr.DownloadProj(guid, b.root.wide())) << b.Error();
        ExpectSameProject(a, b, guid, paths);
    }
}

TEST_F(ProjCloud, TheProjectSizeIsThatOfTheWholeFolder)
{
    Side a(server_.Url());
    CZKDBProj* proj = MakeProject(a, 20);
    ASSERT_TRUE(a.mgr.UploadProj(proj->GetGuid(), a.root.wide(), false, nullptr)) << a.Error();
    // The second upload adds a resource of 5 bytes while the 3000 bytes of the first are already
    // on the service. A size taken from the last upload would miss them.
    sources.write("c.txt", "small");
    ASSERT_TRUE(proj->GetResMgr()->AddResFile(sources.wide("c.txt"), L"/" + proj->GetFolderName() + L"/c.txt"));
    ASSERT_TRUE(a.mgr.SaveChange());
    ASSERT_TRUE(a.mgr.UploadProj(proj->GetGuid(), a.root.wide(), false, nullptr)) << a.Error();
    const auto reply = server_.Send("GET", std::string("/v1.0/service/bp/project/list?access_token=") + demoToken);
    const auto list = LocalCloud::testing::JsonOf(reply).at("data");
    ASSERT_EQ(list.size(), 1u) << reply.body;
    // The size must be more than 3005, the two resource files by themselves.
    EXPECT_GT(list.at(0).at("size").as_number().to_int64(), 3000 + 5) << "not only the last upload's bytes";
}

// The service's answer is replaced by a listing with one entry whose path leads out of the
// project's folder. SyncResDir must fail, name the path in the error and write nothing.
TEST_F(ProjCloud, AListingThatNamesPathsOutsideItsFolderIsRefused)
{
    Side a(server_.Url());
    CZKDBProj* proj = MakeProject(a, 30);
    ASSERT_TRUE(a.mgr.UploadProj(proj->GetGuid(), a.root.wide(), false, nullptr)) << a.Error();
    const std::wstring folder = L"/" + proj->GetFolderName() + L"/";
    // With the local copies gone, the sync at the end has files to fetch.
    std::filesystem::remove_all(a.root.file(Narrow(proj->GetFolderName()) + "/models"));
    a.root.write("keep.txt", "outside the project");

    // The first and third paths begin with the right folder name and leave it through "..", so
    // comparing the beginning is not enough. The third climbs from models over the project folder
    // and the root, and would land beside the root. The second lies in the root, the fourth in
    // another project's folder.
    const std::string hostile[] = {"/" + Narrow(proj->GetFolderName()) + "/../keep.txt", "/keep.txt",
                                   "/" + Narrow(proj->GetFolderName()) + "/models/../../../escape.txt",
                                   "/proj_other/models/a.bin"};
    // The forged entry is served for one request. ClearFaults at the end of each turn makes sure
    // that the next path, and finally the real listing, are what the sync meets.
    for (const std::string& path : hostile) {
        SCOPED_TRACE(path);
        ArmFault(R"({"method":"GET","pathPrefix":"/v1.0/service/rf/resource/listByPathDir","count":1,
                     "envelope":{"code":200,"data":[{"path":")" +
                 path + R"(","md5":"00","size":1,"downloadUrl":")" + server_.Url() +
                 R"(/oss","downloadPath":"/get/none"}]}})");
        EXPECT_FALSE(proj->GetResMgr()->SyncResDir(folder));
        EXPECT_NE(a.Error().find(path), std::string::npos) << a.Error();
        ClearFaults();
    }
    // The checks look at each place the paths lead to: the root, its parent and the other
    // project's folder.
    EXPECT_EQ(a.root.read("keep.txt"), "outside the project");
    EXPECT_FALSE(std::filesystem::exists(a.root.path().parent_path() / "escape.txt"));
    EXPECT_FALSE(std::filesystem::exists(a.root.file("proj_other")));

    // The honest listing brings the files back.
    ASSERT_TRUE(proj->GetResMgr()->SyncResDir(folder)) << a.Error();
    for (const std::wstring& path : ResPaths(proj))
        EXPECT_NE(proj->GetResMgr()->GetAbsPath(path), L"");
}

// The list given to CheckResDir is the full set of files to keep. What lies in the folder and is
// not listed is deleted, and what is listed is marked for upload.
TEST_F(ProjCloud, CheckingAResourceFolderDeletesWhatIsNotKeptAndMarksWhatIs)
{
    Side a(server_.Url());
    CZKDBProj* proj = MakeProject(a, 40);
    ASSERT_TRUE(a.mgr.UploadProj(proj->GetGuid(), a.root.wide(), false, nullptr)) << a.Error();
    const std::wstring folder = L"/" + proj->GetFolderName() + L"/models/";
    const std::wstring gone = ResPaths(proj)[0], kept = folder + L"kept.txt";
    // Written straight into the folder and not through AddResFile, so nothing has marked it yet.
    // substr(1) drops the leading slash, because TempDir takes paths relative to its root.
    a.root.write(Narrow(kept.substr(1)), "kept");
    ASSERT_TRUE(proj->GetResMgr()->CheckResDir(folder, {kept}));
    // Read before SaveChange and the upload, while the deletion and the upload are still pending.
    const SZKDBResChange& change = proj->GetResManager().GetResChange();
    EXPECT_EQ(change.deletions.count(gone), 1u);
    EXPECT_EQ(change.uploads.count(kept), 1u);
    EXPECT_EQ(proj->GetResMgr()->GetAbsPath(gone), L"");
    ASSERT_TRUE(a.mgr.SaveChange());
    ASSERT_TRUE(a.mgr.UploadProj(proj->GetGuid(), a.root.wide(), false, nullptr)) << a.Error();
    // A new side with an empty folder shows what the service holds after the upload: the deleted
    // file must be gone there as well, not just on side a.
    Side b(server_.Url());
    ASSERT_TRUE(b.mgr.DownloadProj(proj->GetGuid(), b.root.wide())) << b.Error();
    EXPECT_FALSE(std::filesystem::exists(b.root.wide() + gone));
    EXPECT_EQ(b.Md5(kept), a.Md5(kept));
}
