/*
 * Drives the server with 20 threads that insert 200 rows each, then checks the versions it handed
 * out. A thread touches only its own client's slot in the result vectors, and the slots are read
 * after the joins, so they need no lock. The closing checks look at versions within a client, then
 * across clients, then at what the server lists.
 */
#include <set>
#include <thread>

#include "platform/cloud/tests/CloudTestSupport.h"

using namespace LocalCloud::testing;

namespace {

class Load : public CloudTest
{
};

// Each client writes its own rows one request at a time; every write must be
// stored with a version of its own, none lost or shared.
TEST_F(Load, ConcurrentClientsLoseNoRowWrite)
{
    constexpr int clients = 20;
    constexpr int writesPerClient = 200;
    std::vector<std::vector<std::int64_t>> versions(clients);
    std::vector<int> failures(clients, 0);
    std::vector<std::thread> threads;
    for (int client = 0; client < clients; ++client)
        threads.emplace_back([&, client] {
            for (int i = 0; i < writesPerClient; ++i) {
                const std::string id = "c" + std::to_string(client) + "-" + std::to_string(i);
                const auto reply = server_.Send(
                    "POST", std::string(service) + "/bp/component/batchInsert?access_token=" + demoToken,
                    R"([{"id":")" + id + R"(","projectId":"load"}])");
                const auto envelope = JsonOf(reply);
                if (reply.status != 200 || codeOf(envelope) != 200) {
                    // Failures are only counted here; the main thread asserts them after the join,
                    // with the client's number.
                    ++failures[client];
                    continue;
                }
                versions[client].push_back(envelope.at("data").at(0).at("version").as_number().to_int64());
            }
        });
    for (auto& thread : threads)
        thread.join();

    std::set<std::int64_t> all;
    for (int client = 0; client < clients; ++client) {
        EXPECT_EQ(failures[client], 0) << client;
        for (std::size_t i = 1; i < versions[client].size(); ++i)
            EXPECT_LT(versions[client][i - 1], versions[client][i]) << client;
        all.insert(versions[client].begin(), versions[client].end());
    }
    ASSERT_EQ(all.size(), static_cast<std::size_t>(clients * writesPerClient));
    // 4000 distinct versions whose ends lie 3999 apart leave no gap, so a version skipped between
    // two writes fails here.
    EXPECT_EQ(*all.rbegin() - *all.begin() + 1, clients * writesPerClient);
    EXPECT_EQ(call("GET", "/bp/component/idList?projectId=load").at("data").size(),
              static_cast<std::size_t>(clients * writesPerClient));
    // An empty list is posted, yet a verdict must come back for every stored row.
    const auto verdicts = call("POST", "/bp/component/compareVersionList?projectId=load", "[]").at("data");
    EXPECT_EQ(verdicts.size(), static_cast<std::size_t>(clients * writesPerClient));
}

} // namespace
