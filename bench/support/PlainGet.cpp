/*
 * Downloads a list of paths with worker threads that share one client and one atomic counter. A
 * worker claims an index, blocks until the response and its body have arrived, then adds to the
 * shared totals, so the thread count bounds the requests in flight. The totals reach the result
 * after the last join.
 */
#include "bench/support/PlainGet.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include <cpprest/http_client.h>

namespace ZKBench {

SPlainGetResult PlainGetAll(const std::string& baseUrl, const std::vector<std::string>& paths, unsigned inFlight,
                            std::chrono::seconds timeout)
{
    web::http::client::http_client_config config;
    config.set_timeout(timeout);
    web::http::client::http_client client(web::uri(baseUrl), config);

    SPlainGetResult result;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> fetched{0};
    std::atomic<std::uint64_t> bytes{0};
    std::mutex errorMutex;
    // Several workers can fail at once, so the lock guards result.error; the first to take it
    // keeps its text.
    const auto fail = [&](const std::string& text) {
        std::lock_guard<std::mutex> lock(errorMutex);
        if (result.error.empty())
            result.error = text;
    };
    // Each worker keeps one request in flight until the paths run out.
    const auto work = [&] {
        // Each next++ hands out a different index, so no entry is fetched twice; a worker that
        // draws one past the end stops.
        for (std::size_t i = next++; i < paths.size(); i = next++) {
            try {
                const web::http::http_response response = client.request(web::http::methods::GET, paths[i]).get();
                const std::vector<unsigned char> body = response.extract_vector().get();
                if (response.status_code() != web::http::status_codes::OK) {
                    fail(paths[i] + ": status " + std::to_string(response.status_code()));
                    continue;
                }
                bytes += body.size();
                ++fetched;
            } catch (const std::exception& broken) {
                fail(paths[i] + ": " + broken.what());
            }
        }
    };
    std::vector<std::thread> workers;
    // With inFlight 0 one worker still runs.
    for (unsigned w = 0; w < std::max(1u, inFlight); ++w)
        workers.emplace_back(work);
    for (std::thread& worker : workers)
        worker.join();
    result.fetched = fetched;
    result.bytes = bytes;
    return result;
}

}  // namespace ZKBench
