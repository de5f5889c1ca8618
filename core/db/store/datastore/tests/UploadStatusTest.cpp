// The upload status the heartbeat waits on.
#include <gtest/gtest.h>

#include <thread>

#include "core/db/store/datastore/CZKDBUploadStatus.h"

namespace ZKSmartDB::testing {
namespace {

// Long enough that a waiter nobody wakes shows as a hung test.
constexpr std::chrono::milliseconds kNeverWithinATest{std::chrono::hours(1)};

TEST(UploadStatusTest, AWaiterWakesWhenTheStatusLeavesRunningAndTheBoundEndsAWait)
{
    CZKDBUploadStatus status;
    status.Set(L"0");
    EXPECT_EQ(status.WaitWhile(L"0", std::chrono::milliseconds(0)), L"0");

    std::thread upload([&] { status.Set(L"1"); });
    EXPECT_EQ(status.WaitWhile(L"0", kNeverWithinATest), L"1");
    upload.join();
    EXPECT_EQ(status.Get(), L"1");
    // A status that is not the running one answers at once.
    EXPECT_EQ(status.WaitWhile(L"0", kNeverWithinATest), L"1");
}

}  // namespace
}  // namespace ZKSmartDB::testing
