/*
 * Tests how CZKDBDataStore exchanges a project with the service, using two local copies of it: one
 * uploads, the other downloads, syncs or compares. Results are checked in the rows of the store
 * files, in the requests the test service has noted since Mark(), and in the error text the
 * store's owner received. The order of calls matters: Mark() has to come before the traffic to be
 * counted, and ArmFault() before the call it is to break. A row the service has confirmed is clean
 * and has a version above 0; unconfirmed rows keep their flag and go up with the next upload.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/db/store/datastore/CZKDBDataStore.h"
#include "core/db/store/datastore/tests/StoreTestSupport.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "testing/TempDir.h"
#include "testing/db/CloudClientFixture.h"
#include "testing/db/TestStoreOwner.h"

namespace ZKSmartDB::testing {
namespace {


// One project on the service, held in two local folders as two users would.
struct ProjectCopies
{
    ProjectCopies(CZKDBNetAccess* net, const Guid& guid = NewGuid())
        : proj(guid), ownerA(net, rootA.wide(), proj), ownerB(net, rootB.wide(), proj)
    {
        // Short waits keep the tests quick: heartbeats and extraction polls follow one another
        // within milliseconds.
        SZKDBStoreTimings fast;
        fast.heartbeat = std::chrono::milliseconds(20);
        fast.extractPoll = std::chrono::milliseconds(5);
        for (auto* store : {&a, &b})
            store->SetTimings(fast);
        a.Init(&ownerA);
        b.Init(&ownerB);
    }

    std::string guidText() const { return CZKTLStrTool::CvtWStrToUtf8(proj.GetText()); }
    // Goes to the store's file and table directly, so that flags and versions are seen as stored
    // and not as the store reports them.
    static std::map<std::string, RawRow> rows(const CZKDBDataStore& store, int kind)
    {
        return RawRows(store.StorePath(kind), store.GetTableName(kind));
    }
    static int state(CZKDBDataStore& store)
    {
        // A failed comparison gives -1 whatever it left in the value, so a test expecting a VER_
        // state fails on it.
        int value = -1;
        return store.CompareVersion(value) ? value : -1;
    }

    // Members are built in this order: the folders and the project GUID must exist before the
    // owners that take them. The stores come last and are therefore destroyed before the owners
    // they point to.
    TempDir rootA{"zk_store_a"};
    TempDir rootB{"zk_store_b"};
    Guid proj;
    TestStoreOwner ownerA;
    TestStoreOwner ownerB;
    CZKDBDataStore a;
    CZKDBDataStore b;
};

class DataStoreCloudTest : public CloudClientTest
{
protected:
    // A project of three components, two assemblies and a BIM-property row, uploaded row by row.
    void uploadFirstVersion(ProjectCopies& copies)
    {
        CreateRows(copies.a, KIND_COMP, 3, L"comp");
        CreateRows(copies.a, KIND_ASS, 2, L"ass");
        CreateRows(copies.a, KIND_BIMPROP, 1, L"prop");
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(copies.a.UploadChange()) << Narrow(copies.ownerA.lastError);
    }

    void expectAllClean(const CZKDBDataStore& store)
    {
        // A kind without rows passes here, so tests that need certain rows check for them
        // separately.
        for (const int kind : {KIND_PROJ, KIND_COMP, KIND_BIMPROP, KIND_ASS})
            for (const auto& [guid, row] : ProjectCopies::rows(store, kind)) {
                EXPECT_EQ(row.flag, FLAG_CLEAN) << guid;
                EXPECT_GT(row.ver, 0) << guid;
            }
    }

    // Faults are armed with a count; what a case has not used up would otherwise hit the next one.
    void clearFaults() { ASSERT_EQ(server_.Admin("DELETE", "/_admin/faults").status, 200); }
};

// The journal names row routes by pattern: the rows tell the kinds apart.
std::vector<web::json::value> rowRequests(const web::json::value& requests, const std::string& operation)
{
    std::vector<web::json::value> found;
    for (std::size_t i = 0; i < requests.size(); ++i)
        if (requests.at(i).at("route").as_string() == "/v1.0/service/bp/{kind+}/" + operation)
            found.push_back(requests.at(i));
    return found;
}

// Ids sent to an operation, in the order of the requests and of the rows within them; the exact
// list comparisons below rely on that order.
std::vector<std::string> sentIds(const web::json::value& requests, const std::string& operation)
{
    std::vector<std::string> ids;
    for (const auto& request : rowRequests(requests, operation)) {
        const auto& body = request.at("body");
        // Deletes send plain id strings, inserts and updates send row objects with an "id".
        for (std::size_t j = 0; j < body.size(); ++j)
            ids.push_back(body.at(j).is_string() ? body.at(j).as_string() : body.at(j).at("id").as_string());
    }
    return ids;
}

// A round trip row by row: content and version must arrive unchanged, and the downloaded rows must
// be clean, so that the second copy has nothing to upload.
TEST_F(DataStoreCloudTest, RowsUploadedFromOneFolderComeDownEqualIntoAnother)
{
    ProjectCopies copies(&net_);
    uploadFirstVersion(copies);
    expectAllClean(copies.a);
    EXPECT_GT(copies.ownerA.history, 0);

    ASSERT_TRUE(copies.b.DownloadStore()) << Narrow(copies.ownerB.lastError);
    for (const int kind : {KIND_PROJ, KIND_COMP, KIND_ASS}) {
        const auto a = ProjectCopies::rows(copies.a, kind), b = ProjectCopies::rows(copies.b, kind);
        ASSERT_EQ(a.size(), b.size()) << kind;
        for (const auto& [guid, row] : a) {
            // Checked first because at() throws for a missing GUID, which would end the test
            // without naming the row.
            ASSERT_TRUE(b.count(guid)) << guid;
            EXPECT_EQ(b.at(guid).info, row.info);
            EXPECT_EQ(b.at(guid).ver, row.ver);
            EXPECT_EQ(b.at(guid).flag, FLAG_CLEAN);
        }
    }
    // The BIM property rows came down with the project.
    ASSERT_EQ(ProjectCopies::rows(copies.b, KIND_BIMPROP).count("prop0"), 1u);
    EXPECT_EQ(ProjectCopies::rows(copies.b, KIND_BIMPROP).at("prop0").info,
              ProjectCopies::rows(copies.a, KIND_BIMPROP).at("prop0").info);
    EXPECT_EQ(ProjectCopies::rows(copies.b, KIND_BIMPROP).at("prop0").flag, FLAG_CLEAN);
    // Both copies have to agree with the service, the uploading one too: its upload must have
    // stored the versions the service gave.
    EXPECT_EQ(ProjectCopies::state(copies.a), VER_EQUAL);
    EXPECT_EQ(ProjectCopies::state(copies.b), VER_EQUAL);
}

TEST_F(DataStoreCloudTest, IncrementalUploadSendsExactlyTheChangedRows)
{
    ProjectCopies copies(&net_);
    uploadFirstVersion(copies);
    // Remembered to show further down that the upload raised the row's version.
    const int oldVer = ProjectCopies::rows(copies.a, KIND_COMP).at("comp1").ver;
    SZKDBChangeSet change = ChangeOf(KIND_COMP, ROW_CHANGED, {RowDoc(L"comp1", copies.proj, L"edited")});
    // One row for each verdict: comp1 edited, comp9 new, comp2 removed. comp0 and the assemblies
    // stay untouched and must not appear in any request.
    change.compRows[ROW_CREATED] = {RowDoc(L"comp9", copies.proj, L"new")};
    change.compRows[ROW_REMOVED] = {RowDoc(L"comp2", copies.proj, L"")};
    ASSERT_TRUE(copies.a.WriteChange(change));
    Mark();

    ASSERT_TRUE(copies.a.UploadChange()) << Narrow(copies.ownerA.lastError);
    const auto requests = RequestsSinceMark();
    EXPECT_EQ(sentIds(requests, "batchInsert"), std::vector<std::string>{"comp9"});
    // The project row goes up as well, ahead of comp1, although the change names only components.
    EXPECT_EQ(sentIds(requests, "batchUpdate"), (std::vector<std::string>{copies.guidText(), "comp1"}));
    EXPECT_EQ(sentIds(requests, "deleteByIds"), std::vector<std::string>{"comp2"});
    // forceInsert is the route of the full upload; an incremental one must not fall back on it.
    EXPECT_EQ(CountRoute(requests, "/v1.0/service/bp/{kind+}/forceInsert"), 0u);
    std::vector<std::string> statuses;
    for (std::size_t i = 0; i < requests.size(); ++i)
        if (requests.at(i).at("route").as_string() == "/v1.0/service/bp/project/heartbeat")
            statuses.push_back(requests.at(i).at("body").at("uploadStatus").as_string());
    // The heartbeat's first post takes the status of its moment: an upload that ended
    // before the heartbeat's thread ran reports "1" alone.
    ASSERT_FALSE(statuses.empty());
    if (statuses.size() > 1)
        EXPECT_EQ(statuses.front(), "0");
    EXPECT_EQ(statuses.back(), "1");
    EXPECT_EQ(copies.a.GetUploadStatus(), L"1");

    const auto comps = ProjectCopies::rows(copies.a, KIND_COMP);
    // The removed row stays in the file until the service has taken the deletion, and is gone
    // after it.
    EXPECT_EQ(comps.count("comp2"), 0u);
    EXPECT_GT(comps.at("comp1").ver, oldVer);
    expectAllClean(copies.a);
    Mark();
    // With nothing flagged the upload succeeds without starting a heartbeat.
    EXPECT_TRUE(copies.a.UploadChange());
    EXPECT_EQ(CountRoute(RequestsSinceMark(), "/v1.0/service/bp/project/heartbeat"), 0u);
}

// A damaged store file is no empty one: the upload stops with sqlite's
// reason and leaves the rows it has not confirmed flagged.
TEST_F(DataStoreCloudTest, DamagedStoreStopsTheUploadWithItsReason)
{
    ProjectCopies copies(&net_);
    uploadFirstVersion(copies);
    ASSERT_TRUE(copies.a.WriteChange(ChangeOf(KIND_COMP, ROW_CHANGED, {RowDoc(L"comp1", copies.proj, L"edited")})));
    {
        // The file is filled with bytes that are no sqlite header. Truncating alone would not do,
        // because sqlite takes a file of no length for an empty database.
        std::ofstream damaged(copies.a.StorePath(KIND_BIMPROP), std::ios::binary | std::ios::trunc);
        damaged << std::string(4096, 'x');
    }
    EXPECT_FALSE(copies.a.UploadChange());
    EXPECT_NE(copies.ownerA.lastError.find(L"file is not a database"), std::wstring::npos)
        << Narrow(copies.ownerA.lastError);
    // The project row is still flagged, so the copy goes on counting as changed after the stopped
    // upload.
    EXPECT_NE(ProjectCopies::rows(copies.a, KIND_PROJ).begin()->second.flag, FLAG_CLEAN);
}

TEST_F(DataStoreCloudTest, RowsGoUpInBatchesOfFiveHundred)
{
    struct Case
    {
        int rows;
        std::size_t requests;
    };
    // 1000 rows fill two batches exactly and would reveal an extra empty one; 1001 rows need a
    // third batch for the last row.
    for (const Case c : {Case{1000, 2}, Case{1001, 3}}) {
        SCOPED_TRACE(c.rows);
        ProjectCopies copies(&net_);
        CreateRows(copies.a, KIND_COMP, c.rows, L"comp");
        Mark();
        ASSERT_TRUE(copies.a.UploadChange()) << Narrow(copies.ownerA.lastError);
        std::size_t componentBatches = 0;
        // The project row goes through the same route pattern, so only bodies whose first id
        // starts with "comp" are counted.
        for (const auto& request : rowRequests(RequestsSinceMark(), "batchInsert"))
            componentBatches += request.at("body").at(0).at("id").as_string().rfind("comp", 0) == 0 ? 1 : 0;
        EXPECT_EQ(componentBatches, c.requests);
        expectAllClean(copies.a);
    }
}

TEST_F(DataStoreCloudTest, UploadFailingHalfWayKeepsUnconfirmedRowsFlaggedAndIsRetried)
{
    struct Case
    {
        const char* name;
        std::string fault;
    };
    // Two ways to fail: an HTTP error, and a reply that reports success but confirms no row. The
    // second must not clear flags either.
    const Case cases[] = {
        {"assemblies refused", R"({"method":"POST","pathPrefix":"/v1.0/service/bp/assembly/batchInsert","count":1,
                                   "status":500})"},
        {"assemblies not confirmed", R"({"method":"POST","pathPrefix":"/v1.0/service/bp/assembly/batchInsert",
                                         "count":1,"envelope":{"code":200,"data":[]}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectCopies copies(&net_);
        CreateRows(copies.a, KIND_COMP, 3, L"comp");
        CreateRows(copies.a, KIND_ASS, 2, L"ass");
        // A count of 1 breaks just the first assembly insert, so the second UploadChange below
        // gets through.
        ArmFault(c.fault);
        EXPECT_FALSE(copies.a.UploadChange());
        EXPECT_FALSE(copies.ownerA.lastError.empty());
        EXPECT_EQ(copies.a.GetUploadStatus(), L"-1");
        // Components go up before the assemblies and were confirmed, so they are clean already.
        // The assemblies and the project row keep FLAG_CREATED, which is what the retry goes by.
        for (const auto& [guid, row] : ProjectCopies::rows(copies.a, KIND_COMP))
            EXPECT_EQ(row.flag, FLAG_CLEAN) << guid;
        for (const auto& [guid, row] : ProjectCopies::rows(copies.a, KIND_ASS))
            EXPECT_EQ(row.flag, FLAG_CREATED) << guid;
        EXPECT_EQ(ProjectCopies::rows(copies.a, KIND_PROJ).at(copies.guidText()).flag, FLAG_CREATED);

        ASSERT_TRUE(copies.a.UploadChange()) << Narrow(copies.ownerA.lastError);
        expectAllClean(copies.a);
        // Downloading into the other copy shows that the retried rows reached the service and were
        // not just marked clean locally.
        ASSERT_TRUE(copies.b.DownloadStore());
        EXPECT_EQ(ProjectCopies::rows(copies.b, KIND_ASS).size(), 2u);
    }
}

TEST_F(DataStoreCloudTest, FullUploadStoppedHalfWayLeavesTheUnsentRowsToSendAgain)
{
    ProjectCopies copies(&net_);
    uploadFirstVersion(copies);
    // Three files in the project folder, of which the full upload is to offer two: the one under
    // tiles/ is missing from the list expected below.
    copies.rootA.write("proj_" + copies.guidText() + "/a.json", "{}");
    copies.rootA.write("proj_" + copies.guidText() + "/models/m.glb", "glb");
    copies.rootA.write("proj_" + copies.guidText() + "/tiles/t.b3dm", "b3dm");

    ArmFault(R"({"method":"POST","pathPrefix":"/v1.0/service/bp/assembly/forceInsert","count":1,"status":500})");
    EXPECT_FALSE(copies.a.UploadAll());
    for (const auto& [guid, row] : ProjectCopies::rows(copies.a, KIND_COMP))
        EXPECT_EQ(row.flag, FLAG_CLEAN) << guid;
    // These rows were clean after the first upload. FLAG_CHANGED shows that the full upload flags
    // rows for sending, so that a stopped run still knows which ones are left.
    for (const auto& [guid, row] : ProjectCopies::rows(copies.a, KIND_ASS))
        EXPECT_EQ(row.flag, FLAG_CHANGED) << guid;
    EXPECT_EQ(ProjectCopies::rows(copies.a, KIND_PROJ).at(copies.guidText()).flag, FLAG_CHANGED);

    ASSERT_TRUE(copies.a.UploadAll()) << Narrow(copies.ownerA.lastError);
    expectAllClean(copies.a);
    std::vector<std::string> uploaded;
    for (const auto& entry : copies.ownerA.lastResChange.uploads)
        uploaded.push_back(Narrow(entry.first));
    const std::string prefix = "/proj_" + copies.guidText();
    EXPECT_EQ(uploaded, (std::vector<std::string>{prefix + "/a.json", prefix + "/models/m.glb"}));
    ASSERT_TRUE(copies.b.DownloadStore()) << Narrow(copies.ownerB.lastError);
    EXPECT_EQ(ProjectCopies::rows(copies.b, KIND_ASS).size(), 2u);
    // The model file has to come down with the project, not only its rows.
    EXPECT_TRUE(std::filesystem::exists(copies.rootB.path() / ("proj_" + copies.guidText()) / "models/m.glb"));
}

TEST_F(DataStoreCloudTest, WholeStoreUploadComesDownAsTheStoreFile)
{
    // Makes the service answer "0" twice for a store before its extraction is done, so that the
    // upload has to poll.
    ASSERT_EQ(server_.Admin("POST", "/_admin/config", R"({"extractPolls":2})").status, 200);
    ProjectCopies copies(&net_);
    CreateRows(copies.a, KIND_COMP, 3, L"comp");
    CreateRows(copies.a, KIND_BIMPROP, 2, L"prop");
    // A removed row that the service has never seen: it must vanish locally and must not reach the
    // other copy.
    ASSERT_TRUE(copies.a.WriteRows(KIND_COMP, {{ROW_REMOVED, {RowDoc(L"comp2", copies.proj, L"")}}}));
    ASSERT_TRUE(copies.a.WriteResRows({{1, {{L"/proj_" + copies.proj.GetText() + L"/m.gltf", L"md5"}}}}));
    copies.rootA.write("proj_" + copies.guidText() + "/m.gltf", "{}");
    Mark();

    ASSERT_TRUE(copies.a.UploadStore()) << Narrow(copies.ownerA.lastError);
    const auto requests = RequestsSinceMark();
    // One upload address for the project store and one for the BIM property store.
    EXPECT_EQ(CountRoute(requests, "/v1.0/service/rf/db/upload/url"), 2u);
    // Two "0" answers for each store, and more while the service's extraction runs.
    EXPECT_GE(CountRoute(requests, "/v1.0/service/bp/project/dbFileExtraStatus"), 6u);
    EXPECT_TRUE(copies.ownerA.lastQuick);
    EXPECT_EQ(copies.ownerA.lastResChange.uploads.size(), 1u);
    // Once the resource changes are uploaded their table is dropped, so they are not sent a second
    // time.
    EXPECT_FALSE(HasTable(copies.a.StorePath(KIND_RES), "zkdb_res"));
    EXPECT_EQ(ProjectCopies::rows(copies.a, KIND_COMP).count("comp2"), 0u);
    for (const int kind : {KIND_PROJ, KIND_COMP, KIND_BIMPROP})
        for (const auto& [guid, row] : ProjectCopies::rows(copies.a, kind))
            EXPECT_EQ(row.flag, FLAG_CLEAN) << guid;
    // Just the two stores themselves: the copies staged for the upload are gone.
    EXPECT_EQ(FilesEndingWith(copies.rootA.path(), ".db3").size(), 2u);

    ASSERT_TRUE(copies.b.DownloadStore()) << Narrow(copies.ownerB.lastError);
    const auto a = ProjectCopies::rows(copies.a, KIND_COMP), b = ProjectCopies::rows(copies.b, KIND_COMP);
    // Three components were created and comp2 was removed, which leaves two.
    ASSERT_EQ(b.size(), 2u);
    for (const auto& [guid, row] : a)
        EXPECT_EQ(b.at(guid).info, row.info);
    EXPECT_EQ(ProjectCopies::state(copies.b), VER_EQUAL);
    EXPECT_TRUE(std::filesystem::exists(copies.rootB.path() / ("proj_" + copies.guidText()) / "m.gltf"));
}

TEST_F(DataStoreCloudTest, WholeStoreUploadThatFailsKeepsTheLocalChanges)
{
    ProjectCopies copies(&net_);
    CreateRows(copies.a, KIND_COMP, 2, L"comp");
    // The second copy starts level with the service and then gets a changed row and a resource
    // row. Both must survive the failures below.
    ASSERT_TRUE(copies.a.UploadStore()) << Narrow(copies.ownerA.lastError);
    ASSERT_TRUE(copies.b.DownloadStore());
    ASSERT_TRUE(copies.b.WriteChange(ChangeOf(KIND_COMP, ROW_CHANGED, {RowDoc(L"comp0", copies.proj, L"b")})));
    ASSERT_TRUE(copies.b.WriteResRows({{1, {{L"/proj_" + copies.proj.GetText() + L"/x.png", L"md5"}}}}));
    copies.rootB.write("proj_" + copies.guidText() + "/x.png", "png");
    // Counted before the first failure, so that a staged copy left behind by any case shows as one
    // file more.
    const std::size_t storeFiles = FilesEndingWith(copies.rootB.path(), ".db3").size();

    struct Case
    {
        const char* name;
        std::string fault;
    };
    // The cases break the upload at different steps and share one pair of copies, so each starts
    // from what the failure before it left behind.
    const Case cases[] = {
        {"deleting the server copy", R"({"pathPrefix":"/v1.0/service/bp/project/deleteByIds","count":1,"status":500})"},
        {"store file refused", R"({"pathPrefix":"/v1.0/service/rf/db/upload/url","count":1,"status":500})"},
        {"extraction failed", R"({"pathPrefix":"/v1.0/service/bp/project/dbFileExtraStatus","count":1,
                                  "envelope":{"code":200,"data":"-1"}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ArmFault(c.fault);
        EXPECT_FALSE(copies.b.UploadStore());
        EXPECT_EQ(ProjectCopies::rows(copies.b, KIND_COMP).at("comp0").flag, FLAG_CHANGED);
        EXPECT_EQ(ProjectCopies::rows(copies.b, KIND_PROJ).at(copies.guidText()).flag, FLAG_CHANGED);
        EXPECT_TRUE(HasTable(copies.b.StorePath(KIND_RES), "zkdb_res"));
        // Whatever step failed, the copy must not pass for equal to the service, or the change
        // would never be sent.
        EXPECT_NE(ProjectCopies::state(copies.b), VER_EQUAL);
        EXPECT_EQ(FilesEndingWith(copies.rootB.path(), ".db3").size(), storeFiles) << "no staged copy is left";
    }
    // The faults are used up, and the same store now uploads in spite of the three failures
    // before.
    ASSERT_TRUE(copies.b.UploadStore()) << Narrow(copies.ownerB.lastError);
    EXPECT_EQ(ProjectCopies::rows(copies.b, KIND_COMP).at("comp0").flag, FLAG_CLEAN);
}

TEST_F(DataStoreCloudTest, CutOrDamagedDownloadLeavesTheOldStore)
{
    ProjectCopies copies(&net_);
    CreateRows(copies.a, KIND_COMP, 2, L"comp");
    ASSERT_TRUE(copies.a.UploadStore()) << Narrow(copies.ownerA.lastError);
    ASSERT_TRUE(copies.b.DownloadStore());
    const std::string storeFile = "proj_" + copies.guidText() + "/projdata.db3";
    // The bytes of the whole file are kept: a failed download must not touch it at all, not even
    // rewrite it with the same rows.
    const std::string before = copies.rootB.read(storeFile);
    // The project store and the (empty) BIM property store, and no staged copy beside them.
    const std::size_t storeFiles = FilesEndingWith(copies.rootB.path(), ".db3").size();
    ASSERT_EQ(storeFiles, 2u);

    struct Case
    {
        const char* name;
        std::string fault;
    };
    // Broken downloads of four kinds: a failing file request, a file that is not a database, an
    // extraction that does not end, and one that reports failure.
    const Case cases[] = {
        {"cut", R"({"method":"GET","pathPrefix":"/oss/get","count":5,"status":500})"},
        {"not a store", R"({"method":"GET","pathPrefix":"/oss/get","count":5,"envelope":{"code":200}})"},
        {"still extracting for ever", R"({"pathPrefix":"/v1.0/service/bp/project/dbFileExtraStatus","count":100,
                                          "envelope":{"code":200,"data":"0"}})"},
        {"extraction failed", R"({"pathPrefix":"/v1.0/service/bp/project/dbFileExtraStatus","count":1,
                                  "envelope":{"code":200,"data":"-1"}})"},
    };
    SZKDBStoreTimings fast;
    fast.extractPoll = std::chrono::milliseconds(1);
    // Replaces the timings set by ProjectCopies. After 3 polls of 1 ms the download gives up, long
    // before the 100 armed "0" answers run out.
    fast.maxExtractPolls = 3;
    copies.b.SetTimings(fast);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied so that the text of an earlier case cannot pass for the reason of this one.
        copies.ownerB.lastError.clear();
        ArmFault(c.fault);
        EXPECT_FALSE(copies.b.DownloadStore());
        clearFaults();
        EXPECT_FALSE(copies.ownerB.lastError.empty());
        EXPECT_EQ(copies.rootB.read(storeFile), before);
        EXPECT_EQ(FilesEndingWith(copies.rootB.path(), ".db3").size(), storeFiles);
        EXPECT_EQ(ProjectCopies::rows(copies.b, KIND_COMP).size(), 2u);
    }
}

TEST_F(DataStoreCloudTest, TwoCopiesOfOneProjectCompareByVersionAndFlag)
{
    struct Case
    {
        const char* name;
        bool otherUploads;
        bool localChange;
        bool localAhead;
        bool ok;
        int state;
    };
    // The first four cases are the combinations of a newer server and a local change. The fifth, a
    // local version above the server's, is an error and leaves the state at -1.
    const Case cases[] = {
        {"in step", false, false, false, true, VER_EQUAL},
        {"local change", false, true, false, true, VER_LOCAL_CHANGED},
        {"server newer", true, false, false, true, VER_SERVER_NEWER},
        {"both changed", true, true, false, true, VER_BOTH_CHANGED},
        {"local ahead", false, false, true, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectCopies copies(&net_);
        uploadFirstVersion(copies);
        ASSERT_TRUE(copies.b.DownloadStore());
        if (c.otherUploads) {
            ASSERT_TRUE(copies.a.WriteChange(ChangeOf(KIND_COMP, ROW_CHANGED, {RowDoc(L"comp0", copies.proj, L"a")})));
            ASSERT_TRUE(copies.a.UploadChange());
        }
        if (c.localChange) {
            ASSERT_TRUE(copies.b.WriteChange(ChangeOf(KIND_ASS, ROW_CHANGED, {RowDoc(L"ass0", copies.proj, L"b")})));
        }
        // 1 << 30 is 1073741824, far above the version a few uploads give. The flag stays clean so
        // that only the version differs.
        if (c.localAhead)
            SetRawRow(copies.b.StorePath(KIND_PROJ), "zkdb_proj", copies.guidText(), 1 << 30, FLAG_CLEAN);
        int state = -1;
        EXPECT_EQ(copies.b.CompareVersion(state), c.ok);
        EXPECT_EQ(state, c.state);
        if (!c.ok) {
            EXPECT_EQ(copies.ownerB.lastError, L"local version greater than server");
        }
    }

    // This project has never been uploaded, so the service has no version to compare with. That is
    // an unknown state and not a failed call.
    ProjectCopies offline(&net_);
    CreateRows(offline.a, KIND_COMP, 1, L"c");
    int state = -1;
    EXPECT_TRUE(offline.a.CompareVersion(state));
    EXPECT_EQ(state, VER_UNKNOWN);
    CZKDBNetAccess loggedOut;
    TestStoreOwner owner(&loggedOut, offline.rootA.wide(), offline.proj);
    CZKDBDataStore store;
    store.Init(&owner);
    // Set back because the comparison before left VER_UNKNOWN here, which would let the check pass
    // without a new answer.
    state = -1;
    EXPECT_TRUE(store.CompareVersion(state));
    EXPECT_EQ(state, VER_UNKNOWN);
}

TEST_F(DataStoreCloudTest, SyncPullsServerChangesAndKeepsLocalOnes)
{
    ProjectCopies copies(&net_);
    uploadFirstVersion(copies);
    ASSERT_TRUE(copies.b.DownloadStore());
    // Against the local changes below this covers each meeting: comp0 is edited on both sides,
    // comp1 only on the server, comp2 is removed there, and compA and compB are each created on
    // one side.
    SZKDBChangeSet other = ChangeOf(KIND_COMP, ROW_CHANGED,
                                    {RowDoc(L"comp0", copies.proj, L"a0"), RowDoc(L"comp1", copies.proj, L"a1")});
    other.compRows[ROW_REMOVED] = {RowDoc(L"comp2", copies.proj, L"")};
    other.compRows[ROW_CREATED] = {RowDoc(L"compA", copies.proj, L"from a")};
    ASSERT_TRUE(copies.a.WriteChange(other));
    ASSERT_TRUE(copies.a.UploadChange());
    SZKDBChangeSet local = ChangeOf(KIND_COMP, ROW_CHANGED, {RowDoc(L"comp0", copies.proj, L"b0")});
    local.compRows[ROW_CREATED] = {RowDoc(L"compB", copies.proj, L"from b")};
    ASSERT_TRUE(copies.b.WriteChange(local));

    ASSERT_TRUE(copies.b.SyncFromServer()) << Narrow(copies.ownerB.lastError);
    const auto a = ProjectCopies::rows(copies.a, KIND_COMP), b = ProjectCopies::rows(copies.b, KIND_COMP);
    // For the row edited on both sides the local text and flag stay, but the row takes over the
    // server's version.
    EXPECT_NE(b.at("comp0").info.find("b0"), std::string::npos);
    EXPECT_EQ(b.at("comp0").flag, FLAG_CHANGED);
    EXPECT_EQ(b.at("comp0").ver, a.at("comp0").ver);
    EXPECT_EQ(b.at("comp1").info, a.at("comp1").info);
    EXPECT_EQ(b.at("comp1").flag, FLAG_CLEAN);
    EXPECT_EQ(b.count("comp2"), 0u);
    EXPECT_EQ(b.at("compA").info, a.at("compA").info);
    EXPECT_EQ(b.at("compB").flag, FLAG_CREATED);
    const auto projB = ProjectCopies::rows(copies.b, KIND_PROJ).at(copies.guidText());
    // The project row is treated the same way: the server's version, but still flagged for the
    // local changes.
    EXPECT_EQ(projB.flag, FLAG_CHANGED);
    EXPECT_EQ(projB.ver, ProjectCopies::rows(copies.a, KIND_PROJ).at(copies.guidText()).ver);
    // With the versions taken over, the copy is no longer behind; before the sync both sides had
    // changed, now only the local changes remain.
    EXPECT_EQ(ProjectCopies::state(copies.b), VER_LOCAL_CHANGED);
}

TEST_F(DataStoreCloudTest, SyncPullsTheBimPropertiesInBatches)
{
    ProjectCopies copies(&net_);
    uploadFirstVersion(copies);
    ASSERT_TRUE(copies.b.DownloadStore()) << Narrow(copies.ownerB.lastError);
    EXPECT_TRUE(copies.b.HoldsServerBimProps());
    const auto pullFromA = [&](int kind, const std::wstring& id, const std::wstring& text) {
        ASSERT_TRUE(copies.a.WriteChange(ChangeOf(kind, ROW_CHANGED, {RowDoc(id, copies.proj, text)})));
        ASSERT_TRUE(copies.a.UploadChange()) << Narrow(copies.ownerA.lastError);
        // Set after the upload, so that only the requests of the sync are counted.
        Mark();
        ASSERT_TRUE(copies.b.SyncFromServer()) << Narrow(copies.ownerB.lastError);
    };
    // Compares all property rows with those of the first copy and checks that none was fetched
    // singly through "find".
    const auto expectAsInA = [&](std::size_t count) {
        const auto a = ProjectCopies::rows(copies.a, KIND_BIMPROP), b = ProjectCopies::rows(copies.b, KIND_BIMPROP);
        ASSERT_EQ(b.size(), count);
        for (const auto& [guid, row] : a)
            EXPECT_EQ(b.at(guid).info, row.info) << guid;
        EXPECT_TRUE(copies.b.HoldsServerBimProps());
        EXPECT_TRUE(rowRequests(RequestsSinceMark(), "find").empty()) << "no row is asked for alone";
    };

    // By the versions compared: 1,200 new rows and a changed one.
    CreateRows(copies.a, KIND_BIMPROP, 1200, L"more");
    // The edit of prop0 goes up together with the 1200 new rows, which makes 1201 rows in all.
    pullFromA(KIND_BIMPROP, L"prop0", L"edited");
    expectAsInA(1201);
    // 1200 new rows make batches of 500, 500 and 200; the changed prop0 is asked for in a request
    // of its own.
    EXPECT_EQ(rowRequests(RequestsSinceMark(), "listByIds").size(), 4u) << "three batches of new rows, one changed";

    // A copy that never held the properties, as a download of before left it, takes them whole.
    std::filesystem::remove(copies.b.StorePath(KIND_BIMPROP));
    // Without its file the property store counts as never fetched, which is what makes the next
    // sync take all rows.
    EXPECT_FALSE(copies.b.HoldsServerBimProps());
    // A component is edited so that the server is newer, while the properties themselves do not
    // change.
    pullFromA(KIND_COMP, L"comp0", L"edited");
    expectAsInA(1201);
    // All 1201 properties come in batches of 500, 500 and 201, and one more request fetches comp0.
    EXPECT_EQ(rowRequests(RequestsSinceMark(), "listByIds").size(), 4u) << "one changed component, three batches";
}

TEST_F(DataStoreCloudTest, AKindWithoutRowsOnTheServiceDownloadsAsAnEmptyTable)
{
    ProjectCopies copies(&net_);
    CreateRows(copies.a, KIND_COMP, 1, L"c");
    ASSERT_TRUE(copies.a.UploadChange()) << Narrow(copies.ownerA.lastError);
    ASSERT_TRUE(copies.b.DownloadKind(KIND_COMP)) << Narrow(copies.ownerB.lastError);
    ASSERT_TRUE(copies.b.DownloadKind(KIND_ASS)) << Narrow(copies.ownerB.lastError);
    // Starts with one element so that the empty result proves the read cleared the list.
    std::vector<Json> asses{Json()};
    EXPECT_TRUE(copies.b.ReadRowAry(KIND_ASS, asses)) << Narrow(copies.ownerB.lastError);
    EXPECT_TRUE(asses.empty());
    EXPECT_EQ(ProjectCopies::rows(copies.b, KIND_COMP).size(), 1u);
}

TEST_F(DataStoreCloudTest, FailedRowBatchesJoinTheirTextsAndWriteNothing)
{
    ProjectCopies copies(&net_);
    CreateRows(copies.a, KIND_COMP, 1001, L"c");
    ASSERT_TRUE(copies.a.UploadChange());
    ASSERT_TRUE(copies.b.DownloadKind(KIND_COMP));
    ASSERT_EQ(ProjectCopies::rows(copies.b, KIND_COMP).size(), 1001u);
    // A row that exists only locally; it would be lost if the fetch replaced the table.
    ASSERT_TRUE(copies.b.WriteRows(KIND_COMP, {{ROW_CREATED, {RowDoc(L"local", copies.proj, L"l")}}}));

    // 1001 rows need three requests, of which two are refused.
    ArmFault(R"({"pathPrefix":"/v1.0/service/bp/component/listByIds","count":2,"status":503})");
    std::vector<Json> rows;
    EXPECT_FALSE(copies.b.FetchKindRows(KIND_COMP, rows));
    // One batch did succeed, but a partial result must not be handed out.
    EXPECT_TRUE(rows.empty());
    const std::wstring text = copies.ownerB.lastError;
    const auto first = text.find(L"\r\n");
    ASSERT_NE(first, std::wstring::npos);
    // Both refused batches give the same text, and each is followed by a line break, so the whole
    // is that line twice.
    EXPECT_EQ(text, text.substr(0, first) + L"\r\n" + text.substr(0, first) + L"\r\n");
    EXPECT_EQ(ProjectCopies::rows(copies.b, KIND_COMP).count("local"), 1u);
}

}  // namespace
}  // namespace ZKSmartDB::testing
