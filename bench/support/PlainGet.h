#pragma once

// The floor of fetching files from an HTTP service: plain GETs through one
// cpprestsdk http_client, with a set number of requests in flight and each
// body read whole into memory. Benchmarks of the clients that fetch from the
// local cloud service measure themselves against it in the same run.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace ZKBench {

struct SPlainGetResult
{
    std::size_t fetched = 0;
    std::uint64_t bytes = 0;
    // The first failure: a status other than 200 or a broken request; empty when none.
    std::string error;
};

// GETs every path (below baseUrl, each beginning with "/"), `inFlight`
// requests at a time, under the client timeout given.
SPlainGetResult PlainGetAll(const std::string& baseUrl, const std::vector<std::string>& paths, unsigned inFlight,
                            std::chrono::seconds timeout);

}  // namespace ZKBench
