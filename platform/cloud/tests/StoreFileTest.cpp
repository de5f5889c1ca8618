/*
 * Tests project stores, the SQLite files an editor uploads for a project, against a running
 * server. A store is built locally, gzipped, put into a slot and announced with uploadDBSuccess;
 * the server then extracts its rows in the background, and the tests poll a state until that has
 * ended. From there they check the rows, the store offered for download, and what is left after a
 * failure. Some tests also open the server's own database to see or disturb the extraction
 * records, and the last one starts from a seeded folder instead of an upload.
 */
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "platform/cloud/tests/TransferTestSupport.h"

using namespace LocalCloud::testing;

namespace {

// A project store as the editor writes it: rows of Guid, Info, Ver and Flag.
class StoreFile
{
public:
    // sqlite3_open creates a missing file, so the same class can fill a new store, read a
    // downloaded one and look into the server's database.
    explicit StoreFile(const std::string& path) { sqlite3_open(path.c_str(), &db_); }
    ~StoreFile() { sqlite3_close(db_); }
    // A failing statement is reported with its SQL, and the test goes on.
    void exec(const std::string& sql) { EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
    void table(const std::string& name)
    {
        exec("CREATE TABLE IF NOT EXISTS " + name +
             "('Guid' VARCHAR(50) PRIMARY KEY,'Info' TEXT NOT NULL,'Ver' INT NOT NULL,'Flag' INT NOT NULL)");
    }
    // The values are pasted between single quotes, so they must not contain one. Ver is written as
    // 0, which lets a test recognise a version the server has put there.
    void row(const std::string& table, const std::string& guid, const std::string& info, int flag)
    {
        exec("INSERT INTO " + table + " VALUES('" + guid + "','" + info + "',0," + std::to_string(flag) + ")");
    }
    // Ver and Flag of a row; (-1, -1) when absent.
    std::pair<std::int64_t, int> state(const std::string& table, const std::string& guid)
    {
        sqlite3_stmt* statement = nullptr;
        // If the table is missing, prepare leaves the statement null; the step is then skipped and
        // the result stays (-1, -1), the same as for an absent row. sqlite3_finalize accepts null.
        sqlite3_prepare_v2(db_, ("SELECT Ver, Flag FROM " + table + " WHERE Guid = ?").c_str(), -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, guid.c_str(), -1, SQLITE_TRANSIENT);
        std::pair<std::int64_t, int> result{-1, -1};
        if (statement && sqlite3_step(statement) == SQLITE_ROW)
            result = {sqlite3_column_int64(statement, 0), sqlite3_column_int(statement, 1)};
        sqlite3_finalize(statement);
        return result;
    }
    // The first column of the first row, "" without one.
    std::string text(const std::string& sql)
    {
        sqlite3_stmt* statement = nullptr;
        std::string result;
        // A query that fails, finds no row or finds NULL gives "" in each case, so a caller that
        // polls can simply ask again.
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
            result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        return result;
    }
    // -1 means that the table cannot be queried, for instance because it does not exist, as
    // opposed to 0 for an empty one. The early return has nothing to finalize, because a failed
    // prepare leaves the statement null.
    int count(const std::string& name)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, ("SELECT COUNT(*) FROM " + name).c_str(), -1, &statement, nullptr) != SQLITE_OK)
            return -1;
        sqlite3_step(statement);
        const int n = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        return n;
    }

private:
    sqlite3* db_ = nullptr;
};

class StoreFiles : public TransferTest
{
protected:
    // The JSON body shared by uploadDBSuccess and the request for a download URL.
    std::string storeTarget(const std::string& projectId, const std::string& type)
    {
        return R"({"projectId":")" + projectId + R"(","type":")" + type + "\"}";
    }
    // D1 and the PUT of the gzipped bytes; the PUT's status.
    int uploadStore(const std::string& projectId, const std::string& type, const std::string& bytes)
    {
        // The MD5 sent for a store is that of the gzipped bytes, unlike resources, whose MD5 is
        // that of the unpacked content.
        const std::string gz = gzipBytes(bytes);
        const auto reply = call("POST", "/rf/db/upload/url",
                                R"({"projectId":")" + projectId + R"(","type":")" + type + R"(","md5":")" + md5Hex(gz) + "\"}");
        EXPECT_EQ(codeOf(reply), 200) << reply.serialize();
        // 0 is no HTTP status, so the caller's comparison with 200 fails cleanly instead of at()
        // throwing on a refused reply.
        if (codeOf(reply) != 200)
            return 0;
        const auto& data = reply.at("data");
        // The reply names both the upload address and the header to send with it; the first
        // header's value serves as the slot's token.
        return put({ossTarget(data.at("uploadPath").as_string()), data.at("headers").at(0).at("value").as_string()}, gz)
            .status;
    }
    std::size_t objectFiles()
    {
        std::size_t files = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(server_.DataFolder() + "/objects"))
            files += entry.is_regular_file();
        return files;
    }
    // The tests meet these states: "2" when no store has arrived, "0" while extraction is pending,
    // "1" when it is done, "-1" when it failed, and "3" for a project whose rows were written
    // directly. A refusal becomes text such as "code 400", so it can be compared in the same way.
    std::string state(const std::string& projectId, const std::string& type)
    {
        const auto reply = call("GET", "/bp/project/dbFileExtraStatus?projectId=" + projectId + "&type=" + type);
        return reply.has_field("data") ? reply.at("data").as_string() : "code " + std::to_string(codeOf(reply));
    }
    // Polls until the state is no longer "0" (at most 20 s).
    std::string finalState(const std::string& projectId, const std::string& type)
    {
        std::string now = "0";
        // If the state never changes, the loop ends after 400 rounds and returns "0", which fails
        // the caller's comparison instead of hanging the test.
        for (int i = 0; i < 400 && now == "0"; ++i) {
            now = state(projectId, type);
            if (now == "0")
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return now;
    }
    std::string storeBytes(const std::function<void(StoreFile&)>& fill)
    {
        // A new name for each call, "store1.db3" and then "store2.db3", keeps the rows of one
        // store out of the next.
        const std::string name = "store" + std::to_string(++stores_) + ".db3";
        {
            // The inner block closes the database before its file is read back, so the bytes are
            // those of a finished store.
            StoreFile store((folder_.path() / name).string());
            fill(store);
        }
        return folder_.read(name);
    }

    // Holds the files made on the test's side, apart from the server's data folder.
    TempDir folder_{"zk_cloud_store"};
    int stores_ = 0;
};

const std::string business = "BUSINESS_PROPERTIES";
const std::string bim = "BIM_PROPERTIES";

TEST_F(StoreFiles, ExtractionCountsPollsThenServesRowsAndAStoreWithIssuedVersions)
{
    // The state must then read "0" for three polls before the result is told, however quickly the
    // extraction itself finishes.
    ASSERT_EQ(server_.Admin("POST", "/_admin/config", R"({"extractPolls":3})").status, 200);
    const auto bytes = storeBytes([](StoreFile& store) {
        for (const char* table : {"zkdb_proj", "zkdb_comp", "zkdb_ass", "zkdb_res"})
            store.table(table);
        // The rows carry Flag 2, 1, 3 and 0 in turn. The one with 3 is a deletion and must not be
        // served later, while the others are. The version 5 inside the project's JSON is not the
        // one to be expected afterwards.
        store.row("zkdb_proj", "p1", R"({"id":"p1","name":"Site","type":"CIM","version":5})", 2);
        store.row("zkdb_comp", "c1", R"({"id":"c1","projectId":"p1","n":1})", 1);
        store.row("zkdb_comp", "c2", R"({"id":"c2","projectId":"p1"})", 3);
        store.row("zkdb_ass", "a1", R"({"id":"a1","projectId":"p1"})", 0);
        store.row("zkdb_res", "/proj_p1/x", "m", 1);
    });
    EXPECT_EQ(state("p1", business), "2");
    // Announcing a store that was not uploaded is refused with 404.
    EXPECT_EQ(codeOf(call("POST", "/bp/project/uploadDBSuccess", storeTarget("p1", business))), 404);
    ASSERT_EQ(uploadStore("p1", business, bytes), 200);
    ASSERT_EQ(codeOf(call("POST", "/bp/project/uploadDBSuccess", storeTarget("p1", business))), 200);
    for (int poll = 0; poll < 3; ++poll)
        EXPECT_EQ(state("p1", business), "0") << poll;
    // The next poll waits for the queued extraction rather than answer "0".
    ASSERT_EQ(state("p1", business), "1");

    EXPECT_EQ(call("GET", "/bp/component/idList?projectId=p1").at("data").serialize(), R"(["c1"])");
    EXPECT_EQ(call("GET", "/bp/assembly/idList?projectId=p1").at("data").serialize(), R"(["a1"])");
    const auto project = call("GET", "/bp/project/find?id=p1").at("data");
    EXPECT_EQ(project.at("name").as_string(), "Site");
    EXPECT_EQ(project.at("type").as_string(), "CIM");
    const auto component = call("GET", "/bp/component/find?id=c1&projectId=p1").at("data");

    const auto download = call("POST", "/rf/db/download/url", storeTarget("p1", business)).at("data");
    auto reply = server_.Send("GET", ossTarget(download.at("downloadPath").as_string()));
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.headers["content-encoding"], "gzip");
    folder_.write("downloaded.db3", gunzipBytes(reply.body));
    StoreFile downloaded((folder_.path() / "downloaded.db3").string());
    // The row was uploaded with Ver 0 and Flag 1; the store now offered carries the version the
    // server issued and a Flag of 0.
    EXPECT_EQ(downloaded.state("zkdb_comp", "c1"),
              std::make_pair(component.at("version").as_number().to_int64(), 0));
    EXPECT_EQ(downloaded.state("zkdb_proj", "p1"), std::make_pair(project.at("version").as_number().to_int64(), 0));
    EXPECT_EQ(downloaded.state("zkdb_comp", "c2").first, -1);
    // The resource table of the uploaded store is absent from the one served, hence -1 and not 0.
    EXPECT_EQ(downloaded.count("zkdb_res"), -1);

    // Deleting the project takes its store files with it.
    ASSERT_EQ(codeOf(call("POST", "/bp/project/delete?id=p1", "null")), 200);
    EXPECT_EQ(state("p1", business), "2");
    EXPECT_EQ(objectFiles(), 0u);
}

TEST_F(StoreFiles, StatesForFailuresAndRowProjects)
{
    // The gzip layer and its MD5 are valid, so the PUT is accepted; the fault shows when the
    // content is opened as a database.
    ASSERT_EQ(uploadStore("p2", bim, "this is not a database, only text"), 200);
    ASSERT_EQ(codeOf(call("POST", "/bp/project/uploadDBSuccess", storeTarget("p2", bim))), 200);
    // The first poll waits for the queued extraction and tells its end.
    EXPECT_EQ(state("p2", bim), "-1");

    // This time the database opens, but the Info of its row is not JSON.
    const auto badInfo = storeBytes([](StoreFile& store) {
        store.table("zkdb_bimprop");
        store.row("zkdb_bimprop", "b1", "not json", 1);
    });
    ASSERT_EQ(uploadStore("p3", bim, badInfo), 200);
    ASSERT_EQ(codeOf(call("POST", "/bp/project/uploadDBSuccess", storeTarget("p3", bim))), 200);
    EXPECT_EQ(finalState("p3", bim), "-1");
    // A business store whose project row is another project's.
    const auto foreignRow = storeBytes([](StoreFile& store) {
        store.table("zkdb_proj");
        store.row("zkdb_proj", "other", R"({"id":"other"})", 1);
    });
    ASSERT_EQ(uploadStore("p4", business, foreignRow), 200);
    ASSERT_EQ(codeOf(call("POST", "/bp/project/uploadDBSuccess", storeTarget("p4", business))), 200);
    EXPECT_EQ(finalState("p4", business), "-1");
    // Nothing of the refused store may have been written under the project that its row names.
    EXPECT_EQ(call("GET", "/bp/project/idList?projectId=other").at("data").serialize(), "[]");

    const auto good = storeBytes([](StoreFile& store) {
        store.table("zkdb_bimprop");
        store.row("zkdb_bimprop", "b1", R"({"k":1})", 1);
    });
    // With this setting even a well-formed store fails, which separates a forced failure from one
    // caused by the content.
    ASSERT_EQ(server_.Admin("POST", "/_admin/config", R"({"extractFail":true})").status, 200);
    ASSERT_EQ(uploadStore("p5", bim, good), 200);
    ASSERT_EQ(codeOf(call("POST", "/bp/project/uploadDBSuccess", storeTarget("p5", bim))), 200);
    EXPECT_EQ(finalState("p5", bim), "-1");
    // A store whose extraction failed is not offered for download.
    EXPECT_EQ(codeOf(call("POST", "/rf/db/download/url", storeTarget("p5", bim))), 404);

    // No store is uploaded for this project. Its directly written row gives "3" for the business
    // type, while the BIM type stays at "2".
    ASSERT_EQ(codeOf(call("POST", "/bp/component/batchInsert", R"([{"id":"c1","projectId":"rows"}])")), 200);
    EXPECT_EQ(state("rows", business), "3");
    EXPECT_EQ(state("rows", bim), "2");
    EXPECT_EQ(state("rows", "OTHER"), "code 400");
    EXPECT_EQ(codeOf(call("POST", "/rf/db/upload/url", R"({"projectId":"rows","type":"X","md5":"00"})")), 400);
    // The component row written above was enough to make the project belong to the first
    // enterprise.
    EXPECT_EQ(codeOf(call("POST", "/rf/db/upload/url", R"({"projectId":"rows","type":"BIM_PROPERTIES","md5":"00"})",
                          otherToken)),
              403);
}

// A store that inflates beyond what an extraction may write fails with its
// reason and leaves nothing behind.
TEST_F(StoreFiles, AStoreInflatingBeyondTheLimitFailsItsExtraction)
{
    ASSERT_EQ(server_.Admin("POST", "/_admin/config", R"({"extractLimitBytes":1048576})").status, 200);
    // 4 MiB of zeros shrink to a few kilobytes, so the upload itself is small, while unpacking
    // passes the limit of 1 MiB.
    ASSERT_EQ(uploadStore("p6", bim, std::string(4 * 1024 * 1024, '\0')), 200);
    ASSERT_EQ(codeOf(call("POST", "/bp/project/uploadDBSuccess", storeTarget("p6", bim))), 200);
    EXPECT_EQ(finalState("p6", bim), "-1");
    StoreFile cloud(server_.DataFolder() + "/cloud.db3");
    EXPECT_EQ(cloud.text("SELECT error FROM extractions WHERE project_id = 'p6'"),
              "store file inflates to more than 1048576 bytes");
    // The partly unpacked file has to be removed when the extraction fails.
    EXPECT_TRUE(std::filesystem::is_empty(server_.DataFolder() + "/tmp"));
}

// When the store refuses to take the failure too (as on a full disk), the
// service stays up, the state says "-1", and the failure is written once the
// store takes it.
TEST_F(StoreFiles, AFailureTheStoreRefusesIsKeptAndWrittenLater)
{
    StoreFile cloud(server_.DataFolder() + "/cloud.db3");
    // The trigger blocks just updates that set the state to "-1", so uploading and queueing the
    // extraction still work.
    cloud.exec("CREATE TRIGGER full BEFORE UPDATE OF state ON extractions WHEN NEW.state = '-1' "
               "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    ASSERT_EQ(uploadStore("p7", bim, "not a database"), 200);
    ASSERT_EQ(codeOf(call("POST", "/bp/project/uploadDBSuccess", storeTarget("p7", bim))), 200);
    EXPECT_EQ(finalState("p7", bim), "-1");
    // The database still says "0" although the service already reported "-1": the failure is held
    // outside the database for now.
    EXPECT_EQ(cloud.text("SELECT state FROM extractions WHERE project_id = 'p7'"), "0");
    cloud.exec("DROP TRIGGER full");
    std::string recorded;
    // Waits up to about 10 seconds, 100 rounds of 100 ms, for the failure to be written again.
    for (int i = 0; i < 100 && recorded != "-1"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        recorded = cloud.text("SELECT state FROM extractions WHERE project_id = 'p7'");
    }
    EXPECT_EQ(recorded, "-1");
    // The reason must have been kept along with the state.
    EXPECT_NE(cloud.text("SELECT error FROM extractions WHERE project_id = 'p7'"), "");
    EXPECT_EQ(state("p7", bim), "-1");
}

// A store slot another enterprise took before the project was made cannot
// deliver its rows into it.
TEST_F(StoreFiles, AnotherEnterprisesEarlySlotCannotFillAProject)
{
    const std::string gz = gzipBytes(storeBytes([](StoreFile& store) {
        store.table("zkdb_bimprop");
        store.row("zkdb_bimprop", "b1", R"({"injected":1})", 1);
    }));
    // The slot is granted because nobody owns p8 yet; the project is made just afterwards by the
    // first enterprise.
    const auto slot = call("POST", "/rf/db/upload/url",
                           R"({"projectId":"p8","type":")" + bim + R"(","md5":")" + md5Hex(gz) + "\"}", otherToken);
    ASSERT_EQ(codeOf(slot), 200) << slot.serialize();
    ASSERT_EQ(codeOf(call("POST", "/bp/project/batchInsert", R"([{"id":"p8","name":"P8","type":"BIM"}])")), 200);
    const auto& data = slot.at("data");
    const auto refused =
        put({ossTarget(data.at("uploadPath").as_string()), data.at("headers").at(0).at("value").as_string()}, gz);
    // Token and MD5 fit the slot, so the refusal comes from the project's new owner. Announcing
    // the store is refused as well, and the state stays as if nothing had been sent.
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(codeOf(call("POST", "/bp/project/uploadDBSuccess", storeTarget("p8", bim), otherToken)), 403);
    EXPECT_EQ(state("p8", bim), "2");
}

} // namespace

// Seeding a folder does the work of several client calls: the two store files are extracted
// without being announced, and the other files become resources. The steps build on each other,
// since the second seeding and the refused folders are judged by the object count taken after the
// first.
TEST_F(StoreFiles, ASeededProjectFolderIsExtractedItsFilesBecomeResourcesAndSeedingAgainKeepsIt)
{
    // The folder is named "proj_" followed by this id, and the project and component rows use the
    // same id.
    const std::string guid = "0a1b2c3d-0000-4000-8000-000000000001";
    const std::string project = "proj_" + guid;
    folder_.write(project + "/models/city.json", R"({"city":1})");
    folder_.write(project + "/notes.txt", "plain");
    // Kept in a variable because the same store is used again below in a folder whose name does
    // not fit.
    const auto businessBytes = storeBytes([&](StoreFile& store) {
        store.table("zkdb_proj");
        store.table("zkdb_comp");
        store.row("zkdb_proj", guid, R"({"id":")" + guid + R"(","name":"Demo","type":"CIM"})", 1);
        store.row("zkdb_comp", "c1", R"({"id":"c1","projectId":")" + guid + "\"}", 1);
    });
    folder_.write(project + "/projdata.db3", businessBytes);
    folder_.write(project + "/bimpropdata.db3", storeBytes([](StoreFile& store) {
        store.table("zkdb_bimprop");
        store.row("zkdb_bimprop", "b1", R"({"k":1})", 1);
    }));
    // The envelope's code of seeding the folder.
    const auto seed = [&](const std::string& folder) {
        return codeOf(JsonOf(server_.Admin("POST", "/_admin/seed", R"({"projects":[{"folder":")" + folder +
                                                R"(","enterprise":1001,"owner":"demo","dept":"d1","profType":3}]})")));
    };
    ASSERT_EQ(seed((folder_.path() / project).string()), 200);
    ASSERT_EQ(finalState(guid, business), "1");
    ASSERT_EQ(finalState(guid, bim), "1");
    EXPECT_EQ(call("GET", "/bp/component/idList?projectId=" + guid).at("data").serialize(), R"(["c1"])");
    const auto found = call("GET", "/bp/project/find?id=" + guid).at("data");
    EXPECT_EQ(found.at("name").as_string(), "Demo");

    // Every other file is a resource of the project, compressed where clients compress it.
    const auto resources = listed("/" + project);
    // The folder holds four files; the two stores are not listed, which leaves two.
    ASSERT_EQ(resources.size(), 2u) << resources.serialize();
    // Indexed by path, so the checks do not depend on the order of the listing.
    std::map<std::string, web::json::value> byPath;
    for (const auto& entry : resources.as_array())
        byPath[entry.at("path").as_string()] = entry;
    const struct {
        const char* path;
        const char* content;
        bool gzip;
    } files[] = {{"/models/city.json", R"({"city":1})", true}, {"/notes.txt", "plain", false}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.path);
        // operator[] adds a null value for a path that was not listed, which the is_object check
        // then catches.
        const auto& entry = byPath["/" + project + file.path];
        ASSERT_TRUE(entry.is_object());
        EXPECT_EQ(entry.at("md5").as_string(), md5Hex(file.content));
        auto reply = server_.Send("GET", downloadTarget(entry));
        ASSERT_EQ(reply.status, 200);
        EXPECT_EQ(reply.headers.count("content-encoding") > 0, file.gzip);
        // The JSON file comes back packed and the text file as it is; unpacked where needed, both
        // must equal the source whose MD5 is listed.
        EXPECT_EQ(file.gzip ? gunzipBytes(reply.body) : reply.body, file.content);
    }

    // Seeding again keeps the project as it is: no second extraction, no new versions.
    const auto objects = objectFiles();
    ASSERT_EQ(seed((folder_.path() / project).string()), 200);
    EXPECT_EQ(state(guid, business), "1");
    // An unchanged version shows that the project row was not written again.
    EXPECT_EQ(call("GET", "/bp/project/find?id=" + guid).at("data").at("version").serialize(),
              found.at("version").serialize());
    EXPECT_EQ(objectFiles(), objects);

    // A folder that names no project, lacks its store file or does not exist stores nothing.
    folder_.write("proj_0a1b2c3d-0000-4000-8000-000000000002/notes.txt", "no store");
    // A valid store under a name without "proj_". The folder ending in 2 has a fitting name but no
    // store, and the one ending in 3 is never created.
    folder_.write("not-a-project/projdata.db3", businessBytes);
    for (const char* bad : {"not-a-project", "proj_0a1b2c3d-0000-4000-8000-000000000002",
                            "proj_0a1b2c3d-0000-4000-8000-000000000003"})
        EXPECT_EQ(seed((folder_.path() / bad).string()), 400)
            << bad;
    // The same project as before, named without its parent folder.
    EXPECT_EQ(seed(project), 400)
        << "a relative folder where the seed has none";
    EXPECT_EQ(objectFiles(), objects);

    // The seed's GIS folder joins the served files.
    folder_.write("gis/files/city/tileset.json", R"({"asset":{}})");
    // The seeded folder stands for "/gis" in the URL, so its files/city/tileset.json is served as
    // /gis/files/city/tileset.json.
    const std::string gis = R"({"gis":")" + (folder_.path() / "gis").string() + "\"}";
    ASSERT_EQ(codeOf(JsonOf(server_.Admin("POST", "/_admin/seed", gis))), 200);
    EXPECT_EQ(server_.Send("GET", "/gis/files/city/tileset.json").body, R"({"asset":{}})");
}
