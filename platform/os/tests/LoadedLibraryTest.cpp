// The loaded file that holds an address: a library's function names the
// library's file; memory that no file holds names none.
#include <unistd.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/os/LoadedLibrary.h"

namespace {

TEST(LoadedFileOf, NamesTheFileThatHoldsTheAddress) {
    const auto heap = std::make_unique<int>(0);
    int stack = 0;
    const struct {
        const char* what;
        const void* address;
        std::string file;
    } cases[] = {
        {"a C library function", reinterpret_cast<const void*>(&::getpid), "libc.so.6"},
        {"heap memory", heap.get(), ""},
        {"stack memory", &stack, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(zkos::LoadedFileOf(c.address).filename(), c.file) << c.what;
}

}  // namespace
