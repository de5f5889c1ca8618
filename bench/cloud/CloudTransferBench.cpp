// Upload and download of a 200 MB object through the local cloud service over
// loopback, against the floor of copying the same file with `cp`.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/cloud/testing/Md5Hex.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "testing/ExternalProgram.h"
#include "testing/TempDir.h"

namespace {

using namespace LocalCloud::testing;

constexpr std::size_t objectBytes = 200u << 20;
constexpr const char* token = "tok-bench-0123456789";

// One server, one object's bytes and their file, shared by the benchmarks.
struct Fixture
{
    TempDir folder{"zk_cloud_bench"};
    ServerProcess server{R"({"enterprises":[{"id":1}],"users":[{"name":"u","password":"p","enterprises":[1]}],
        "tokens":[{"token":"tok-bench-0123456789","user":"u","enterprise":1}]})"};
    std::string content;
    std::string md5;
    std::string source;

    Fixture()
    {
        if (!server.Started())
            throw std::runtime_error("server did not start: " + server.Error());
        std::mt19937_64 generator(5);
        content.resize(objectBytes);
        for (std::size_t at = 0; at < objectBytes; at += 8) {
            const std::uint64_t word = generator();
            std::memcpy(content.data() + at, &word, 8);
        }
        md5 = md5Hex(content);
        source = (folder.path() / "object.bin").string();
        std::ofstream(source, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
    }

    // Uploads the object to the path; the PUT's status.
    int upload(const std::string& path)
    {
        const auto slots = JsonOf(server.Send(
            "POST", "/v1.0/service/rf/resource/postForUploadResourceUrlList?access_token=" + std::string(token),
            R"([{"md5":")" + md5 + R"(","path":")" + path + "\"}]"));
        const auto& slot = slots.at("data").at(0);
        return server
            .Send("PUT", "/oss" + slot.at("uploadPath").as_string(), content,
                  "X-LC-Upload-Token: " + slot.at("headers").at(0).at("value").as_string() + "\r\n")
            .status;
    }
    std::string downloadTarget(const std::string& path)
    {
        const auto listed = JsonOf(server.Send(
            "POST", "/v1.0/service/rf/resource/listByPaths?access_token=" + std::string(token), "[\"" + path + "\"]"));
        return "/oss" + listed.at("data").at(0).at("downloadPath").as_string();
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void UploadOverLoopback(benchmark::State& state)
{
    auto& f = fixture();
    int n = 0;
    for (auto _ : state)
        if (f.upload("/bench/up" + std::to_string(n++)) != 200)
            state.SkipWithError("upload refused");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * objectBytes));
}

void DownloadOverLoopback(benchmark::State& state)
{
    auto& f = fixture();
    if (f.upload("/bench/down") != 200) {
        state.SkipWithError("upload refused");
        return;
    }
    const auto target = f.downloadTarget("/bench/down");
    for (auto _ : state) {
        const auto reply = f.server.Send("GET", target);
        if (reply.status != 200 || reply.body.size() != objectBytes)
            state.SkipWithError("download failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * objectBytes));
}

// The floor: the same bytes copied file to file by cp.
void CopyWithCp(benchmark::State& state)
{
    auto& f = fixture();
    const auto target = (f.folder.path() / "copy.bin").string();
    const auto log = f.folder.path() / "cp.log";
    for (auto _ : state)
        if (runProgram({"cp", f.source, target}, log) != 0)
            state.SkipWithError("cp failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * objectBytes));
}

BENCHMARK(UploadOverLoopback)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(DownloadOverLoopback)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(CopyWithCp)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
