/*
 * Keeps started helper processes for reuse, so that a drawing need not wait for a program to
 * start. takeHelper moves a matching helper out of the list, which makes the caller its sole
 * owner; keepHelper moves it back after a good read. One mutex guards the list, and a helper in
 * use is not in it.
 */
#include "platform/dwgworks/detail/HelperPool.h"

#include <algorithm>
#include <mutex>

namespace DwgWorks::detail {
namespace {

// More idle helpers than this end as they come back.
constexpr std::size_t kMostIdleHelpers = 8;

struct IdleHelpers
{
    std::mutex mutex;
    std::vector<std::unique_ptr<HelperProcess>> helpers;
};

IdleHelpers& idle()
{
    // Made on first use; C++ makes this initialisation thread-safe.
    static IdleHelpers helpers;
    return helpers;
}

}  // namespace

std::unique_ptr<HelperProcess> takeHelper(const std::vector<std::string>& arguments, bool& reused,
                                          std::string& reason)
{
    {
        IdleHelpers& pool = idle();
        std::lock_guard<std::mutex> lock(pool.mutex);
        // Searches from the back, so the helper returned last is taken first. The arguments must
        // match entirely, order included.
        const auto found = std::find_if(pool.helpers.rbegin(), pool.helpers.rend(),
                                        [&](const auto& helper) { return helper->Arguments() == arguments; });
        if (found != pool.helpers.rend()) {
            std::unique_ptr<HelperProcess> helper = std::move(*found);
            // A reverse iterator's base() lies one element further on, hence the next: for b in a,
            // b, c, found.base() is c and this gives b.
            pool.helpers.erase(std::next(found).base());
            reused = true;
            return helper;
        }
    }
    // The lock is released by now, so starting a program does not hold up other threads.
    reused = false;
    auto helper = std::make_unique<HelperProcess>();
    if (!helper->Start(arguments, reason)) return nullptr;
    return helper;
}

void keepHelper(std::unique_ptr<HelperProcess> helper)
{
    IdleHelpers& pool = idle();
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (pool.helpers.size() < kMostIdleHelpers) pool.helpers.push_back(std::move(helper));
}

void endIdleHelpers()
{
    // Declared before the lock and so destroyed after it: the helpers end once the mutex is free.
    std::vector<std::unique_ptr<HelperProcess>> ending;
    IdleHelpers& pool = idle();
    std::lock_guard<std::mutex> lock(pool.mutex);
    ending.swap(pool.helpers);
}

// A snapshot: a helper listed here may be taken or ended as soon as the lock is released.
std::vector<pid_t> idleHelperPids()
{
    IdleHelpers& pool = idle();
    std::lock_guard<std::mutex> lock(pool.mutex);
    std::vector<pid_t> pids;
    for (const auto& helper : pool.helpers) pids.push_back(helper->Pid());
    return pids;
}

}  // namespace DwgWorks::detail
