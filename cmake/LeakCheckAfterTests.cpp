// Runs the leak check once every test has run, while the program's worker
// threads wait idle. At exit the check would run while static destructors end
// threads, and a thread that ends while the checker holds the program stopped
// can crash the checker. The end-of-process check then no longer runs.
#include <gtest/gtest.h>
#include <sanitizer/lsan_interface.h>

namespace {

class LeakCheckAfterTests : public ::testing::Environment {
public:
    void TearDown() override { __lsan_do_leak_check(); }
};

const ::testing::Environment* const kLeakCheckAfterTests =
    ::testing::AddGlobalTestEnvironment(new LeakCheckAfterTests);

}  // namespace
