#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/store/Statement.h"
#include "platform/cloud/store/Store.h"
#include "testing/TempDir.h"

using namespace LocalCloud;

namespace {

std::optional<std::string> committedMeta(Store& store, const std::string& key)
{
    auto reader = store.Read();
    auto statement = reader.Prepare("SELECT value FROM meta WHERE key = ?");
    statement.BindAll(key);
    return statement.Step() ? std::optional<std::string>(statement.Text(0)) : std::nullopt;
}

// Read leases see what is committed, never a transaction still open, and
// several can be held at once (a lease waits only when all are out).
TEST(Store, ReadLeasesSeeCommittedRowsSideBySide)
{
    TempDir folder("zk_cloud_store");
    Store store;
    std::string error;
    ASSERT_TRUE(store.Open((folder.path() / "cloud.db3").string(), error)) << error;
    {
        Transaction transaction(store);
        store.SetMeta("k", "v");
        EXPECT_EQ(committedMeta(store, "k"), std::nullopt);
        transaction.Commit();
    }
    EXPECT_EQ(committedMeta(store, "k"), "v");

    std::vector<Store::ReadLease> leases;
    for (int i = 0; i < 4; ++i)
        leases.push_back(store.Read());
    for (auto& lease : leases) {
        auto statement = lease.Prepare("SELECT value FROM meta WHERE key = 'k'");
        ASSERT_TRUE(statement.Step());
        EXPECT_EQ(statement.Text(0), "v");
    }
}

// The URL-signing secret is made once and kept across reopening, so signed
// URLs outlive a restart.
TEST(Store, ServerSecretOutlivesReopening)
{
    TempDir folder("zk_cloud_store");
    const std::string file = (folder.path() / "cloud.db3").string();
    std::string error;
    std::string secret;
    {
        Store store;
        ASSERT_TRUE(store.Open(file, error)) << error;
        secret = store.ServerSecret();
        EXPECT_GE(secret.size(), 32u);
        EXPECT_EQ(store.Meta("server_secret"), secret);
    }
    Store reopened;
    ASSERT_TRUE(reopened.Open(file, error)) << error;
    EXPECT_EQ(reopened.ServerSecret(), secret);
}

} // namespace
