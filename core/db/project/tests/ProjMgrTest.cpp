// The project manager without a service: the registry of projects, their
// store rows, saves that the store refuses, temporary projects, GUIDs and
// resource paths that would leave the root folder, and the registries used
// from several threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBUpgradeMgr.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "testing/LoopbackHttpServer.h"
#include "testing/TempDir.h"
#include "testing/db/CloudClientFixture.h"
#include "testing/db/TestMod.h"
#include "testing/db/TestValues.h"

namespace {

using namespace ZKSmartDB;
namespace fake = ZKSmartDB::testing;
using Json = ZKSmartTool::CZKTLJson;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartFormat::SZKFTGuid;
using fake::Narrow;

// Also used with text that is no GUID, which the tests of refused ids hand to the manager.
SZKFTGuid GuidOf(const std::wstring& text)
{
    SZKFTGuid guid;
    guid.SetText(text);
    return guid;
}

std::string Error(CZKDBProjMgr& mgr)
{
    return Narrow(mgr.GetLastError());
}

class ProjMgr : public ::testing::Test
{
protected:
    // The opens stay local; the one test that needs the version check runs its own server and
    // switches this on again.
    ProjMgr() { mgr.SetUpdateOnOpen(false); }

    CZKDBProj* Create(int n, const std::wstring& type = L"CIM")
    {
        return static_cast<CZKDBProj*>(
            mgr.CreateProj(fake::TestGuid(n), L"北区", type, CZKIMPosition(121.5, 31.2, 4), root.wide()));
    }
    // Repeats the manager's naming of project folders, proj_ and the GUID text, and has to follow
    // it if that changes; otherwise the checks that a folder is gone would pass for the wrong
    // reason.
    std::string FolderOf(int n) const { return root.file("proj_" + Narrow(fake::TestGuid(n).GetText())); }
    // Reads the store and not the objects in memory, so it shows what a save has written. A
    // missing row fails the test and gives an empty value, so a call whose result is dropped still
    // checks that the row exists.
    static Json Row(CZKDBProj* proj, int kind, const SZKFTGuid& guid)
    {
        Json row;
        EXPECT_TRUE(proj->GetDataStore()->ReadRow(kind, guid, row));
        return row;
    }

    TempDir root{"zkdb-projects"};
    CZKDBProjMgr mgr;
};

}  // namespace

TEST_F(ProjMgr, ProjectsAreCreatedSavedClosedReopenedAndRemoved)
{
    CZKDBProj* proj = Create(1);
    ASSERT_NE(proj, nullptr) << Error(mgr);
    proj->SetParam(L"Param_Owner", L"demo");
    // Creating refuses a GUID that is open, while opening it again gives the existing object; in
    // both cases the registry keeps one entry.
    EXPECT_EQ(Create(1), nullptr) << "an open GUID is not created twice";
    EXPECT_NE(Error(mgr).find("open already"), std::string::npos) << Error(mgr);
    EXPECT_EQ(mgr.OpenProj(fake::TestGuid(1), root.wide()), proj) << "opened twice, one object";
    EXPECT_EQ(mgr.GetProjAry().size(), 1u);
    ASSERT_TRUE(mgr.SaveChange()) << Error(mgr);

    const Json row = Row(proj, KIND_PROJ, fake::TestGuid(1));
    EXPECT_EQ(row[L"id"].AsStr(), fake::TestGuid(1).GetText());
    // The version a new project is saved with must be the one that the check on opening accepts
    // for CIM.
    EXPECT_EQ(row[L"dataVersion"].AsInt(), 3);
    EXPECT_EQ(row[L"name"].AsStr(), L"北区");
    EXPECT_EQ(row[L"properties"][L"Param_Owner"].AsStr(), L"demo");

    ASSERT_TRUE(mgr.CloseProj(fake::TestGuid(1)));
    EXPECT_TRUE(mgr.GetProjAry().empty());
    // The first close took the project out of the registry, so the second finds nothing and says
    // so.
    EXPECT_FALSE(mgr.CloseProj(fake::TestGuid(1)));
    auto* reopened = static_cast<CZKDBProj*>(mgr.OpenProj(fake::TestGuid(1), root.wide()));
    ASSERT_NE(reopened, nullptr) << Error(mgr);
    EXPECT_EQ(reopened->GetName(), L"北区");
    EXPECT_EQ(reopened->GetType(), L"CIM");
    EXPECT_EQ(reopened->GetGeoCenter(), CZKIMPosition(121.5, 31.2, 4));
    EXPECT_EQ(reopened->GetParam(L"Param_Owner"), L"demo");
    // Closing leaves the folder on disk; only the removal below deletes it, after which there is
    // nothing left to open.
    EXPECT_TRUE(std::filesystem::exists(FolderOf(1)));

    ASSERT_TRUE(mgr.RemoveProj(fake::TestGuid(1)));
    EXPECT_FALSE(std::filesystem::exists(FolderOf(1)));
    EXPECT_EQ(mgr.OpenProj(fake::TestGuid(1), root.wide()), nullptr);
    EXPECT_TRUE(mgr.GetProjAry().empty());
}

TEST_F(ProjMgr, ASaveTheStoreRefusesKeepsEveryMarkForTheNextSave)
{
    CZKDBProj* proj = Create(2);
    ASSERT_NE(proj, nullptr);
    IZKDBComp* changed = mgr.CreateComp(proj);
    IZKDBComp* removed = mgr.CreateComp(proj);
    // Taken before the removal, so that the component need not be touched afterwards.
    const SZKFTGuid removedGuid = removed->GetGuid();
    ASSERT_TRUE(mgr.SaveChange()) << Error(mgr);

    changed->SetName(L"changed");
    // Together with the change and the removal around it, this leaves one mark of each kind
    // waiting, and the new name of the project as well.
    IZKDBComp* created = mgr.CreateComp(proj);
    mgr.RemoveComp(removedGuid);
    proj->SetName(L"renamed");
    const std::string store = proj->GetDataStore()->StorePath(KIND_COMP);
    // The test folder reads and writes by names relative to its root, hence the conversion. The
    // content is kept so that the store can be put back exactly as the first save left it.
    const std::string saved = root.read(std::filesystem::relative(store, root.path()).string());
    // Text that is no database makes the store refuse the component rows, so the whole save has to
    // report failure.
    root.write(std::filesystem::relative(store, root.path()).string(), "this is not a database");
    EXPECT_FALSE(mgr.SaveChange());
    EXPECT_FALSE(Error(mgr).empty());
    EXPECT_TRUE(mgr.IsCompRemoved(removedGuid)) << "the removal waits for a save that works";

    root.write(std::filesystem::relative(store, root.path()).string(), saved);
    // Nothing is edited between the two saves, so whatever reaches the store now comes from marks
    // that outlived the failure.
    ASSERT_TRUE(mgr.SaveChange()) << Error(mgr);
    // A second manager has to read from disk; the first would return the project it still holds
    // open, with the names in memory.
    CZKDBProjMgr fresh;
    fresh.SetUpdateOnOpen(false);
    auto* again = static_cast<CZKDBProj*>(fresh.OpenProj(fake::TestGuid(2), root.wide()));
    ASSERT_NE(again, nullptr) << Error(fresh);
    EXPECT_EQ(again->GetName(), L"renamed");
    EXPECT_EQ(Row(again, KIND_COMP, changed->GetGuid())[L"name"].AsStr(), L"changed");
    Row(again, KIND_COMP, created->GetGuid());
    Json gone;
    // Asked of the store directly, because here a missing row is the expected result and the
    // helper would fail on it.
    EXPECT_FALSE(again->GetDataStore()->ReadRow(KIND_COMP, removedGuid, gone));
}

TEST_F(ProjMgr, EveryChangeAfterASaveOrARecoveryIsSavedByTheNextSave)
{
    CZKDBProj* proj = Create(3);
    ASSERT_NE(proj, nullptr);
    IZKDBComp* comp = mgr.CreateComp(proj);
    const SZKFTGuid guid = comp->GetGuid();
    // Saves first and then returns the name from the store, so each comparison shows whether the
    // latest change was still marked when the save ran.
    const auto savedName = [&] {
        EXPECT_TRUE(mgr.SaveChange()) << Error(mgr);
        return Row(proj, KIND_COMP, guid)[L"name"].AsStr();
    };
    comp->SetName(L"one");
    comp->SetName(L"two");
    EXPECT_EQ(savedName(), L"two");
    // The component was marked and saved once already. If the mark were not set anew after a save,
    // the store would keep "two".
    comp->SetName(L"three");
    EXPECT_EQ(savedName(), L"three");
    mgr.RemoveComp(guid);
    // Recovering takes back the removal on the same object, and the pointer from before stays
    // usable; the change that follows must be marked like any other.
    ASSERT_TRUE(mgr.RecoverComp(guid));
    comp->SetName(L"four");
    EXPECT_EQ(savedName(), L"four");
}

TEST_F(ProjMgr, TemporaryProjectsAreNeitherRegisteredNorMarked)
{
    CZKDBProj* proj = Create(3);
    ASSERT_TRUE(mgr.SaveChange());
    // The temporary project has the same GUID and folder as the open one but belongs to the
    // caller, so the registry must go on returning the first object.
    std::shared_ptr<CZKDBProj> temp = mgr.MakeTempProj(fake::TestGuid(3), root.wide());
    ASSERT_NE(temp, nullptr);
    EXPECT_NE(temp.get(), proj);
    EXPECT_EQ(mgr.FindProj(fake::TestGuid(3)), proj);
    temp->SetName(L"temporary");
    ASSERT_TRUE(mgr.SaveChange());
    // The save passes over the renamed temporary project, so the row keeps the name of the
    // registered one.
    EXPECT_EQ(Row(proj, KIND_PROJ, fake::TestGuid(3))[L"name"].AsStr(), L"北区");
    // The history lives in the store that both objects share, so it is seen at once through the
    // other object and without a save.
    temp->SetHistory(42);
    EXPECT_EQ(proj->GetHistory(), 42) << "the store reports through the temporary project";
    EXPECT_EQ(mgr.MakeTempProj(GuidOf(L"not-a-guid"), root.wide()), nullptr);
}

TEST_F(ProjMgr, ReloadClosesTheProjectAndDropsItsLocalStore)
{
    // The result is the text of an error and is empty on success; get() waits until the work is
    // done. A project that is not open cannot be reloaded.
    EXPECT_EQ(mgr.ReloadProj(fake::TestGuid(4)).get(), L"not found");
    Create(4);
    ASSERT_TRUE(mgr.SaveChange());
    ASSERT_TRUE(std::filesystem::exists(FolderOf(4)));
    EXPECT_EQ(mgr.ReloadProj(fake::TestGuid(4)).get(), L"");
    // The reload does not open the project again; that is left to the caller.
    EXPECT_EQ(mgr.FindProj(fake::TestGuid(4)), nullptr);
    EXPECT_FALSE(std::filesystem::exists(FolderOf(4)));
}

TEST_F(ProjMgr, IdsAndResourcePathsThatLeaveTheRootAreRefusedWithNothingWritten)
{
    TempDir outer{"zkdb-outer"};
    // Two files beside the root serve as witnesses: an id or path that climbs out of it would
    // reach one of them, and both are read again at the end.
    outer.write("keep.txt", "outside");
    outer.write("proj_x/keep.txt", "outside");
    const std::wstring nested = outer.wide("root");
    std::filesystem::create_directories(outer.file("root"));

    // The ids climb with either slash, are absolute, contain a separator, are empty, or hold a
    // quotation mark. Every entry point that takes a GUID must refuse each of them, not only
    // creation.
    const wchar_t* ids[] = {L"../proj_x", L"..", L"a/b", L"/tmp", L"..\\x", L"", L"proj_x/../../y", L"x\"y"};
    for (const wchar_t* id : ids) {
        SCOPED_TRACE(Narrow(id));
        const SZKFTGuid guid = GuidOf(id);
        int state = -1;
        std::map<std::wstring, std::wstring> types;
        EXPECT_EQ(mgr.CreateProj(guid, L"x", L"CIM", {}, nested), nullptr);
        EXPECT_EQ(mgr.OpenProj(guid, nested), nullptr);
        EXPECT_FALSE(mgr.RemoveProj(guid));
        EXPECT_FALSE(mgr.CompareProjVersion(guid, nested, state));
        EXPECT_FALSE(mgr.UpdateProj(guid, nested));
        EXPECT_FALSE(mgr.DownloadProj(guid, nested));
        EXPECT_FALSE(mgr.UploadProj(guid, nested, true, nullptr));
        EXPECT_FALSE(mgr.GetAssignProjTypeMap(guid, nested, types));
        EXPECT_FALSE(mgr.GetUpgradeMgr()->NeedUpgrade(guid, nested));
        EXPECT_FALSE(mgr.GetUpgradeMgr()->UpgradeProj(guid, nested));
    }
    EXPECT_TRUE(mgr.GetProjAry().empty());
    // Refusing is not enough: no folder or store may be left behind by the attempt.
    EXPECT_TRUE(outer.files("root").empty());

    // A proper GUID in the same root is accepted, which shows that the refusals above were due to
    // the ids and not to the folder.
    auto* proj = static_cast<CZKDBProj*>(mgr.CreateProj(fake::TestGuid(5), L"x", L"CIM", {}, nested));
    ASSERT_NE(proj, nullptr);
    const std::wstring folder = L"/" + proj->GetFolderName();
    outer.write("source.txt", "source");
    IZKDBResMgr* res = proj->GetResMgr();
    // Resource paths count from the root and begin with the project's folder. From there two steps
    // up lead past the root: root/proj_…/../../keep.txt is the witness file. The "." segment in
    // the last path must not count as a level that pays for one of the steps up.
    const std::wstring paths[] = {L"/../keep.txt", folder + L"/../../keep.txt", folder + L"\\..\\..\\keep.txt",
                                  L"/../proj_x/keep.txt", L"../keep.txt", folder + L"/./../../keep.txt"};
    for (const std::wstring& path : paths) {
        SCOPED_TRACE(Narrow(path));
        EXPECT_FALSE(res->AddResFile(outer.wide("source.txt"), path));
        EXPECT_FALSE(res->RemoveRes(path));
        EXPECT_FALSE(res->MarkResChanged(path));
        EXPECT_EQ(res->GetAbsPath(path), L"");
        EXPECT_NE(res->DownloadResAry(path).get(), L"");
        EXPECT_NE(res->DownloadRes(path, L"http://127.0.0.1:9/x").get(), L"");
        // True here does not mean that the path was accepted; that nothing was touched is shown by
        // the witness files below.
        EXPECT_TRUE(res->CheckResDir(path, {}));
    }
    EXPECT_TRUE(res->CheckResDir(L"/../", {}));
    EXPECT_EQ(outer.read("keep.txt"), "outside");
    EXPECT_EQ(outer.read("proj_x/keep.txt"), "outside");
    // A refused path must not stay noted as a change either, or a later upload would take it up.
    EXPECT_TRUE(proj->GetResManager().GetResChange().uploads.empty());
    EXPECT_TRUE(proj->GetResManager().GetResChange().deletions.empty());
}

TEST_F(ProjMgr, ANewProjectOpensWithItsComponentAfterItsFirstSave)
{
    CZKDBProj* proj = Create(7);
    ASSERT_NE(proj, nullptr) << Error(mgr);
    // Only the GUID is kept, since the second manager builds its own object for the component.
    const SZKFTGuid comp = mgr.CreateComp(proj)->GetGuid();
    ASSERT_TRUE(mgr.SaveChange()) << Error(mgr);
    CZKDBProjMgr fresh;
    fresh.SetUpdateOnOpen(false);
    IZKDBProj* again = fresh.OpenProj(fake::TestGuid(7), root.wide());
    ASSERT_NE(again, nullptr) << Error(fresh);
    // The question is asked during the load and true means stop; an answer of false lets it run to
    // the end.
    EXPECT_TRUE(fresh.LoadProjCompUntil(again, [] { return false; })) << Error(fresh);
    std::vector<IZKDBComp*> comps;
    fresh.GetCompAry(again, comps, L"");
    ASSERT_EQ(comps.size(), 1u) << Error(fresh);
    EXPECT_EQ(comps.front()->GetGuid(), comp);
    std::vector<CZKDBAss*> asses;
    fresh.GetProjAssList(again, asses);
    // No assembly was ever saved, so reading them must give an empty list and, as the last line
    // checks, no error.
    EXPECT_TRUE(asses.empty());
    EXPECT_TRUE(Error(fresh).empty()) << Error(fresh);
}

TEST_F(ProjMgr, AComponentLoadStopsBetweenBatchesAndFinishesLater)
{
    // Rows for a few of the load's batches.
    constexpr std::size_t kComps = 3000;
    CZKDBProj* proj = Create(6);
    ASSERT_NE(proj, nullptr);
    for (std::size_t i = 0; i < kComps; ++i)
        ASSERT_NE(mgr.CreateComp(proj), nullptr);
    ASSERT_TRUE(mgr.SaveChange()) << Error(mgr);
    // Closing and reopening drops the components from memory, so the load really has rows to
    // fetch.
    ASSERT_TRUE(mgr.CloseProj(fake::TestGuid(6)));
    proj = static_cast<CZKDBProj*>(mgr.OpenProj(fake::TestGuid(6), root.wide()));
    ASSERT_NE(proj, nullptr) << Error(mgr);
    // Counts what is in memory at the moment and does not complete the load itself, which is what
    // makes the partial count below possible.
    auto loaded = [&] {
        std::vector<IZKDBComp*> comps;
        mgr.GetCompAry(proj, comps, L"");
        return comps.size();
    };

    int asked = 0;
    // The first question is answered with false and the second with true, so one batch is taken in
    // before the load stops.
    EXPECT_FALSE(mgr.LoadProjCompUntil(proj, [&asked] { return ++asked > 1; })) << "stopped";
    const std::size_t first = loaded();
    EXPECT_GT(first, 0u) << "the first batch stays";
    EXPECT_LT(first, kComps) << "the stop came before the rest";
    EXPECT_TRUE(mgr.LoadProjCompUntil(proj, [] { return false; }));
    // The second load passes over the rows that are already there; loading them again would show
    // as a count above 3000.
    EXPECT_EQ(loaded(), kComps) << "the rest, none twice";
}

TEST_F(ProjMgr, AProjectIsSeenOnceLoadedAndASecondOpenWaitsForTheFirst)
{
    ASSERT_NE(Create(8), nullptr) << Error(mgr);
    ASSERT_TRUE(mgr.SaveChange()) << Error(mgr);
    ASSERT_TRUE(mgr.CloseProj(fake::TestGuid(8)));
    // The requests of the open are held until the test has looked.
    std::mutex mutex;
    // The mutex guards asked and release, which the server's threads and the test share. All of
    // them stand before the server, so that they outlive the handler that refers to them.
    std::condition_variable changed;
    int asked = 0;
    bool release = false;
    LoopbackHttpServer server([&](web::http::http_request request) {
        std::unique_lock<std::mutex> lock(mutex);
        if (request.request_uri().path() == "/bp/project/find")
            ++asked;
        // Wakes the test, which waits for the first version check. The wait on the next line gives
        // up the mutex meanwhile, and its limit of 30 seconds keeps a failed test from hanging.
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return release; });
        // The version check ends in an error, yet the open is expected to succeed with what the
        // local store holds.
        request.reply(web::http::status_codes::InternalError);
    });
    ASSERT_TRUE(server.isOpen());
    ASSERT_TRUE(mgr.GetNetAccess()->AccessUrl(server.baseUri()));
    mgr.GetNetAccess()->LoginByToken(L"tok");
    // Switched on after the address and the login are set, so that the next open has a server to
    // ask.
    mgr.SetUpdateOnOpen(true);

    IZKDBProj* first = nullptr;
    IZKDBProj* second = nullptr;
    std::thread opening([&] { first = mgr.OpenProj(fake::TestGuid(8), root.wide()); });
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The condition is tested before waiting, so a request that arrived earlier is not missed.
        // From here on the first open is known to be held inside its load.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return asked == 1; }));
    }
    // The registry must answer without waiting for the load, and must not hand out a project that
    // is only half read.
    EXPECT_EQ(mgr.FindProj(fake::TestGuid(8)), nullptr) << "not seen while it loads";
    EXPECT_TRUE(mgr.GetProjAry().empty());
    std::atomic<bool> secondReturned{false};
    // Started while the first open is still held. Whether it gets to the manager before or after
    // the release, it must end with the same object and cause no second version check.
    std::thread again([&] {
        second = mgr.OpenProj(fake::TestGuid(8), root.wide());
        secondReturned = true;
    });
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
        changed.notify_all();
    }
    // The joins come before the results are read, as each pointer is written by its own thread.
    opening.join();
    again.join();
    ASSERT_NE(first, nullptr) << Error(mgr);
    EXPECT_EQ(second, first) << "one object for both";
    EXPECT_EQ(asked, 1) << "one version check: the second open took the first's load";
    EXPECT_EQ(mgr.GetProjAry(), std::vector<IZKDBProj*>{first});
}

TEST_F(ProjMgr, AssembliesAddedFromSeveralThreadsAreAllKept)
{
    constexpr int kThreads = 3;
    constexpr int kEach = 300;
    CZKDBProj* proj = Create(9);
    ASSERT_NE(proj, nullptr) << Error(mgr);
    std::atomic<bool> adding{true};
    std::vector<std::thread> threads;
    // Sized in advance, with one list for each thread, so that the threads write to separate
    // elements and need no lock of their own; any locking under test is the manager's.
    std::vector<std::vector<SZKFTGuid>> guids(kThreads);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                auto* mod = new fake::TestMod;
                // The GUID is read before the module is handed over, after which the adding thread
                // does not touch it again.
                guids[t].push_back(mod->GetGuid());
                mgr.AddMod(proj, mod);
            }
        });
    // Readers meanwhile, as the window's thread and the update manager are.
    std::thread reading([&] {
        while (adding) {
            std::vector<CZKDBMod*> mods;
            // The list is taken while others add to it, and each module in it must already be
            // found by its GUID: the two views may not disagree even for a moment.
            mgr.GetModAry(proj, mods, L"");
            for (CZKDBMod* mod : mods)
                EXPECT_NE(mgr.FindAss(mod->GetGuid()), nullptr);
        }
    });
    for (std::thread& thread : threads)
        thread.join();
    // Lowered only after the adding threads have ended, so that the reader runs beside them to the
    // last module.
    adding = false;
    reading.join();
    std::vector<CZKDBMod*> mods;
    mgr.GetModAry(proj, mods, L"");
    // Three threads with 300 modules each make 900; an entry lost to a race would lower the count.
    EXPECT_EQ(mods.size(), std::size_t(kThreads * kEach));
    // The count alone would not show a module that was listed but missing from the lookup, so each
    // GUID is looked up as well.
    for (const std::vector<SZKFTGuid>& made : guids)
        for (const SZKFTGuid& guid : made)
            EXPECT_NE(mgr.FindAss(guid), nullptr);
}
