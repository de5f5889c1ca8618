// The attached projects of a BIM host: copied in, placed relative to the
// host, replaced and detached, created by an import that is not there, and
// fetched from the cloud service.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/base/SZKDBImptZkgOpt.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "testing/TempDir.h"
#include "testing/db/CloudClientFixture.h"
#include "testing/db/ServiceManager.h"
#include "testing/db/TestValues.h"

namespace {

using namespace ZKSmartDB;
namespace fake = ZKSmartDB::testing;
using Json = ZKSmartTool::CZKTLJson;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartFormat::SZKFTGuid;
using fake::Narrow;
using fake::Translation;
using fake::Wide;

// Model projects made by another user in their own root folder.
// With a service address they are uploaded to it too.
void MakeModels(const std::wstring& root, std::initializer_list<int> ns, const std::string& service = {})
{
    // A manager of its own, gone when the function returns, so the models reach the tests through
    // their folder and, with an address, through the service. The fixture's mgr never has them
    // open from here.
    CZKDBProjMgr other;
    other.SetUpdateOnOpen(false);
    const bool login = !service.empty();
    if (login)
        fake::ConnectManager(other, service);
    for (int n : ns) {
        IZKDBProj* proj = other.CreateProj(fake::TestGuid(n), L"model " + std::to_wstring(n), L"MODEL", {}, root);
        ASSERT_NE(proj, nullptr);
        proj->SetParam(L"Param_Model", std::to_wstring(n));
    }
    // The helper returns void because ASSERT macros leave just the function they stand in. A
    // failure here is recorded, but the calling test goes on to its next line.
    ASSERT_TRUE(other.SaveChange());
    if (!login)
        return;
    // Uploading starts after the one save for all models, since UploadProj is given a GUID and a
    // root folder and not the open project.
    for (int n : ns)
        ASSERT_TRUE(other.UploadProj(fake::TestGuid(n), root, false, nullptr)) << Narrow(other.GetLastError());
}

class BimMgr : public ::testing::Test
{
protected:
    BimMgr() { mgr.SetUpdateOnOpen(false); }

    // Returned as the concrete class, because the tests also use SetTransf, GetAssignProj and
    // GetBimManager on it. A function that returns a value cannot use ASSERT, so a failed creation
    // is reported here and the null pointer still goes back to the caller.
    CZKDBProj* Host(int n)
    {
        auto* host = static_cast<CZKDBProj*>(mgr.CreateProj(fake::TestGuid(n), L"host", L"BIM", {}, root.wide()));
        EXPECT_NE(host, nullptr);
        return host;
    }
    std::vector<SZKFTGuid> Attached(IZKDBBimMgr* bim)
    {
        std::vector<SZKFTGuid> guids;
        bim->GetBimProjGuidAry(guids);
        return guids;
    }

    TempDir root{"zkdb-bim"};
    TempDir source{"zkdb-bim-source"};
    // Declared after the folders, so it is destroyed before them and never outlives the root its
    // projects lie in.
    CZKDBProjMgr mgr;
};

}  // namespace

// One model goes through its whole life under a host: copied in, moved, saved and reopened,
// replaced by another model and detached. The steps build on each other; the offset set in the
// middle is still the expected value after the replacement.
TEST_F(BimMgr, AttachedProjectsAreCopiedPlacedReplacedAndDetached)
{
    MakeModels(source.wide(), {2, 3});
    CZKDBProj* host = Host(1);
    IZKDBBimMgr* bim = host->GetBimMgr();
    ASSERT_NE(bim, nullptr);
    const SZKFTGuid model = fake::TestGuid(2), replacement = fake::TestGuid(3);
    EXPECT_FALSE(bim->IsBimProjLocal(model));
    IZKDBProj* attached = bim->AddBimProjByCopy(model, source.wide());
    ASSERT_NE(attached, nullptr) << Narrow(mgr.GetLastError());
    EXPECT_EQ(attached->GetParam(L"Param_Model"), L"2");
    EXPECT_TRUE(bim->IsBimProjLocal(model));
    EXPECT_TRUE(bim->HasBimProj(model));
    EXPECT_EQ(Attached(bim), std::vector<SZKFTGuid>{model});
    // A second copy of an attached project hands back the object already open and adds no second
    // entry.
    EXPECT_EQ(bim->AddBimProjByCopy(model, source.wide()), attached);
    EXPECT_EQ(Attached(bim).size(), 1u) << "one entry per project";
    EXPECT_EQ(host->GetAssignProj()[0][L"originalId"].AsStr(), model.GetText());

    // Placements are kept relative to the host and follow it.
    host->SetTransf(Translation(0, 5, 0));
    ASSERT_TRUE(bim->SetBimProjTransf(model, Translation(10, 0, 0)));
    EXPECT_EQ(attached->GetTransf(), Translation(10, 0, 0));
    CZKIMTransf world;
    ASSERT_TRUE(bim->GetBimProjTransf(model, world));
    EXPECT_EQ(world, Translation(10, 0, 0));
    host->SetTransf(Translation(0, 50, 0));
    EXPECT_EQ(attached->GetTransf(), Translation(10, 45, 0));
    EXPECT_FALSE(bim->SetBimProjTransf(replacement, Translation(1, 1, 1))) << "not attached";

    // Saved and reopened, the list and the placements come back from the host's document.
    ASSERT_TRUE(mgr.SaveChange()) << Narrow(mgr.GetLastError());
    // Closing the host closes its models too. The pointers host, bim and attached are therefore
    // fetched again below before they are used.
    ASSERT_TRUE(mgr.CloseProj(host->GetGuid()));
    EXPECT_EQ(mgr.FindProj(model), nullptr) << "closed with its host";
    host = static_cast<CZKDBProj*>(mgr.OpenProj(fake::TestGuid(1), root.wide()));
    ASSERT_NE(host, nullptr);
    bim = host->GetBimMgr();
    attached = bim->LoadBimProj(model);
    ASSERT_NE(attached, nullptr);
    // The host was at Y 50 when it was saved, yet the model comes back at -5 and not at 45. After
    // reopening, the bare offset from the host's document is what shows.
    EXPECT_EQ(attached->GetTransf(), Translation(10, -5, 0));

    // The replacement takes over the entry of the old model: the list still has one GUID, now the
    // new one, and the offset (10, -5, 0) is kept. The old model is closed.
    IZKDBProj* replaced = bim->ReplaceBimProjByCopy(model, replacement, source.wide());
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(mgr.FindProj(model), nullptr);
    EXPECT_EQ(Attached(bim), std::vector<SZKFTGuid>{replacement});
    // The entry's originalId still names the model that was attached first, so it differs from the
    // entry's current project after a replacement.
    EXPECT_EQ(host->GetAssignProj()[0][L"originalId"].AsStr(), model.GetText());
    ASSERT_TRUE(bim->GetBimProjTransf(replacement, world));
    EXPECT_EQ(world, Translation(10, -5, 0)) << "the replacement takes the place";
    // The first argument must be attached at the time of the call. Model 2 has just been replaced,
    // so the same call that worked above now gives null.
    EXPECT_EQ(bim->ReplaceBimProjByCopy(model, replacement, source.wide()), nullptr) << "no longer attached";

    // Detaching takes the project off the list and closes it, but it stays local, so its files can
    // be attached again.
    bim->RemoveBimProj(replacement);
    EXPECT_TRUE(Attached(bim).empty());
    EXPECT_EQ(mgr.FindProj(replacement), nullptr);
    EXPECT_TRUE(bim->IsBimProjLocal(replacement)) << "detaching keeps the files";
}

// Each creation has to fail with a reason and leave nothing behind: no entry in the host's list,
// no open project and no folder in the root.
TEST_F(BimMgr, CreatingAnAttachedProjectFailsCleanlyWithoutAnImporter)
{
    CZKDBProj* host = Host(10);
    IZKDBBimMgr* bim = host->GetBimMgr();
    source.write("tower.vxm", "not converted here");
    SZKDBImptZkgOpt options;
    // The three kinds must end in the same error, so the trace names the kind that did not.
    for (const wchar_t* kind : {L"MODEL", L"3DTILES", L"DWG"}) {
        SCOPED_TRACE(Narrow(kind));
        EXPECT_EQ(bim->CreateBimProj(source.wide("tower.vxm"), options, kind), nullptr);
        EXPECT_NE(Narrow(mgr.GetLastError()).find("no importer"), std::string::npos) << Narrow(mgr.GetLastError());
    }
    // Project 11 was never created or attached, and reimporting it must not create it either.
    EXPECT_EQ(bim->ReimportBimProj(fake::TestGuid(11), source.wide("tower.vxm"), options, L"MODEL"), nullptr);
    EXPECT_TRUE(Attached(bim).empty());
    // The one project left is the host. It has not been saved, so the file count of zero below
    // covers the host as well as the failed projects.
    EXPECT_EQ(mgr.GetProjAry().size(), 1u);
    EXPECT_EQ(root.files().size(), 0u) << "the new projects' folders are gone";
    // A CIM project has no BIM manager, so callers must check GetBimMgr for null before they use
    // it.
    EXPECT_EQ(mgr.CreateProj(fake::TestGuid(12), L"city", L"CIM", {}, root.wide())->GetBimMgr(), nullptr);
}

// Two shapes of list that need care: hosts that refer to each other or to themselves, and entries
// whose ids are path text instead of GUIDs.
TEST_F(BimMgr, HostsThatAttachEachOtherCloseAndTheirIdsStayConfined)
{
    CZKDBProj* a = Host(20);
    CZKDBProj* b = Host(21);
    // AddBimEntry writes the list entry alone, which is how a loop can be built: 20 lists 21, 21
    // lists 20, and 20 lists itself. Closing 20 closes what it lists, so it must not follow the
    // loop forever, and 21 has to be closed with it.
    a->GetBimManager().AddBimEntry(b->GetGuid());
    b->GetBimManager().AddBimEntry(a->GetGuid());
    a->GetBimManager().AddBimEntry(a->GetGuid());
    EXPECT_TRUE(mgr.CloseProj(a->GetGuid()));
    EXPECT_TRUE(mgr.GetProjAry().empty());

    TempDir outer{"zkdb-bim-outer"};
    outer.write("proj_x/keep.txt", "outside");
    CZKDBProj* host = Host(22);
    Json list;
    // One id climbs out of the root with a relative path, the other is the absolute path of a
    // folder that exists. Both go into the host's document directly, past AddBimEntry and its GUID
    // parameter.
    Json::Parse(L"[{\"id\":\"../proj_x\"},{\"id\":\"" + Wide(outer.path().string()) + L"/proj_x\"}]", list);
    host->SetAssignProj(list);
    IZKDBBimMgr* bim = host->GetBimMgr();
    // The loop asks for whatever GUIDs the list reports for these ids. Loading, copying and
    // downloading must fail for each of them, even though the copy is given the outer folder as
    // its source.
    for (const SZKFTGuid& guid : Attached(bim)) {
        EXPECT_EQ(bim->LoadBimProj(guid), nullptr);
        EXPECT_EQ(bim->AddBimProjByCopy(guid, outer.wide()), nullptr);
        EXPECT_NE(bim->DownloadBimProjStore(guid).get(), L"");
    }
    // Removing the host works on its attached projects' files too, so the file in the outer folder
    // is read afterwards to show that it was not reached.
    EXPECT_TRUE(mgr.RemoveProj(host->GetGuid()));
    EXPECT_EQ(outer.read("proj_x/keep.txt"), "outside");
}

namespace {

class BimCloud : public fake::CloudClientTest
{
protected:
    // The manager is connected to the test's own service, so what it downloads is what the same
    // test has uploaded.
    BimCloud() { fake::ConnectManager(mgr, server_.Url()); }

    TempDir root{"zkdb-bim-cloud"};
    TempDir source{"zkdb-bim-cloud-source"};
    CZKDBProjMgr mgr;
};

}  // namespace

// The author uploads the host from one folder and mgr downloads it into another. Downloading
// project 30 must bring project 31 along, since the test never asks for 31 by itself.
TEST_F(BimCloud, AHostComesDownWithItsAttachedProjectsFirst)
{
    MakeModels(source.wide(), {31}, server_.Url());
    TempDir first{"zkdb-bim-first"};
    {
        CZKDBProjMgr author;
        fake::ConnectManager(author, server_.Url());
        IZKDBProj* host = author.CreateProj(fake::TestGuid(30), L"host", L"BIM", {}, first.wide());
        ASSERT_NE(host->GetBimMgr()->AddBimProjByCopy(fake::TestGuid(31), source.wide()), nullptr);
        ASSERT_TRUE(host->GetBimMgr()->SetBimProjTransf(fake::TestGuid(31), Translation(3, 4, 5)));
        ASSERT_TRUE(author.SaveChange());
        ASSERT_TRUE(author.UploadProj(fake::TestGuid(30), first.wide(), false, nullptr))
            << Narrow(author.GetLastError());
    }

    ASSERT_TRUE(mgr.DownloadProj(fake::TestGuid(30), root.wide())) << Narrow(mgr.GetLastError());
    IZKDBProj* host = mgr.OpenProj(fake::TestGuid(30), root.wide());
    ASSERT_NE(host, nullptr) << Narrow(mgr.GetLastError());
    IZKDBBimMgr* bim = host->GetBimMgr();
    // Checked before LoadBimProj, so the files must have come with the host's download and not
    // with the load.
    EXPECT_TRUE(bim->IsBimProjLocal(fake::TestGuid(31)));
    IZKDBProj* model = bim->LoadBimProj(fake::TestGuid(31));
    ASSERT_NE(model, nullptr) << Narrow(mgr.GetLastError());
    EXPECT_EQ(model->GetParam(L"Param_Model"), L"31");
    // The host was never moved, so the offset and the placement are the same (3, 4, 5).
    EXPECT_EQ(model->GetTransf(), Translation(3, 4, 5));
}

TEST_F(BimCloud, TheStoreAndTheExportOfAnAttachedProjectAreFetched)
{
    MakeModels(source.wide(), {41}, server_.Url());
    auto* host = static_cast<CZKDBProj*>(mgr.CreateProj(fake::TestGuid(40), L"host", L"BIM", {}, root.wide()));
    IZKDBBimMgr* bim = host->GetBimMgr();
    // The entry is made without any files, unlike AddBimProjByCopy, so the project is listed but
    // not local until its store is downloaded.
    host->GetBimManager().AddBimEntry(fake::TestGuid(41));
    EXPECT_FALSE(bim->IsBimProjLocal(fake::TestGuid(41)));
    // The call returns a future; get() waits for the download to end, so the local check on the
    // next line cannot run too early.
    ASSERT_EQ(bim->DownloadBimProjStore(fake::TestGuid(41)).get(), L"");
    EXPECT_TRUE(bim->IsBimProjLocal(fake::TestGuid(41)));
    IZKDBProj* model = bim->LoadBimProj(fake::TestGuid(41));
    ASSERT_NE(model, nullptr) << Narrow(mgr.GetLastError());
    EXPECT_EQ(model->GetParam(L"Param_Model"), L"41");

    source.write("engexp.zkg", "native model bytes");
    auto result = std::make_shared<Json>();
    // The export lies on the service in the model's own folder, named proj_ and the GUID text. It
    // is uploaded through net_ here because MakeModels sends the project alone.
    const std::wstring remote = L"/proj_" + fake::TestGuid(41).GetText() + L"/engexp.zkg";
    ASSERT_EQ(net_.QuickUploadFileAry({remote}, {source.wide("engexp.zkg")}, result).get(), L"");
    const std::wstring local = root.wide("exports/engexp.zkg");
    // The target folder is made first, and the download is then given the full path of the file in
    // it.
    std::filesystem::create_directories(root.file("exports"));
    ASSERT_EQ(bim->DownloadBimProjExport(fake::TestGuid(41), local).get(), L"");
    EXPECT_EQ(root.read("exports/engexp.zkg"), "native model bytes");
    EXPECT_NE(bim->DownloadBimProjExport(fake::TestGuid(42), local).get(), L"") << "unknown to the service";

    // From here both fetches answer "no login", even though project 41 is already on disk and both
    // calls worked before.
    mgr.GetNetAccess()->LoginByToken(L"");
    EXPECT_EQ(bim->DownloadBimProjStore(fake::TestGuid(41)).get(), L"no login");
    EXPECT_EQ(bim->DownloadBimProjExport(fake::TestGuid(41), local).get(), L"no login");
}
