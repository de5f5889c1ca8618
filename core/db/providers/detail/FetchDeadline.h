#pragma once

// The time-out of a provider's fetches: the HTTP clients of the cloud access
// wait up to half an hour, which would leave a tile of a hanging server
// pending for good.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <pplx/pplxtasks.h>

namespace ZKSmartDB::detail {

// Made with std::make_shared: the fetches it times hold on to it.
class CFetchDeadline : public std::enable_shared_from_this<CFetchDeadline>
{
public:
    // What a fetch waits at most unless told otherwise.
    static constexpr std::chrono::milliseconds kDefaultLimit{15000};

    void SetLimit(std::chrono::milliseconds limit) { m_limitMs = limit.count(); }
    // The text of the fetch, or "request time-out" once the limit passes
    // first; such a fetch still runs on the cloud access's threads and is
    // kept until WaitForLate.
    pplx::task<std::wstring> Within(const pplx::task<std::wstring>& fetch);
    // Before the provider goes: the fetches that outlived their limit have ended.
    void WaitForLate();

private:
    void addLate(const pplx::task<std::wstring>& fetch);

    std::atomic<std::int64_t> m_limitMs{kDefaultLimit.count()};
    std::mutex m_mutex;
    std::vector<pplx::task<std::wstring>> m_late;
};

}  // namespace ZKSmartDB::detail
