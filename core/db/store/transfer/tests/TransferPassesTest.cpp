/*
 * Exercises the pass runner with jobs that fail, get cancelled, throw or stay pending, and checks
 * the line format of the failure report. The fixture supplies a scheduler, which outlives each run
 * because the tests wait for the result before they return. Jobs count their calls in atomics,
 * since lanes may run them on different pool threads.
 */
#include "core/db/store/transfer/TransferPasses.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "core/tool/util/CZKTLCustomScheduler.h"
#include "core/tool/util/CZKTLRestServ.h"

namespace ZKSmartDB {
namespace {

std::vector<std::size_t> positionsUpTo(std::size_t count)
{
    std::vector<std::size_t> positions(count);
    for (std::size_t i = 0; i < count; ++i)
        positions[i] = i;
    return positions;
}

class TransferPassesTest : public ::testing::Test
{
protected:
    TransferPassesTest() { scheduler_.Init(4); }

    ZKSmartTool::CZKTLCustomScheduler scheduler_;
};

TEST_F(TransferPassesTest, FailedPositionsRunAgainUntilTheLastPass)
{
    // Position p fails its first failuresOf[p] attempts.
    const std::vector<int> failuresOf = {0, 2, 7, 4, 0};
    std::vector<std::atomic<int>> attempts(failuresOf.size());
    const auto job = [&](std::size_t p) {
        // The number of earlier attempts at this position, so 0 on the first.
        const int attempt = attempts[p]++;
        return pplx::task_from_result(attempt < failuresOf[p] ? std::wstring(L"fail ") + std::to_wstring(p)
                                                             : std::wstring());
    };

    const auto failures = RunTransferPasses(positionsUpTo(failuresOf.size()), 2, 5, scheduler_, job).get();

    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].position, 2u);
    EXPECT_EQ(failures[0].text, L"fail 2");
    // Failures plus one success, capped at 5 passes: position 2 would need 8 attempts and stays
    // failed, while position 3 succeeds in the fifth.
    const std::vector<int> expectedAttempts = {1, 3, 5, 5, 1};
    for (std::size_t p = 0; p < failuresOf.size(); ++p)
        EXPECT_EQ(attempts[p], expectedAttempts[p]) << p;
}

TEST_F(TransferPassesTest, CancelledPositionsAreNotRunAgainAndStayFailures)
{
    // 1 is cancelled in its first pass, 2 fails twice, 3 is cancelled in its second.
    std::vector<std::atomic<int>> attempts(4);
    const auto job = [&](std::size_t p) {
        const int attempt = attempts[p]++;
        std::wstring text;
        if ((p == 1 && attempt == 0) || (p == 3 && attempt == 1))
            text = ZKSmartTool::CZKTLRestServ::kCancelledText;
        else if ((p == 2 && attempt < 2) || (p == 3 && attempt == 0))
            text = L"fail";
        return pplx::task_from_result(text);
    };

    const auto failures = RunTransferPasses(positionsUpTo(4), 2, 5, scheduler_, job).get();

    // The two cancellations come from different passes but are reported together, in position
    // order. Position 2 recovers in its third pass and is absent.
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].position, 1u);
    EXPECT_EQ(failures[1].position, 3u);
    EXPECT_EQ(failures[1].text, L"cancelled");
    const std::vector<int> expectedAttempts = {1, 1, 3, 2};
    for (std::size_t p = 0; p < attempts.size(); ++p)
        EXPECT_EQ(attempts[p], expectedAttempts[p]) << p;
}

TEST_F(TransferPassesTest, NoMoreJobsThanLanesRunAtOnceAndNoThreadWaits)
{
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    std::mutex mutex;
    std::vector<pplx::task_completion_event<std::wstring>> pendingReplies;
    const auto job = [&](std::size_t) {
        const int now = ++running;
        // Raises most to now unless another thread has already stored a higher value; a failed
        // exchange reloads seen and the test is repeated.
        for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        pplx::task_completion_event<std::wstring> reply;
        std::lock_guard<std::mutex> lock(mutex);
        pendingReplies.push_back(reply);
        // The count drops before the lane receives the text, so a finished job is no longer
        // counted when that lane starts its next one.
        return pplx::create_task(reply).then([&](const std::wstring& text) {
            --running;
            return text;
        });
    };

    auto transfer = RunTransferPasses(positionsUpTo(40), 3, 1, scheduler_, job);
    // The replies are answered from here, one at a time, while the pool has
    // only four threads: a lane that blocked a thread would stall the run.
    std::size_t answered = 0;
    while (!transfer.is_done()) {
        std::unique_lock<std::mutex> lock(mutex);
        if (answered < pendingReplies.size()) {
            // Copied under the lock, because a push_back from another job may move the vector's
            // elements. The lock is released before the reply is set, as the lane's next job takes
            // the same mutex.
            auto reply = pendingReplies[answered++];
            lock.unlock();
            // answered has already been incremented, so the first reply is a success and the
            // second a failure. Of 40 replies, 20 fail, and the single pass does not repeat them.
            reply.set(answered % 2 ? L"" : L"odd");
        } else {
            lock.unlock();
            std::this_thread::yield();
        }
    }

    EXPECT_EQ(answered, 40u);
    EXPECT_LE(most, 3);
    EXPECT_EQ(transfer.get().size(), 20u);
}

TEST_F(TransferPassesTest, AThrowingJobCountsAsAFailureWithItsMessage)
{
    // Throws instead of returning a task, so the exception comes from the call to the job itself.
    const auto job = [](std::size_t) -> pplx::task<std::wstring> { throw std::runtime_error("disk gone"); };

    const auto failures = RunTransferPasses({0}, 1, 2, scheduler_, job).get();

    // Both passes fail, yet only the failure of the last one is reported.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].text, L"disk gone");
}

TEST(JoinFailureLines, OneLinePerFailureJoinedByCrLf)
{
    const std::vector<STransferFailure> failures = {{0, L"md5 error"}, {2, L"rest not exsit"}};
    // Names are looked up by position and not by index in the failure list: the second failure has
    // position 2 and so the empty name, which leaves its line starting with the colon.
    const std::vector<std::wstring> names = {L"/a", L"/b", L""};

    EXPECT_EQ(JoinFailureLines(failures, [&](std::size_t p) { return names[p]; }),
              L"/a: md5 error\r\n: rest not exsit");
    EXPECT_EQ(JoinFailureLines({}, [&](std::size_t p) { return names[p]; }), L"");
}

}  // namespace
}  // namespace ZKSmartDB
