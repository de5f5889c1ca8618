// The DWG reader helper: the golden drawing, batches of drawings through one
// helper, damaged drawings, and a helper that fails, hangs, crashes, is killed
// or is missing.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/dwgworks/detail/HelperPool.h"
#include "platform/dwgworks/tests/DwgTestDrawing.h"
#include "testing/ExternalProgram.h"
#include "testing/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The drawing and its records belong together: the .jsonl file holds the expected lines in order,
// so changing one file means changing the other.
const fs::path golden = fs::path(DWGWORKS_TEST_DATA) / "fixture-r2000.dwg";
const fs::path goldenRecords = fs::path(DWGWORKS_TEST_DATA) / "fixture-r2000.jsonl";
constexpr double pi = 3.14159265358979323846;

// Each byte becomes one wide character, so this suits ASCII paths only.
std::wstring wide(const fs::path& path)
{
    const std::string text = path.string();
    return std::wstring(text.begin(), text.end());
}

// Read options set for one test and put back afterwards.
class HelperTest : public ::testing::Test
{
protected:
    // A missing node or helper script skips the test only when the variable starts with '1'.
    // Without it the assertions below fail, so that an incomplete setup is noticed rather than
    // passed over.
    void SetUp() override
    {
        const char* allowMissing = std::getenv("ZK_DWGWORKS_ALLOW_NO_HELPER");
        if ((!isOnPath("node") || !fs::exists(DWGWORKS_HELPER_SOURCE)) && allowMissing && *allowMissing == '1')
            GTEST_SKIP() << "node or the DWG reader helper is missing";
        ASSERT_TRUE(isOnPath("node")) << "node is not installed (scripts/setup)";
        ASSERT_TRUE(fs::exists(fs::path(DWGWORKS_HELPER_SOURCE).parent_path() / "node_modules"))
            << "the helper's package is not installed (scripts/setup runs npm ci)";
        // Taken before a test body can call useHelper, so that TearDown puts back what was in
        // force.
        saved = DwgWorks::GetReadOptions();
    }
    void TearDown() override { DwgWorks::SetReadOptions(saved); }

    // Starts from fresh options, so whatever is not passed here has its default value and not one
    // left by an earlier call.
    void useHelper(const std::string& script, int timeoutSeconds = 600, const std::string& node = "node")
    {
        DwgWorks::SReadOptions options;
        options.helperPath = script;
        options.timeoutSeconds = timeoutSeconds;
        options.nodePath = node;
        DwgWorks::SetReadOptions(options);
    }

    DwgWorks::SReadOptions saved;
};

// The node version depends on the machine, so it is removed from both sides of a comparison. The
// record is a copy, and the caller's keeps the field.
nlohmann::json withoutNodeVersion(nlohmann::json record)
{
    record.erase("node");
    return record;
}

// One helper reads the drawing twice: the golden records both times.
TEST_F(HelperTest, GoldenDrawingGivesTheGoldenRecordsEveryTime)
{
    // Drives the process directly rather than through BimDataFromDwg, so that the raw records can
    // be compared.
    DwgWorks::detail::HelperProcess helper;
    std::string reason;
    ASSERT_TRUE(helper.Start({"node", DWGWORKS_HELPER_SOURCE, "--serve"}, reason)) << reason;
    std::vector<std::string> expected;
    std::ifstream expectedFile(goldenRecords);
    for (std::string line; std::getline(expectedFile, line);) expected.push_back(line);
    // The second pass would show state left over from the first read, such as extra lines or
    // changed handles.
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        std::vector<std::string> lines;
        DwgWorks::detail::HelperRun run;
        // A point in time and not a duration, so it is worked out afresh for each read.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(600);
        ASSERT_TRUE(helper.Read(golden.string(), deadline, [&](std::string_view line) {
            // Stored as a string because a string_view does not own its characters.
            lines.emplace_back(line);
            return true;
        }, run)) << run.errorTail;
        // Fatal on a mismatch, because the loop below uses the same index for both lists.
        ASSERT_EQ(lines.size(), expected.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(withoutNodeVersion(nlohmann::json::parse(lines[i])), withoutNodeVersion(nlohmann::json::parse(expected[i])))
                << "record " << i;
        // The header names the node that ran the helper.
        EXPECT_EQ(nlohmann::json::parse(lines.front()).value("node", "").rfind("v", 0), 0u);
    }
}

// What comes between two reads of the golden drawing: the second reads it
// whole, through the same helper unless the first one failed or died.
TEST_F(HelperTest, GoldenDrawingReadsAfterWhatCameBefore)
{
    TempDir dir;
    // Keeps the first 2500 bytes of the golden drawing, which is too little for it to be read.
    dir.write("truncated.dwg", fileText(golden).substr(0, 2500));
    const struct
    {
        const char* label;
        bool damaged;
        bool killed;
    } cases[] = {
        {"nothing", false, false},
        {"a damaged drawing", true, false},
        {"the helper killed", false, true},
    };
    useHelper(DWGWORKS_HELPER_SOURCE, 120);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        BuiltElements first(wide(golden));
        ASSERT_TRUE(first.ok) << first.reason;
        // The process ids identify the helper, so that the end of the case can tell whether the
        // same one is still there. Exactly one is expected, also after the cases before.
        const std::vector<pid_t> helpers = DwgWorks::detail::idleHelperPids();
        ASSERT_EQ(helpers.size(), 1u);
        if (test.damaged) {
            BuiltElements damaged(wide(dir.path() / "truncated.dwg"));
            EXPECT_FALSE(damaged.ok);
            EXPECT_NE(damaged.reason.find("not a readable DWG drawing"), std::string::npos) << damaged.reason;
        }
        // SIGKILL cannot be caught, so the helper has no chance to announce its end and the next
        // read meets a dead process.
        if (test.killed) ASSERT_EQ(::kill(helpers.front(), SIGKILL), 0);
        BuiltElements second(wide(golden));
        ASSERT_TRUE(second.ok) << second.reason;
        ASSERT_EQ(second.size(), first.size());
        for (std::size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(attribute(second[i], L"PSEUDO_COM_GeoHandle"), attribute(first[i], L"PSEUDO_COM_GeoHandle"));
            EXPECT_EQ(worldPoints(second[i]).size(), worldPoints(first[i]).size());
        }
        // Both sides are booleans: the same ids are expected when nothing happened, and different
        // ids after the damaged drawing or the kill.
        EXPECT_EQ(DwgWorks::detail::idleHelperPids() == helpers, !test.damaged && !test.killed);
    }
}

// A process that reads a drawing and dies without a word: its helper ends
// with it (its standard input ends), though no one kills it.
TEST_F(HelperTest, HelperEndsWithItsOwner)
{
    useHelper(DWGWORKS_HELPER_SOURCE, 120);
    // The helper is started by the forked child, so its process id has to come back to the test
    // through a pipe.
    int pidPipe[2];
    ASSERT_EQ(::pipe(pidPipe), 0);
    const pid_t owner = ::fork();
    ASSERT_GE(owner, 0);
    if (owner == 0) {
        SElementArray elements;
        const bool read = BimDataFromDwg(wide(golden), elements);
        const std::vector<pid_t> helpers = DwgWorks::detail::idleHelperPids();
        // 0 stands for a failed read or an unexpected number of helpers, and the parent asserts on
        // it. The child then leaves with _exit, which runs no destructors or exit handlers, so no
        // cleanup code in it can stop the helper.
        const pid_t helper = read && helpers.size() == 1 ? helpers.front() : 0;
        ::_exit(::write(pidPipe[1], &helper, sizeof helper) == sizeof helper ? 0 : 1);
    }
    ::close(pidPipe[1]);
    pid_t helper = 0;
    // The parent has closed its own write end, so if the child dies before writing, read returns 0
    // and the test fails instead of blocking.
    ASSERT_EQ(::read(pidPipe[0], &helper, sizeof helper), static_cast<ssize_t>(sizeof helper));
    ::close(pidPipe[0]);
    int status = 0;
    // After this the owner is known to have ended, and only then does the wait for its helper
    // begin.
    ASSERT_EQ(::waitpid(owner, &status, 0), owner);
    ASSERT_GT(helper, 0) << "the owner read the drawing through one helper";
    // The helper is not a child of this process, so waitpid cannot wait for it. A pidfd can be
    // polled for any process; opening it fails with ESRCH when the process is already gone.
    const int exited = static_cast<int>(::syscall(SYS_pidfd_open, helper, 0));
    if (exited < 0) {
        EXPECT_EQ(errno, ESRCH) << "the helper is gone already";
        return;
    }
    pollfd ends{exited, POLLIN, 0};
    // The pidfd becomes readable when the process ends, so poll returns 1 at that moment, or 0
    // after 60000 ms.
    EXPECT_EQ(::poll(&ends, 1, 60000), 1) << "the helper ended within a minute";
    ::close(exited);
}

TEST_F(HelperTest, ThreadsReadDrawingsSideBySide)
{
    useHelper(DWGWORKS_HELPER_SOURCE, 120);
    constexpr int kThreads = 3;
    // Sized before the threads start, and each thread touches only its own slot, so no lock is
    // needed.
    std::vector<std::string> reasons(kThreads);
    std::vector<std::size_t> sizes(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int time = 0; time < 2; ++time) {
                BuiltElements elements(wide(golden));
                // Adds up over both reads, so the text of either failure remains. The checks wait
                // until the threads are joined.
                reasons[t] += elements.reason;
                sizes[t] += elements.size();
            }
        });
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(reasons[t], "") << t;
        // The golden drawing gives 14 elements and each thread reads it twice, so 28 are expected.
        EXPECT_EQ(sizes[t], 2 * 14u) << t;
    }
    // An upper limit only: threads whose reads do not overlap may share a helper.
    EXPECT_LE(DwgWorks::detail::idleHelperPids().size(), std::size_t(kThreads));
}

struct Expected
{
    int type;
    const wchar_t* handle;
    const wchar_t* layer;
    const wchar_t* color;
    std::vector<WorldPoint> points;  // all of them, or the first ones
};

// The rows are matched with the elements by position, so the order counts as well. A handle can
// occur in several rows: 43 stands for two elements and 44 for three.
TEST_F(HelperTest, GoldenDrawingElementsLandOnHandComputedPoints)
{
    useHelper(DWGWORKS_HELPER_SOURCE);
    BuiltElements elements(wide(golden));
    ASSERT_TRUE(elements.ok) << elements.reason;
    // The sine and cosine of 45 degrees. The offset (-3, 4) turned by 45 degrees is (-3h - 4h, -3h
    // + 4h) = (-7h, h), which gives the point (100 - 7h, h) below.
    const double h = std::sqrt(0.5);
    // The rows keep pointers into this string, so it must live as long as the table.
    const std::wstring chinese = L"\u5899\u4F53";
    const std::vector<Expected> expected = {
        {DwgGeoElementType, L"2E", L"WALL", L"255,0,0", {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}}},
        {DwgGeoElementType, L"2F", L"0", L"255,255,255", {{0, 0, 0}, {-10, 0, 0}, {-10, 5, 0}, {0, 5, 0}}},
        {DwgGeoElementType, L"30", chinese.c_str(), L"0,255,0", {{0, 0, 0}, {3, 4, 0}}},
        {DwgTextElementType, L"31", chinese.c_str(), L"255,255,255", {{1, 2, 7.5}}},
        {DwgGeoElementType, L"32", L"0", L"255,255,255", {{0, 0, 0}, {1, 1, 1}, {2, 0, 2}}},
        {DwgGeoElementType, L"37", L"0", L"255,255,255", {{25, 20, 0}, {20, 25, 0}}},
        {DwgGeoElementType, L"38", L"0", L"255,255,255", {{22, 20, 0}, {18, 20, 0}}},
        {DwgGeoElementType, L"43", L"0", L"0,0,255", {{100, 0, 0}, {100 - 7 * h, h, 0}}},
        {DwgTextElementType, L"43", L"0", L"255,255,255", {{100, 0, 0}}},
        {DwgGeoElementType, L"44", L"WALL", L"255,0,0", {{200, 0, 0}, {203, 4, 0}}},
        {DwgGeoElementType, L"44", L"WALL", L"255,0,0", {{205, 0, 0}, {197, 6, 0}}},
        {DwgTextElementType, L"44", L"WALL", L"255,0,0", {{205, 0, 0}}},
        {DwgGeoElementType, L"45", L"0", L"255,255,255", {{50, 50, 0}, {60, 50, 0}, {60, 58, 0}, {50, 58, 0}}},
        {DwgBlockElementType, L"46", L"0", L"255,255,255", {}},
    };
    ASSERT_EQ(elements.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        CDwgElement& element = elements[i];
        EXPECT_EQ(element.GetType(), expected[i].type);
        EXPECT_EQ(attribute(element, L"PSEUDO_COM_GeoHandle"), expected[i].handle);
        EXPECT_EQ(attribute(element, L"PSEUDO_COM_GeoLayer"), expected[i].layer);
        EXPECT_EQ(attribute(element, L"PSEUDO_COM_GeoColor"), expected[i].color);
        const std::vector<WorldPoint> points = worldPoints(element);
        // At least as many points, because a row may list just the first ones; the block element
        // lists none and is checked by its other fields. Fatal, because the loop below indexes by
        // the expected points.
        ASSERT_GE(points.size(), expected[i].points.size());
        for (std::size_t p = 0; p < expected[i].points.size(); ++p) {
            // The tolerance takes up the rounding of the matrix products, which the hand-computed
            // values do not have.
            EXPECT_NEAR(points[p].x, expected[i].points[p].x, 1e-9) << "point " << p;
            EXPECT_NEAR(points[p].y, expected[i].points[p].y, 1e-9) << "point " << p;
            EXPECT_NEAR(points[p].z, expected[i].points[p].z, 1e-9) << "point " << p;
        }
    }
    // The cast is unchecked and relies on row 3 being a text element; reordering the table means
    // changing this index and the 13 below.
    auto& text = static_cast<CDwgTextElement&>(elements[3]);
    // The "%%u" is expected unchanged: buildText passes control codes of this kind through, unlike
    // the MTEXT codes.
    EXPECT_EQ(std::wstring(text.GetText()), L"%%u\u4E2D\u6587 ok");
    EXPECT_EQ(text.GetHeight(), 2.5);
    // Compared exactly, so the decimal text of the angle must give back the very same double. The
    // angle is in radians: pi / 6 is 30 degrees.
    EXPECT_EQ(std::stod(attribute(text, L"PSEUDO_COM_RotationAngle")), pi / 6);
    EXPECT_EQ(attribute(text, L"PSEUDO_COM_MirrorX"), L"1");
    EXPECT_EQ(std::stod(attribute(text, L"PSEUDO_COM_TextWidthFactor")), 0.8);
    EXPECT_EQ(attribute(elements[13], L"PSEUDO_COM_HatchBlock"), L"HATCH");
}

TEST_F(HelperTest, DamagedDrawingsFailWithTheReadersReason)
{
    TempDir dir;
    const std::string bytes = fileText(golden);
    std::string flipped = bytes;
    // XOR with a mask other than 0 changes every byte it touches: here bytes 200, 297, 394 and so
    // on. The size and the first 200 bytes stay as they were.
    for (std::size_t i = 200; i < flipped.size(); i += 97) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
    // Cut short, altered throughout, empty, and no drawing at all: the four must end with the same
    // reason.
    const struct
    {
        const char* name;
        std::string content;
    } cases[] = {
        {"truncated.dwg", bytes.substr(0, 2500)},
        {"flipped.dwg", flipped},
        {"empty.dwg", ""},
        {"text.dwg", "this is no drawing\n"},
    };
    useHelper(DWGWORKS_HELPER_SOURCE, 120);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        dir.write(test.name, test.content);
        BuiltElements elements(wide(dir.path() / test.name));
        EXPECT_FALSE(elements.ok);
        // A failed read must not hand out the elements it had built so far.
        EXPECT_EQ(elements.size(), 0u);
        EXPECT_NE(elements.reason.find("not a readable DWG drawing"), std::string::npos) << elements.reason;
    }
}

// One byte changed: the reader still reads the drawing but reports errors.
TEST_F(HelperTest, DrawingsReadWithErrorsWarnOrFailByWhatTheyGive)
{
    TempDir dir;
    const std::string bytes = fileText(golden);
    // Offsets and masks fit the bytes of this one golden file; if it is replaced, they have to be
    // found again.
    const struct
    {
        const char* name;
        std::size_t offset;
        char mask;
        bool ok;
        const char* reason;
    } cases[] = {
        {"entities-kept.dwg", 3122, char(176), true, "reported errors (wrong CRC): the drawing may be incomplete"},
        {"nothing-left.dwg", 4411, char(139), false,
         "reported errors (wrong CRC, unhandled class, value out of bounds) and the drawing gives no element"},
    };
    useHelper(DWGWORKS_HELPER_SOURCE, 120);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        std::string damaged = bytes;
        // Guards the index below in case the golden file becomes shorter.
        ASSERT_LT(test.offset, damaged.size());
        damaged[test.offset] = static_cast<char>(damaged[test.offset] ^ test.mask);
        dir.write(test.name, damaged);
        BuiltElements elements(wide(dir.path() / test.name));
        EXPECT_EQ(elements.ok, test.ok);
        EXPECT_EQ(elements.size() > 0, test.ok);
        // The reason is checked in the successful case too, where it carries the warning beside
        // the elements.
        EXPECT_NE(elements.reason.find(test.reason), std::string::npos) << elements.reason;
    }
}

// A stand-in helper of a few lines of JavaScript.
std::string fakeHelper(const TempDir& dir, const std::string& name, const std::string& script)
{
    dir.write(name, script);
    return dir.file(name);
}

// waitpid fails with ECHILD only when the process has no children whatever. A result of 0 means
// that one is still running, and a process id that one had ended but was not yet reaped. An idle
// helper counts as a child too.
bool noChildLeft()
{
    int status = 0;
    return ::waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

TEST_F(HelperTest, HelperThatHangsIsKilledAndReapedAtTheTimeOut)
{
    TempDir dir;
    const std::string pidFile = dir.file("pid");
    // The script leaves its process id in a file, sends a header and then stays alive on a timer.
    // The read therefore begins properly but gets no end record, and only the 2 s limit can finish
    // it.
    useHelper(fakeHelper(dir, "hang.mjs",
                         "import { writeFileSync } from 'node:fs';\n"
                         "writeFileSync('" + pidFile + "', String(process.pid));\n"
                         "process.stdout.write('{\"rec\":\"header\",\"version\":\"AC1015\"}\\n');\n"
                         "setInterval(() => {}, 1000);\n"),
              2);
    BuiltElements elements(wide(golden));
    EXPECT_FALSE(elements.ok);
    // The number in the message is the limit passed to useHelper above, so the two change
    // together.
    EXPECT_EQ(elements.reason, "the DWG reader did not finish within 2 s");
    EXPECT_TRUE(noChildLeft());
    // On a loaded machine node may not reach its first line within the 2 s;
    // killed before it, the helper leaves no pid, and noChildLeft holds.
    const std::string pid = fs::exists(pidFile) ? dir.read("pid") : std::string();
    // A killed process that nobody has waited for keeps its /proc entry, so the missing entry
    // shows that the helper was reaped as well.
    if (!pid.empty())
        EXPECT_FALSE(fs::exists("/proc/" + pid)) << "the helper is gone";
}

TEST_F(HelperTest, HelperThatCrashesOrFailsGivesItsReason)
{
    TempDir dir;
    // Four ways to fail: death by a signal, an exit code with a message on standard error, a
    // normal exit before the end record, and a line that is not JSON. The last two reasons are
    // texts of RecordReader's Finish and AddLine.
    const struct
    {
        const char* name;
        std::string script;
        const char* reason;
    } cases[] = {
        {"crash.mjs", "process.stdout.write('{\"rec\":\"header\"}\\n'); process.kill(process.pid, 'SIGSEGV');\n",
         "killed by signal 11"},
        {"exit.mjs", "process.stderr.write('out of luck\\n'); process.exit(5);\n", "exit code 5: out of luck"},
        {"short.mjs", "process.stdout.write('{\"rec\":\"header\",\"version\":\"AC1015\"}\\n');\n", "without an end record"},
        {"garbage.mjs", "process.stdout.write('{\"rec\":\"header\"}\\nnot json\\n');\n", "malformed record"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        useHelper(fakeHelper(dir, test.name, test.script), 120);
        BuiltElements elements(wide(golden));
        EXPECT_FALSE(elements.ok);
        EXPECT_NE(elements.reason.find(test.reason), std::string::npos) << elements.reason;
        // A failed helper must be reaped as well, or each failure would leave a zombie behind.
        EXPECT_TRUE(noChildLeft());
    }
}

TEST_F(HelperTest, MissingPiecesAreNamed)
{
    TempDir dir;
    // The script without its package beside it.
    fs::copy_file(DWGWORKS_HELPER_SOURCE, dir.path() / "dwg-read.mjs");
    // node 18 as the helper sees it.
    dir.write("old-node", "#!/bin/sh\nexec node --import "
                          "'data:text/javascript,Object.defineProperty(process.versions,\"node\",{value:\"18.20.0\"})' \"$@\"\n");
    // The wrapper is started as a program, so it needs the execute permission. It runs the real
    // node but first loads a module that overrides the version, so the helper sees 18.20.0.
    fs::permissions(dir.path() / "old-node", fs::perms::owner_all);
    // Each row breaks one piece and leaves the others valid, so that the reason can be traced to
    // that piece.
    const struct
    {
        const char* label;
        std::string helper;
        std::string node;
        fs::path drawing;
        const char* reason;
    } cases[] = {
        {"drawing", DWGWORKS_HELPER_SOURCE, "node", dir.path() / "absent.dwg", "file not found"},
        {"helper", dir.file("absent.mjs"), "node", golden, "the DWG reader is not installed"},
        {"node", DWGWORKS_HELPER_SOURCE, "/nonexistent/node", golden, "cannot start /nonexistent/node"},
        {"package", dir.file("dwg-read.mjs"), "node", golden, "the DWG reader package cannot be loaded"},
        {"old node", DWGWORKS_HELPER_SOURCE, dir.file("old-node"), golden, "node 18.20.0 is too old"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        // The node path changes from row to row as well, so all three options are set anew for
        // each case.
        useHelper(test.helper, 120, test.node);
        BuiltElements elements(wide(test.drawing));
        EXPECT_FALSE(elements.ok);
        EXPECT_NE(elements.reason.find(test.reason), std::string::npos) << elements.reason;
    }
}

}  // namespace
