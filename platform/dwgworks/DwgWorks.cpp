/*
 * Turns a DWG file, or a stream of already extracted records, into an array of drawing elements.
 * For a file, a helper process from a pool sends lines to a RecordReader; for a stream, the lines
 * go straight to it. Both paths end in the same step, which completes the reader, builds the
 * elements and hands them to the caller. The read options are shared between threads under a
 * mutex, while the error text belongs to each thread.
 */
#include "platform/dwgworks/DwgWorks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <istream>
#include <mutex>

#include "platform/dwgworks/detail/ElementBuilder.h"
#include "platform/dwgworks/detail/HelperPool.h"
#include "platform/dwgworks/detail/RecordReader.h"
#include "platform/os/WideText.h"

namespace DwgWorks {
namespace {

thread_local std::string lastError;

std::mutex optionsMutex;
SReadOptions options;

// Returns false so that a caller can record the reason and leave in one statement.
bool fail(std::string reason)
{
    lastError = std::move(reason);
    return false;
}

bool isFile(const std::string& path)
{
    struct stat info;
    // stat follows symbolic links, so a link to a regular file passes and a folder does not.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string executableFolder()
{
    char buffer[4096];
    // readlink writes no terminating zero, so the string is built from the returned length. The
    // cut keeps the last slash: /opt/app/bin/tool gives /opt/app/bin/.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return {};
    const std::string path(buffer, static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/') + 1);
}

// V8's baseline compiler alone: it compiles the reader's WebAssembly in a
// fraction of the optimising tier's time, which one drawing never earns back.
constexpr const char* kBaselineWasmOnly = "--liftoff-only";

// The helper script: the option, $ZK_DWGWORKS_HELPER, beside the executable,
// then the source tree's.
std::string helperScript(const SReadOptions& read)
{
    if (!read.helperPath.empty()) return read.helperPath;
    // A variable that is set but empty counts as unset, and the search goes on.
    if (const char* fromEnvironment = std::getenv("ZK_DWGWORKS_HELPER"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    const std::string installed = executableFolder() + "dwgworks/dwg-read.mjs";
    return isFile(installed) ? installed : std::string(DWGWORKS_HELPER_SOURCE);
}

// The elements of a complete record stream; warnings become the last error text.
bool finishElements(detail::RecordReader& reader, SElementArray& out)
{
    std::string reason;
    if (!reader.Finish(reason)) return fail(std::move(reason));
    std::vector<std::string> warnings;
    detail::Elements elements;
    const detail::Drawing& drawing = reader.Result();
    if (!detail::buildElements(drawing, detail::ExpansionLimits::For(drawing), elements, warnings, reason))
        return fail(std::move(reason));
    // Cleared once the build has succeeded, so the text of an older failure does not mix with the
    // warnings. Two warnings "a" and "b" become "a; b".
    lastError.clear();
    for (const std::string& warning : warnings) lastError += (lastError.empty() ? "" : "; ") + warning;
    // A drawing without elements is a success here and leaves the array null with count 0.
    if (elements.empty()) return true;
    out.data = new CDwgElement*[elements.size()];
    out.count = static_cast<std::int32_t>(elements.size());
    // Ownership passes from the unique pointers to the raw array, which the caller frees with
    // CDWGDeleter::Delete.
    for (std::size_t i = 0; i < elements.size(); ++i) out.data[i] = elements[i].release();
    return true;
}

std::string helperFailure(const detail::HelperRun& run, const std::string& script, int timeoutSeconds)
{
    if (run.timedOut) return "the DWG reader did not finish within " + std::to_string(timeoutSeconds) + " s";
    std::string reason = run.signal ? "the DWG reader was killed by signal " + std::to_string(run.signal)
                                    : "the DWG reader (" + script + ") ended with exit code " + std::to_string(run.exitCode);
    if (!run.errorTail.empty()) reason += ": " + run.errorTail;
    return reason;
}

}  // namespace

void SetReadOptions(const SReadOptions& read)
{
    {
        std::lock_guard<std::mutex> lock(optionsMutex);
        options = read;
    }
    // Called after the lock is released, so threads asking for the options do not wait while
    // helpers are ended.
    detail::endIdleHelpers();
}

SReadOptions GetReadOptions()
{
    std::lock_guard<std::mutex> lock(optionsMutex);
    return options;
}

const std::string& GetLastErrorText()
{
    return lastError;
}

bool BimDataFromRecords(std::istream& records, SElementArray& out)
{
    // Resets the array without freeing it, so elements from an earlier read must be deleted before
    // the variable is used again.
    out = {};
    detail::RecordReader reader;
    std::string reason;
    for (std::string line; std::getline(records, line);)
        if (!reader.AddLine(line, reason)) return fail(std::move(reason));
    return finishElements(reader, out);
}

}  // namespace DwgWorks

bool BimDataFromDwg(const std::wstring& path, SElementArray& out)
{
    using namespace DwgWorks;
    out = {};
    std::string file = zkos::wideToUtf8(path);
    std::replace(file.begin(), file.end(), '\\', '/');
    // The drawing and the script are checked before a helper is taken, so a wrong path gives a
    // plain reason and starts no process.
    if (!isFile(file)) return fail("file not found: " + file);
    if (::access(file.c_str(), R_OK) != 0) return fail("cannot read " + file);
    const SReadOptions read = GetReadOptions();
    const std::string script = helperScript(read);
    if (!isFile(script)) return fail("the DWG reader is not installed: " + script + " is missing");

    const std::vector<std::string> command{read.nodePath, kBaselineWasmOnly, script, "--serve"};
    // Fixed once before the loop, so a second round shares the same time budget instead of getting
    // a new one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(read.timeoutSeconds);
    detail::RecordReader reader;
    std::string lineReason, reason;
    // A rejected line leaves its reason in lineReason, apart from reason, so the checks after the
    // loop can tell a bad record from a helper that failed.
    const auto onLine = [&](std::string_view line) { return reader.AddLine(line, lineReason); };
    detail::HelperRun run;
    for (bool reused = true; reused;) {
        std::unique_ptr<detail::HelperProcess> helper = detail::takeHelper(command, reused, reason);
        if (!helper) return fail(std::move(reason));
        if (helper->Read(file, deadline, onLine, run)) {
            // Just a helper that read its drawing to the end goes back to the pool; after a failed
            // read it is destroyed at the end of the round.
            detail::keepHelper(std::move(helper));
            break;
        }
        // A kept helper that ended before its first line (killed while idle): the next one reads the drawing.
        reused = reused && run.silent && !run.replied && !run.timedOut;
    }
    // The order picks the most telling reason: a timeout first, then the rejected line, and the
    // exit code last, since it says little about the cause.
    if (run.timedOut) return fail(helperFailure(run, script, read.timeoutSeconds));
    if (!lineReason.empty()) return fail(std::move(lineReason));
    if (run.exitCode != 0) return fail(helperFailure(run, script, read.timeoutSeconds));
    return finishElements(reader, out);
}
