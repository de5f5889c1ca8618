/*
 * Builds a database file with the old resources table by hand, opens it through Store, and checks
 * that the old row survives and that one path can now be held by two enterprises.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/cloud/store/Statement.h"
#include "platform/cloud/store/Store.h"
#include "testing/TempDir.h"

using namespace LocalCloud;

namespace {

// A data folder from before resources had a path per enterprise keeps its
// resources, now keyed by enterprise and path.
TEST(Schema, GivesOldResourcesAPathPerEnterprise)
{
    TempDir folder("zk_cloud_schema");
    const std::string file = (folder.path() / "cloud.db3").string();
    sqlite3* old = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &old), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(old,
                           "CREATE TABLE resources(path TEXT PRIMARY KEY, project_id TEXT, enterprise_id INTEGER, "
                           "object_id TEXT, md5 TEXT, size INTEGER, gzip INTEGER, recorded INTEGER, updated INTEGER);"
                           "INSERT INTO resources VALUES('/a', 'p', 1001, 'o1', 'm', 1, 0, 1, 5);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closes the handle first, so that Store opens the file with no other connection on it.
    sqlite3_close(old);

    Store store;
    std::string error;
    ASSERT_TRUE(store.Open(file, error)) << error;
    // The old table had path alone as its key and would reject this second "/a".
    store.Prepare("INSERT INTO resources VALUES('/a', 'p', 1002, 'o2', 'n', 2, 0, 0, 6)").Run();
    auto rows = store.Prepare("SELECT enterprise_id, object_id FROM resources WHERE path = '/a' ORDER BY 1");
    ASSERT_TRUE(rows.Step());
    // Column numbers count from 0 here, so 1 is object_id, whereas ORDER BY 1 in the SQL means the
    // first column, enterprise_id.
    EXPECT_EQ(rows.Text(1), "o1");
    ASSERT_TRUE(rows.Step());
    EXPECT_EQ(rows.Int(0), 1002);
    EXPECT_FALSE(rows.Step());
}

} // namespace
