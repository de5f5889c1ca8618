// GETs of a 1 KB object through the local cloud service by 8 keep-alive
// clients over loopback, against nginx with one worker serving the same bytes
// as a static file. Each iteration is 8 x 250 GETs; compare medians of
// interleaved repetitions (--benchmark_repetitions=5
// --benchmark_enable_random_interleaving=true).

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/cloud/NginxServer.h"
#include "platform/cloud/testing/Md5Hex.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "testing/TempDir.h"

namespace {

using namespace LocalCloud::testing;

constexpr int clientCount = 8;
// One iteration is 8 * 250 = 2,000 GETs, or about 2 MB of bodies.
constexpr int getsPerClient = 250;
constexpr std::size_t objectBytes = 1024;
// Must match the token in the server's configuration below, where it is written out again.
constexpr const char* getToken = "tok-bench-0123456789";

// The service with the object stored, and nginx serving the same bytes.
struct GetFixture
{
    // Declared before the server and nginx, so the folder is destroyed after both have gone.
    TempDir folder{"zk_cloud_get_bench"};
    ServerProcess server{R"({"enterprises":[{"id":1}],"users":[{"name":"u","password":"p","enterprises":[1]}],
        "tokens":[{"token":"tok-bench-0123456789","user":"u","enterprise":1}]})"};
    std::string content = std::string(objectBytes, 'k');
    std::string serviceTarget;
    std::unique_ptr<NginxServer> nginx;

    GetFixture()
    {
        if (!server.Started())
            throw std::runtime_error("server did not start: " + server.Error());
        const std::string query = "?access_token=" + std::string(getToken);
        // The service gives out an upload slot for the path and the MD5 of the bytes. Its reply
        // holds the upload path and, as the first header, the token that the PUT must carry.
        const auto slots = JsonOf(server.Send("POST", "/v1.0/service/rf/resource/postForUploadResourceUrlList" + query,
                                              R"([{"md5":")" + md5Hex(content) + R"(","path":"/bench/small"}])"));
        const auto& slot = slots.at("data").at(0);
        const auto put = server.Send("PUT", "/oss" + slot.at("uploadPath").as_string(), content,
                                     "X-LC-Upload-Token: " + slot.at("headers").at(0).at("value").as_string() + "\r\n");
        if (put.status != 200)
            throw std::runtime_error("upload refused: " + std::to_string(put.status));
        // The download path is taken from the service's listing, which is asked for only after the
        // upload has succeeded.
        const auto listed =
            JsonOf(server.Send("POST", "/v1.0/service/rf/resource/listByPaths" + query, "[\"/bench/small\"]"));
        serviceTarget = "/oss" + listed.at("data").at(0).at("downloadPath").as_string();
        std::filesystem::create_directories(folder.path() / "www");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // nginx starts.
        std::ofstream(folder.path() / "www/small.bin", std::ios::binary) << content;
        nginx = std::make_unique<NginxServer>(folder.path() / "nginx", folder.path() / "www");
    }
};

GetFixture& getFixture()
{
    // If the constructor throws, the static stays unbuilt and the next call tries again.
    static GetFixture instance;
    return instance;
}

// 8 clients, each on one connection, each sending its GETs one after another;
// false when a reply is missing or not the object.
bool getAll(int port, const std::string& target)
{
    // HTTP/1.1 keeps a connection open unless told otherwise, so no Connection header is needed
    // for keep-alive.
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // Shared by all the clients: the first failure makes the others stop before their next GET.
    std::atomic<bool> good{true};
    std::vector<std::thread> clients;
    for (int c = 0; c < clientCount; ++c)
        clients.emplace_back([&] {
            RawConnection connection(port);
            for (int n = 0; n < getsPerClient && good; ++n) {
                if (!connection.Send(request)) {
                    good = false;
                    break;
                }
                // Waits for the one reply before the next request goes out, so requests are not
                // pipelined and each GET pays its full round trip.
                const auto replies = connection.Replies(1);
                if (replies.size() != 1 || replies[0].status != 200 || replies[0].body.size() != objectBytes)
                    good = false;
            }
        });
    // The threads hold references to the locals here, so all must be joined before the function
    // returns.
    for (auto& client : clients)
        client.join();
    return good;
}

void runGets(benchmark::State& state, int port, const std::string& target)
{
    // An untimed first round warms both sides up and catches a wrong port or target before
    // anything is measured.
    if (!getAll(port, target)) {
        state.SkipWithError("GET failed");
        return;
    }
    for (auto _ : state)
        if (!getAll(port, target))
            state.SkipWithError("GET failed");
    // Counts single GETs, so the rate reads as requests per second.
    state.SetItemsProcessed(state.iterations() * clientCount * getsPerClient);
}

void SmallGetService(benchmark::State& state)
{
    auto& f = getFixture();
    runGets(state, f.server.Port(), f.serviceTarget);
}

void SmallGetNginx(benchmark::State& state)
{
    auto& f = getFixture();
    // Checked here and not in the fixture, so the service can still be measured when nginx does
    // not start.
    if (!f.nginx->Error().empty()) {
        state.SkipWithError(("nginx did not start: " + f.nginx->Error()).c_str());
        return;
    }
    runGets(state, f.nginx->Port(), "/small.bin");
}

// The requests are made on client threads while this one waits in join, so its own processor time
// would say little; wall-clock time is used.
BENCHMARK(SmallGetService)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SmallGetNginx)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
