/*
 * Runs an asynchronous job over a set of positions with a bounded number in flight, and repeats
 * the failed ones in further passes. One shared plan holds the settings for the whole run, while
 * each pass has its own state, from which its lanes draw slots. Once the lanes have joined, the
 * failures are gathered and either returned or fed to the next pass. An empty text means success
 * throughout, so exceptions are turned into non-empty texts.
 */
#include "core/db/store/transfer/TransferPasses.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>

#include "core/tool/util/CZKTLRestServ.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "core/tool/util/TaskJoin.h"

namespace ZKSmartDB {

namespace {

// Held by shared_ptr in the continuations, so it lives until the last lane and the gathering step
// are done. The indexes of positions and texts match.
struct SPass
{
    std::vector<std::size_t> positions;
    std::vector<std::wstring> texts;
    std::atomic<std::size_t> next{0};
    pplx::scheduler_interface* scheduler = nullptr;
    TransferJob job;
};

// Takes the next untaken slot of the pass, runs it and goes on with the next.
pplx::task<void> runLane(std::shared_ptr<SPass> pass)
{
    // The atomic counter gives each slot to one lane without a lock. Each lane ends on a number
    // past the end: 3 positions and 2 lanes leave the counter at 5.
    const std::size_t slot = pass->next.fetch_add(1);
    if (slot >= pass->positions.size())
        return pplx::task_from_result();
    const std::size_t position = pass->positions[slot];
    // create_task unwraps the job's task, so the continuation waits for the transfer itself and
    // not just its start. An exception thrown by the job also arrives in finished.
    return pplx::create_task([pass, position] { return pass->job(position); }, pplx::task_options(*pass->scheduler))
        .then([pass, slot](const pplx::task<std::wstring>& finished) {
            pass->texts[slot] = TaskText(finished);
            return runLane(pass);
        });
}

struct SPassPlan
{
    std::size_t lanes = 1;
    int passes = 1;
    pplx::scheduler_interface* scheduler = nullptr;
    TransferJob job;
};

pplx::task<std::vector<STransferFailure>> runPass(std::shared_ptr<const SPassPlan> plan,
                                                  std::vector<std::size_t> pending, int passNumber)
{
    if (pending.empty())
        return pplx::task_from_result(std::vector<STransferFailure>());
    auto pass = std::make_shared<SPass>();
    // Sized before pending is moved away, and not resized afterwards, so lanes can write their own
    // slots concurrently.
    pass->texts.resize(pending.size());
    pass->positions = std::move(pending);
    pass->scheduler = plan->scheduler;
    pass->job = plan->job;

    std::vector<pplx::task<void>> lanes;
    const std::size_t laneCount = std::min(plan->lanes, pass->positions.size());
    for (std::size_t i = 0; i < laneCount; ++i)
        lanes.push_back(runLane(pass));
    return ZKSmartTool::JoinTasks(lanes).then([plan, pass, passNumber](const pplx::task<void>&) {
        std::vector<STransferFailure> failures;
        for (std::size_t slot = 0; slot < pass->positions.size(); ++slot) {
            if (!pass->texts[slot].empty())
                failures.push_back({pass->positions[slot], pass->texts[slot]});
        }
        // passNumber counts from 0: with 5 passes, number 4 is the last.
        if (failures.empty() || passNumber + 1 >= plan->passes)
            return pplx::task_from_result(failures);
        // A cancelled request was ended on purpose: it is not tried again and stays a failure.
        std::vector<STransferFailure> cancelled;
        std::vector<std::size_t> again;
        for (const auto& failure : failures) {
            if (failure.text == ZKSmartTool::CZKTLRestServ::kCancelledText)
                cancelled.push_back(failure);
            else
                again.push_back(failure.position);
        }
        // Here every failure is a cancelled one, already in slot order.
        if (again.empty())
            return pplx::task_from_result(failures);
        return runPass(plan, std::move(again), passNumber + 1)
            .then([cancelled](std::vector<STransferFailure> last) {
                last.insert(last.end(), cancelled.begin(), cancelled.end());
                // The cancelled ones were appended behind the later failures: {3} and cancelled
                // {1} become {3, 1}, and sorting restores {1, 3}.
                std::sort(last.begin(), last.end(), [](const STransferFailure& a, const STransferFailure& b) {
                    return a.position < b.position;
                });
                return last;
            });
    });
}

}  // namespace

pplx::task<std::vector<STransferFailure>> RunTransferPasses(std::vector<std::size_t> positions, std::size_t lanes,
                                                            int passes, pplx::scheduler_interface& scheduler,
                                                            TransferJob job)
{
    auto plan = std::make_shared<SPassPlan>();
    // With zero lanes no job would start, and the untouched empty texts would read as success.
    plan->lanes = std::max<std::size_t>(lanes, 1);
    plan->passes = std::max(passes, 1);
    plan->scheduler = &scheduler;
    plan->job = std::move(job);
    return runPass(plan, std::move(positions), 0);
}

std::wstring JoinFailureLines(const std::vector<STransferFailure>& failures,
                              const std::function<std::wstring(std::size_t position)>& nameOf)
{
    std::wstring lines;
    for (const auto& failure : failures) {
        if (!lines.empty())
            lines += L"\r\n";
        lines += nameOf(failure.position) + L": " + failure.text;
    }
    return lines;
}

std::wstring TaskText(const pplx::task<std::wstring>& finished)
{
    try {
        return finished.get();
    } catch (const std::exception& failure) {
        return FailureText(failure);
    } catch (...) {
        return L"error";
    }
}

std::wstring FailureText(const std::exception& failure)
{
    const std::wstring text = CZKTLStrTool::CvtUtf8ToWStr(failure.what());
    // An empty text would pass for success, so an exception without a message still needs a word.
    return text.empty() ? L"error" : text;
}

}  // namespace ZKSmartDB
