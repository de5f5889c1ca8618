// Upload and download of a 200 MiB object through the local cloud service over
// loopback with curl, file to file, against the floor of copying the same
// file with `cp`, and the download against the same file from nginx (one
// worker, sendfile). Every case runs once untimed first; compare medians of
// interleaved repetitions (--benchmark_repetitions=3
// --benchmark_enable_random_interleaving=true).

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>

#include "bench/cloud/NginxServer.h"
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

    // An upload slot for the object at the path: the PUT's URL and its token header.
    std::pair<std::string, std::string> uploadSlot(const std::string& path)
    {
        const auto slots = JsonOf(server.Send(
            "POST", "/v1.0/service/rf/resource/postForUploadResourceUrlList?access_token=" + std::string(token),
            R"([{"md5":")" + md5 + R"(","path":")" + path + "\"}]"));
        const auto& slot = slots.at("data").at(0);
        return {server.Url() + "/oss" + slot.at("uploadPath").as_string(),
                "X-LC-Upload-Token: " + slot.at("headers").at(0).at("value").as_string()};
    }
    // Uploads the object's file to the path with curl; curl's exit code.
    int upload(const std::string& path)
    {
        const auto [url, header] = uploadSlot(path);
        return runProgram({"curl", "-sSf", "-T", source, "-H", header, url}, folder.path() / "curl.log");
    }
    std::string downloadUrl(const std::string& path)
    {
        const auto listed = JsonOf(server.Send(
            "POST", "/v1.0/service/rf/resource/listByPaths?access_token=" + std::string(token), "[\"" + path + "\"]"));
        return server.Url() + "/oss" + listed.at("data").at(0).at("downloadPath").as_string();
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void UploadWithCurl(benchmark::State& state)
{
    auto& f = fixture();
    int n = 0;
    if (f.upload("/bench/warm") != 0)
        state.SkipWithError("upload refused");
    for (auto _ : state)
        if (f.upload("/bench/up" + std::to_string(n++)) != 0)
            state.SkipWithError("upload refused");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * objectBytes));
}

// Downloads the URL with curl into a file, once untimed, then once per iteration.
void downloadAll(benchmark::State& state, const std::string& url)
{
    auto& f = fixture();
    const auto target = (f.folder.path() / "down.bin").string();
    const auto download = [&] {
        return runProgram({"curl", "-sSf", "-o", target, url}, f.folder.path() / "curl.log") == 0 &&
               std::filesystem::file_size(target) == objectBytes;
    };
    download();
    for (auto _ : state)
        if (!download())
            state.SkipWithError("download failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * objectBytes));
}

void DownloadWithCurl(benchmark::State& state)
{
    auto& f = fixture();
    if (f.upload("/bench/down") != 0) {
        state.SkipWithError("upload refused");
        return;
    }
    const auto url = f.downloadUrl("/bench/down");
    downloadAll(state, url);
}

// The same download of the same bytes from nginx.
void DownloadWithCurlFromNginx(benchmark::State& state)
{
    auto& f = fixture();
    const auto www = f.folder.path() / "www";
    std::filesystem::create_directories(www);
    std::error_code failure;
    std::filesystem::create_hard_link(f.source, www / "object.bin", failure);
    const NginxServer nginx(f.folder.path() / "nginx", www, "sendfile on;");
    if (!nginx.Error().empty() || failure) {
        state.SkipWithError(("nginx did not start: " + nginx.Error() + failure.message()).c_str());
        return;
    }
    downloadAll(state, "http://127.0.0.1:" + std::to_string(nginx.Port()) + "/object.bin");
    std::filesystem::remove(www / "object.bin", failure);
}

// The floor: the same bytes copied file to file by cp.
void CopyWithCp(benchmark::State& state)
{
    auto& f = fixture();
    const auto target = (f.folder.path() / "copy.bin").string();
    const auto log = f.folder.path() / "cp.log";
    const auto copy = [&] { return runProgram({"cp", f.source, target}, log) == 0; };
    copy();
    for (auto _ : state)
        if (!copy())
            state.SkipWithError("cp failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * objectBytes));
}

BENCHMARK(UploadWithCurl)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(DownloadWithCurl)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(DownloadWithCurlFromNginx)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(CopyWithCp)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
