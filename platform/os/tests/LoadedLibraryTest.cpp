// The loaded file that holds an address: a library's function names the
// library's file; memory that no file holds names none. A library beside it
// is opened at the first look-up, and a missing file or entry gives its reason.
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

TEST(LibraryBeside, ResolvesAnEntryOfTheLibraryInTheAnchorsFolder) {
    const void* anchor = reinterpret_cast<const void*>(&::getpid);
    zkos::LibraryBeside maths(anchor, "libm.so.6");
    std::string failure;
    const auto cosine = maths.ResolveFunction<double (*)(double)>("cos", failure);
    ASSERT_NE(cosine, nullptr) << failure;
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);

    EXPECT_EQ(maths.Resolve("no_such_entry", failure), nullptr);
    EXPECT_EQ(failure, "libm.so.6 has no no_such_entry");
    EXPECT_NE(maths.Resolve("sin", failure), nullptr) << "the library stays open after a missing entry";

    zkos::LibraryBeside missing(anchor, "libzk-no-such-library.so");
    for (int call = 0; call < 2; ++call) {
        failure.clear();
        EXPECT_EQ(missing.Resolve("cos", failure), nullptr);
        EXPECT_NE(failure.find("libzk-no-such-library.so"), std::string::npos) << failure;
    }
}

}  // namespace
