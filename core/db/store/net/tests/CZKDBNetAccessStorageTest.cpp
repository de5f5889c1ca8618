/*
 * Sends files and SQLite stores through the client's storage calls and back: upload, listing,
 * download, deletion and extraction by the service. SetUp() inserts the project row before a test
 * begins and then marks the journal, so a test's request counts leave that insert out. Stored
 * objects are named by paths under dataFolder, while dir_ holds the local originals and the copies
 * fetched back. Tests compare these by MD5 or content and use the journal to see which steps ran.
 */
#include "testing/db/CloudClientFixture.h"

#include <sqlite3.h>

#include <chrono>
#include <random>
#include <thread>

#include "core/tool/util/CZKTLStrTool.h"
#include "testing/TempDir.h"

namespace ZKSmartDB::testing {
namespace {

using ZKSmartFormat::SZKFTGuid;
using ZKSmartTool::CZKTLJson;

// The project row, the storage paths and the row in the store file share this id, so they stay in
// agreement when it changes.
const wchar_t* const projectText = L"22222222-3333-4444-5555-666666666666";
const std::wstring dataFolder = std::wstring(L"/proj_") + projectText + L"/data";

SZKFTGuid projectId()
{
    SZKFTGuid guid;
    guid.SetText(projectText);
    return guid;
}

// A fixed seed gives the same bytes on every run. Random bytes hardly compress, which the size
// check on the big upload relies on.
std::string patternBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (auto& byte : bytes)
        byte = static_cast<char>(random() & 0xff);
    return bytes;
}

class StorageTest : public CloudClientTest
{
protected:
    void SetUp() override
    {
        CloudClientTest::SetUp();
        CZKTLJson projects;
        CZKTLJson row = projects.AryPushBack();
        row[L"id"] = projectText;
        row[L"type"] = L"CIM";
        row[L"name"] = L"Quay";
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
        // project.
        ASSERT_EQ(net_.BatchInsertKind(projects, L"project", nullptr).get(), L"");
        Mark();
    }

    std::wstring md5Of(const std::string& relative) const { return CZKTLStrTool::CalcFileMd5(dir_.wide(relative)); }

    TempDir dir_{"zkdb-net"};
};

TEST_F(StorageTest, FiftyMegabytesAndAGzippedFileGoUpAndComeBackUnchanged)
{
    // 50u << 20 is 52428800 bytes. The second file repeats one character 200000 times and so
    // shrinks to very little when gzipped.
    dir_.write("in/big.bin", patternBytes(50u << 20, 1));
    dir_.write("in/scene.json", std::string(200000, '{'));
    const std::vector<std::wstring> paths = {dataFolder + L"/big.bin", dataFolder + L"/scene.json"};
    auto result = std::make_shared<CZKTLJson>();

    ASSERT_EQ(net_.UploadFileAry(paths, {dir_.wide("in/big.bin"), dir_.wide("in/scene.json")}, result).get(), L"");

    auto requests = RequestsSinceMark();
    EXPECT_EQ(CountRoute(requests, "/oss/put"), 2u);
    EXPECT_EQ(CountRoute(requests, "/v1.0/service/rf/resource/batchSaveUploadRecord"), 1u);
    const long long sent = (*result)[L"uploadSize"];
    // The two bounds are 52428800 and 52628800, the big file alone and both files uncompressed. A
    // size between them means that scene.json went out compressed.
    EXPECT_GT(sent, 50LL << 20);
    EXPECT_LT(sent, (50LL << 20) + 200000);
    EXPECT_TRUE(FilesEndingWith(dir_.path(), ".gz").empty());

    // Starts with one element to show that the listing appends: the two entries land at indexes 1
    // and 2, and the size becomes 3.
    auto listed = std::make_shared<std::vector<SZKDBPathFile>>(1);
    ASSERT_EQ(net_.FindByPathDir(dataFolder, listed).get(), L"");
    ASSERT_EQ(listed->size(), 3u);
    EXPECT_EQ((*listed)[1].path, paths[0]);
    EXPECT_EQ((*listed)[1].md5, md5Of("in/big.bin"));
    // The listed MD5 is that of the original file, although the file travelled gzipped.
    EXPECT_EQ((*listed)[2].md5, md5Of("in/scene.json"));

    // Neither out nor out/deep exists yet, so the download has to create the folders.
    const std::vector<std::wstring> targets = {dir_.wide("out/big.bin"), dir_.wide("out/deep/scene.json")};
    ASSERT_EQ(net_.DownloadFileAry(paths, targets).get(), L"");
    EXPECT_EQ(md5Of("out/big.bin"), md5Of("in/big.bin"));
    EXPECT_EQ(dir_.read("out/deep/scene.json"), dir_.read("in/scene.json"));
    EXPECT_TRUE(FilesEndingWith(dir_.path(), ".part").empty());

    // Local copies that already have the listed MD5 are not fetched again.
    Mark();
    ASSERT_EQ(net_.DownloadFileAry(paths, targets).get(), L"");
    EXPECT_EQ(CountRoute(RequestsSinceMark(), "/oss/get"), 0u);
}

TEST_F(StorageTest, APutFailingEveryPassIsReportedAndNothingIsRecorded)
{
    dir_.write("a.bin", "alpha");
    dir_.write("b.bin", "beta");
    const std::vector<std::wstring> paths = {dataFolder + L"/a.bin", dataFolder + L"/b.bin"};
    const std::vector<std::wstring> files = {dir_.wide("a.bin"), dir_.wide("b.bin")};
    auto result = std::make_shared<CZKTLJson>();
    // Two files tried in five passes make ten PUTs, so the count of 10 fails them all and leaves
    // no fault over for the second half.
    ArmFault(R"({"method":"PUT","pathPrefix":"/oss/put","count":10,"status":503})");

    const std::wstring text = net_.UploadFileAry(paths, files, result).get();

    // The error text has a line per failed file, "path: reason", in the order asked and joined by
    // "\r\n".
    const std::wstring line = paths[0] + L": error response errorcode=503";
    EXPECT_EQ(text.rfind(line, 0), 0u) << Narrow(text);
    EXPECT_NE(text.find(L"\r\n" + paths[1] + L": error response errorcode=503"), std::wstring::npos);
    const auto requests = RequestsSinceMark();
    // A request answered by the fault is journaled with the route "-", so the ten failed PUTs are
    // counted there and not under "/oss/put".
    EXPECT_EQ(CountRoute(requests, "-"), 10u);
    EXPECT_EQ(CountRoute(requests, "/v1.0/service/rf/resource/batchSaveUploadRecord"), 0u);
    EXPECT_FALSE(result->HasObjKey(L"uploadSize"));

    // Four failures in a row are overcome by the fifth pass.
    ArmFault(R"({"method":"PUT","pathPrefix":"/oss/put","count":4,"status":503})");
    EXPECT_EQ(net_.UploadFileAry({paths[0]}, {files[0]}, result).get(), L"");
}

TEST_F(StorageTest, AQuickUploadIsListedWithoutRecordsAndDeletionRemovesIt)
{
    dir_.write("tile.b3dm", patternBytes(4096, 2));
    const std::wstring path = dataFolder + L"/tiles/tile.b3dm";
    auto result = std::make_shared<CZKTLJson>();

    // Has to be set before the upload, whose address request is expected to carry "inner=1" in the
    // loop below.
    net_.SetOssInner(true);

    ASSERT_EQ(net_.QuickUploadFileAry({path}, {dir_.wide("tile.b3dm")}, result).get(), L"");
    EXPECT_EQ(CountRoute(RequestsSinceMark(), "/v1.0/service/rf/resource/batchSaveUploadRecord"), 0u);
    EXPECT_GT(static_cast<long long>((*result)[L"uploadSize"]), 0);

    auto listed = std::make_shared<std::vector<SZKDBPathFile>>();
    ASSERT_EQ(net_.QuickFindByPathDir(dataFolder + L"/tiles/", listed).get(), L"");
    ASSERT_EQ(listed->size(), 1u);
    // A quick upload saves no upload record, and the listing then has no MD5 to give.
    EXPECT_EQ((*listed)[0].md5, L"");
    ASSERT_EQ(net_.QuickDownloadFileAry({path}, {dir_.wide("back.b3dm")}).get(), L"");
    EXPECT_EQ(dir_.read("back.b3dm"), dir_.read("tile.b3dm"));
    // Refers into the vector, so entry must not be used after listed->clear() below.
    const SZKDBPathFile& entry = (*listed)[0];
    // The same object is fetched twice, once with base address and path apart and once as one
    // joined address.
    ASSERT_EQ(net_.ProcessFileByUrl(dir_.wide("by-base.b3dm"), entry.downloadUrl, entry.downloadPath).get(), L"");
    ASSERT_EQ(net_.ProcessFileByUrl(dir_.wide("by-url.b3dm"), entry.downloadUrl + entry.downloadPath).get(), L"");
    EXPECT_EQ(dir_.read("by-base.b3dm"), dir_.read("tile.b3dm"));
    EXPECT_EQ(dir_.read("by-url.b3dm"), dir_.read("tile.b3dm"));

    // Only the upload-address request carries the inner mark.
    const auto requests = RequestsSinceMark();
    // Covers the requests since SetUp(). Comparing the two flags for equality catches a missing
    // mark on the address request as well as a stray one elsewhere.
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const bool inner = requests.at(i).at("query").as_string().find("inner=1") != std::string::npos;
        const bool uploadUrl =
            requests.at(i).at("route").as_string() == "/v1.0/service/rf/resource/postForUploadResourceUrlList";
        EXPECT_EQ(inner, uploadUrl) << requests.at(i).serialize();
    }

    ASSERT_EQ(net_.DeletePathAry({path}).get(), L"");
    // The one uploaded object is already gone, so this also shows that deleting an emptied folder
    // succeeds.
    ASSERT_EQ(net_.DeleteByPathDir(dataFolder).get(), L"");
    listed->clear();
    ASSERT_EQ(net_.QuickFindByPathDir(dataFolder, listed).get(), L"");
    EXPECT_TRUE(listed->empty());
}

// A project store with its project row, as the service's extraction reads it.
void writeProjectStore(const std::string& path)
{
    sqlite3* db = nullptr;
    // ASSERT_EQ needs a function returning void, and it leaves this helper only: the calling test
    // goes on.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    std::string sql;
    for (const char* table : {"zkdb_proj", "zkdb_comp", "zkdb_ass"})
        sql += std::string("CREATE TABLE IF NOT EXISTS ") + table +
               "('Guid' VARCHAR(50) PRIMARY KEY,'Info' TEXT NOT NULL,'Ver' INT NOT NULL,'Flag' INT NOT NULL);";
    sql += "CREATE TABLE IF NOT EXISTS zkdb_res('Path' TEXT PRIMARY KEY,'Md5' VARCHAR(50),'Flag' INT NOT NULL);";
    // The tables may exist already, but Guid is the primary key, so a second call for the same
    // file would fail at this insert.
    sql += "INSERT INTO zkdb_proj VALUES('" + Narrow(projectText) + "','{\"id\":\"" + Narrow(projectText) +
           "\",\"type\":\"MODEL\",\"name\":\"Quay\"}',0,1);";
    // A non-fatal check, so that the handle is still closed when the SQL fails.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

TEST_F(StorageTest, AStoreFileGoesUpIsExtractedAndComesBack)
{
    writeProjectStore(dir_.path() / "projdata.db3");
    // A missing local file is reported before anything is sent, as the empty journal shows.
    EXPECT_EQ(net_.UploadDb3File(projectId(), L"BUSINESS_PROPERTIES", dir_.wide("missing.db3")).get(), L"error zip file");
    EXPECT_EQ(RequestsSinceMark().size(), 0u);

    ASSERT_EQ(net_.UploadDb3File(projectId(), L"BUSINESS_PROPERTIES", dir_.wide("projdata.db3")).get(), L"");

    const auto requests = RequestsSinceMark();
    // An upload takes three requests in this order: get an address, PUT the file there, report the
    // success.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests.at(0).at("route").as_string(), "/v1.0/service/rf/db/upload/url");
    EXPECT_EQ(requests.at(1).at("method").as_string(), "PUT");
    EXPECT_EQ(requests.at(2).at("route").as_string(), "/v1.0/service/bp/project/uploadDBSuccess");
    EXPECT_TRUE(FilesEndingWith(dir_.path(), ".gz").empty());

    auto state = std::make_shared<std::wstring>();
    // Extraction runs on after the upload call has returned. The loop asks up to 100 times with 50
    // ms between, about five seconds of waiting, and the check after it catches an extraction that
    // did not finish.
    for (int poll = 0; poll < 100 && *state != L"1"; ++poll) {
        ASSERT_EQ(net_.GetDb3ExtractStatus(projectId(), L"BUSINESS_PROPERTIES", state).get(), L"");
        if (*state != L"1")
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(*state, L"1");
    ASSERT_EQ(net_.DownloadDb3File(projectId(), L"BUSINESS_PROPERTIES", dir_.wide("back/projdata.db3")).get(), L"");
    // An SQLite file begins with this text, so the store came back as a plain database and not in
    // compressed form.
    EXPECT_EQ(dir_.read("back/projdata.db3").rfind("SQLite format 3", 0), 0u);
}

}  // namespace
}  // namespace ZKSmartDB::testing
