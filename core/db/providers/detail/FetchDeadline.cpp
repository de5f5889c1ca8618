/*
 * Puts a time limit on a fetch by racing it against a timer, both ending one shared event. A fetch
 * that loses is not stopped: it is kept in a list, and WaitForLate waits for those still listed.
 */
#include "core/db/providers/detail/FetchDeadline.h"

#include <algorithm>

#include <boost/asio/steady_timer.hpp>
#include <pplx/threadpool.h>

#include "core/tool/util/InlineContinuation.h"

namespace ZKSmartDB::detail {

namespace {

constexpr const wchar_t* kTimeoutText = L"request time-out";

// Shared by the timer handler and the fetch's continuation, so it lives until both have let go of
// it.
struct SRace
{
    explicit SRace(boost::asio::io_service& service) : timer(service) {}
    boost::asio::steady_timer timer;
    pplx::task_completion_event<std::wstring> end;
};

}  // namespace

// Yields the fetch's text, or the time-out text if the timer is first. Cancellation and standard
// exceptions become texts too. The object must be owned by a shared_ptr, as the timer handler
// keeps it alive.
pplx::task<std::wstring> CFetchDeadline::Within(const pplx::task<std::wstring>& fetch)
{
    // The timer runs on the HTTP library's own threads.
    auto race = std::make_shared<SRace>(crossplat::threadpool::shared_instance().service());
    race->timer.expires_after(std::chrono::milliseconds(m_limitMs.load()));
    race->timer.async_wait([race, fetch, self = shared_from_this()](const boost::system::error_code& error) {
        // A cancelled timer arrives with an error. One that fires just after the fetch ended finds
        // the event already set, so the fetch is not listed as late.
        if (!error && race->end.set(kTimeoutText))
            self->addLate(fetch);
    });
    fetch.then([race](const pplx::task<std::wstring>& done) {
        std::wstring text;
        try {
            text = done.get();
        } catch (const pplx::task_canceled&) {
            text = L"cancelled";
        } catch (const std::exception&) {
            text = L"request failed";
        }
        // The first of the two to set the event decides.
        race->end.set(text);
        race->timer.cancel();
    }, ZKSmartTool::InlineContinuation());
    return pplx::create_task(race->end);
}

void CFetchDeadline::addLate(const pplx::task<std::wstring>& fetch)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Finished fetches are dropped at each addition, which keeps the list from growing with every
    // time-out.
    m_late.erase(std::remove_if(m_late.begin(), m_late.end(),
                                [](const pplx::task<std::wstring>& task) { return task.is_done(); }),
                 m_late.end());
    m_late.push_back(fetch);
}

void CFetchDeadline::WaitForLate()
{
    std::vector<pplx::task<std::wstring>> late;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The list is taken out under the lock and waited for outside it, so a timer handler can
        // still add to it meanwhile. Fetches added after the swap are not waited for by this call.
        late.swap(m_late);
    }
    for (const pplx::task<std::wstring>& fetch : late)
        fetch.wait();
}

}  // namespace ZKSmartDB::detail
