// The runtime folder: the user's own folder or none, whatever another user
// put in place of it first.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/os/NamedMutex.h"
#include "platform/os/RuntimePaths.h"
#include "testing/ExternalProgram.h"
#include "testing/OtherUser.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempDir.h"

namespace fs = std::filesystem;

namespace {

// lstat reports a link itself instead of its target. The mask drops the file type and keeps the
// permission bits together with set-id and sticky.
mode_t modeOf(const fs::path& folder) {
    struct stat status {};
    ::lstat(folder.c_str(), &status);
    return status.st_mode & 07777;
}

uid_t ownerOf(const fs::path& folder) {
    struct stat status {};
    ::lstat(folder.c_str(), &status);
    return status.st_uid;
}

// A temporary, a cache and an XDG folder under one test folder that another
// user may write in, as /tmp is.
struct Folders {
    // Members are initialised in the order of declaration, so root must stay first: the paths
    // below are built from it.
    TempDir root{"zkos_runtime"};
    fs::path tmp = root.path() / "tmp";
    fs::path cache = root.path() / "cache";
    fs::path xdg = root.path() / "xdg";
    // The effective user id in the name gives each user a folder of their own under a shared
    // temporary folder.
    fs::path ownTmp = tmp / ("kelvarn-" + std::to_string(::geteuid()));
    fs::path ownCache = cache / "kelvarn" / "run";
    // ownTmp and ownCache are only named, not made, so that a test decides what is in their place.
    // The modes are set with chmod because the umask would cut those given at creation.
    Folders() {
        fs::create_directories(tmp);
        fs::create_directories(cache);
        fs::create_directories(xdg);
        ::chmod(root.path().c_str(), 0755);
        ::chmod(tmp.c_str(), 01777);
        ::chmod(xdg.c_str(), 0700);
    }
};

// One row of the table: arrange prepares the folders before the search, used names the folder
// expected from it, and reasonHolds is a part of the expected reason.
struct RuntimeCase {
    const char* what;
    bool xdgSet;
    std::function<void(const Folders&)> arrange;
    // Which folder is used: "xdg", "tmp", "cache" or "" for none.
    const char* used;
    const char* reasonHolds;
};

// chmod sets the exact mode whatever the umask is, also on a folder that existed before.
void makeFolder(const fs::path& folder, mode_t mode) {
    fs::create_directories(folder);
    ::chmod(folder.c_str(), mode);
}

// The rows walk the order of choice: the XDG folder, then the temporary one, then the cache. A
// refused folder leaves its reason even when a later one is found, as in the second row, which
// ends at "tmp" and still names the access given to others.
const RuntimeCase kCases[] = {
    {"a private XDG folder", true, [](const Folders&) {}, "xdg", ""},
    {"an XDG folder others may read", true, [](const Folders& f) { ::chmod(f.xdg.c_str(), 0755); }, "tmp",
     "gives group or others access"},
    {"no XDG folder", false, [](const Folders&) {}, "tmp", ""},
    {"an own temporary folder of an earlier run", false, [](const Folders& f) { makeFolder(f.ownTmp, 0700); },
     "tmp", ""},
    {"an own temporary folder opened up", false, [](const Folders& f) { makeFolder(f.ownTmp, 0777); }, "cache",
     "gives group or others access"},
    {"a link in place of the temporary folder", false,
     [](const Folders& f) {
         // The link's target is the user's own and private, so the link itself is the one thing
         // that can be refused.
         makeFolder(f.root.path() / "elsewhere", 0700);
         fs::create_directory_symlink(f.root.path() / "elsewhere", f.ownTmp);
     },
     "cache", "is a symbolic link"},
    {"a file in place of the temporary folder", false,
     [](const Folders& f) { f.root.write("tmp/kelvarn-" + std::to_string(::geteuid()), "x"); }, "cache",
     "is no folder"},
    {"no usable folder at all", false,
     [](const Folders& f) {
         // Both fallbacks are blocked: the temporary folder is open to all, and a plain file
         // called kelvarn stands where the parent of the cache's run folder would have to be.
         makeFolder(f.ownTmp, 0777);
         f.root.write("cache/kelvarn", "x");
     },
     "", "cannot be made"},
};

TEST(RuntimeDir, IsAFolderOfTheUsersOwnOrNone) {
    for (const RuntimeCase& c : kCases) {
        SCOPED_TRACE(c.what);
        // Fresh folders for each row, so that nothing arranged for one case reaches the next.
        Folders folders;
        ScopedEnvironment xdg("XDG_RUNTIME_DIR", c.xdgSet ? std::optional(folders.xdg.string()) : std::nullopt);
        ScopedEnvironment tmp("TMPDIR", folders.tmp.string());
        ScopedEnvironment cache("XDG_CACHE_HOME", folders.cache.string());
        // Must run before the search, which meets the folders as this leaves them.
        c.arrange(folders);

        fs::path found;
        std::string reason;
        const bool ok = zkos::findRuntimeDir(found, reason);
        const std::string used = c.used;
        // An empty name in the table means that the search has to fail.
        EXPECT_EQ(ok, !used.empty()) << reason;
        const fs::path expected = used == "xdg" ? folders.xdg
                                  : used == "tmp" ? folders.ownTmp
                                  : used == "cache" ? folders.ownCache
                                                    : fs::path();
        EXPECT_EQ(found, expected);
        // The short form must agree with the search, down to the empty path when there is no
        // folder.
        EXPECT_EQ(zkos::runtimeDir(), expected);
        if (!expected.empty()) {
            // Holds for a folder found ready as well as for one the search had to make.
            EXPECT_EQ(modeOf(expected), 0700u);
            EXPECT_EQ(ownerOf(expected), ::geteuid());
        }
        // An empty reasonHolds is found in any text, so rows without an expected reason pass here
        // whatever the reason says.
        EXPECT_NE(reason.find(c.reasonHolds), std::string::npos) << reason;
    }
}

// Another user who made the folder first, or holds a lock in it, neither
// keeps the user from a lock of the same name nor receives the user's files.
TEST(RuntimeDir, RefusesTheFolderAnotherUserMadeFirst) {
    const std::string problem = otherUserProblem();
    // Without a second user the test fails instead of passing unproved.
    ASSERT_TRUE(problem.empty()) << problem;
    Folders folders;
    ScopedEnvironment xdg("XDG_RUNTIME_DIR", std::nullopt);
    ScopedEnvironment tmp("TMPDIR", folders.tmp.string());
    ScopedEnvironment cache("XDG_CACHE_HOME", folders.cache.string());
    const fs::path log = folders.root.path() / "other.log";
    // The other user can make this folder because Folders gave tmp the mode 01777. Its own mode of
    // 0700 is private, which leaves the owner as the ground for refusing it.
    ASSERT_EQ(runProgram(asOtherUser({"mkdir", "-m", "0700", folders.ownTmp.string()}), log), 0) << fileText(log);
    // Confirms that the command really ran as the other user; otherwise the rest would prove
    // nothing.
    ASSERT_EQ(ownerOf(folders.ownTmp), kOtherUserId);
    // The other user's lock of the same name, held while the user takes it.
    ASSERT_EQ(runProgram(asOtherUser({"touch", (folders.ownTmp / "HalvoEditor.lock").string()}), log), 0)
        << fileText(log);

    fs::path found;
    std::string reason;
    ASSERT_TRUE(zkos::findRuntimeDir(found, reason));
    EXPECT_EQ(found, folders.ownCache);
    // The search succeeded, yet the reason still tells why the temporary folder was passed over.
    EXPECT_NE(reason.find(folders.ownTmp.string() + " belongs to user " + std::to_string(kOtherUserId)),
              std::string::npos)
        << reason;

    // The mutex has to arrive at the same cache folder by itself; a zero wait is enough, since the
    // other user's file of that name lies elsewhere.
    zkos::NamedMutex mutex("HalvoEditor");
    ASSERT_TRUE(mutex.isValid()) << mutex.error();
    EXPECT_TRUE(mutex.tryLockFor(std::chrono::milliseconds(0)));
    EXPECT_TRUE(fs::exists(folders.ownCache / "HalvoEditor.lock"));
    mutex.unlock();
}

TEST(RuntimeDir, LockWithoutAFolderIsInvalidWithTheReason) {
    Folders folders;
    ScopedEnvironment xdg("XDG_RUNTIME_DIR", std::nullopt);
    ScopedEnvironment tmp("TMPDIR", folders.tmp.string());
    ScopedEnvironment cache("XDG_CACHE_HOME", folders.cache.string());
    // 0755 lets others read but not write, and that already rules the folder out. The file written
    // next blocks the cache, so no folder is left.
    makeFolder(folders.ownTmp, 0755);
    folders.root.write("cache/kelvarn", "x");

    zkos::NamedMutex mutex("HalvoEditor");
    EXPECT_FALSE(mutex.isValid());
    // An invalid mutex answers false instead of pretending to hold the lock.
    EXPECT_FALSE(mutex.tryLockFor(std::chrono::milliseconds(0)));
    EXPECT_NE(mutex.error().find("gives group or others access"), std::string::npos) << mutex.error();
    // No lock file may be left in the refused folder.
    EXPECT_FALSE(fs::exists(folders.ownTmp / "HalvoEditor.lock"));
}

}  // namespace
