/*
 * Runs queued conversions one after another on a single worker thread, each as a child process
 * whose output lines decide how it ends. The worker claims the oldest queued conversion in a store
 * transaction, gives the console a copy of the package and credentials made for that run, and then
 * writes the end state and withdraws the credentials. Other threads reach it through flags guarded
 * by mutex_, while the records are guarded by the store lock. Where both locks are needed, the
 * store lock comes first. Leftovers of an earlier start are cleared before the thread exists.
 */
#include "platform/cloud/conversion/VxmRunner.h"

#include <algorithm>
#include <filesystem>

#include "platform/cloud/Clock.h"
#include "platform/cloud/Crypto.h"
#include "platform/cloud/JsonFields.h"
#include "platform/cloud/RequestLog.h"
#include "platform/cloud/ServiceConfig.h"
#include "platform/cloud/conversion/Conversions.h"
#include "platform/cloud/services/account/Credentials.h"
#include "platform/cloud/store/ObjectStore.h"
#include "platform/cloud/store/Store.h"
#include "platform/cloud/store/StoreError.h"
#include "platform/os/ChildProcess.h"
#include "platform/os/ProcessMark.h"

namespace LocalCloud {

namespace {

constexpr const char* statusPrefix = "[trans]";
// Applications made for one run are named so; none outlives its run.
constexpr const char* runAppPrefix = "lc-vxm-run-";
// How often an idle worker looks for work it was not woken for (a mode change).
constexpr auto idleCheck = std::chrono::seconds(1);
// How long a console that is asked to stop has before it is killed.
constexpr auto stopGrace = std::chrono::seconds(5);
// Longer output lines are cut: no status line comes near it.
constexpr std::size_t maxConsoleLine = 1 << 20;
// The console's gflags take the run's secret from FLAGS_vxm_secret, so it is on no command line.
constexpr const char* secretFromEnvironment = "--fromenv=vxm_secret";
// gflags looks a flag up under "FLAGS_" plus its name, so this and the flag named in
// secretFromEnvironment must change together.
constexpr const char* secretVariable = "FLAGS_vxm_secret=";
// Every process of a run carries it, so that a start after a kill finds them
// even when the kill came before their group was recorded.
constexpr const char* runVariable = "LC_VXM_RUN=";

// One status line of the console: "[trans]" and a JSON object.
struct StatusLine
{
    // 0 reports progress, 1 means converted, and convert treats other values as failure.
    std::int64_t status = 0;
    std::int64_t progress = 0;
    // On success this becomes the detail that finish passes on, which names the model project.
    std::string projectId;
    std::string message;
};

// Gives nothing for a line without the prefix, with broken JSON, without a status or for another
// conversion. For conversion "7", [trans]{"id":"7","status":0,"progress":40} yields status 0 and
// progress 40; the same line with id "8" is ignored.
std::optional<StatusLine> statusLine(const std::string& line, const std::string& conversionId)
{
    if (line.rfind(statusPrefix, 0) != 0)
        return std::nullopt;
    std::error_code error;
    const auto object = web::json::value::parse(line.substr(std::char_traits<char>::length(statusPrefix)), error);
    const auto status = error ? std::nullopt : IntegerMember(object, "status");
    if (!status || TextMember(object, "id").value_or("") != conversionId)
        return std::nullopt;
    StatusLine parsed;
    parsed.status = *status;
    parsed.progress = IntegerMember(object, "progress").value_or(0);
    parsed.projectId = TextMember(object, "projectId").value_or("");
    parsed.message = TextMember(object, "msg").value_or("");
    return parsed;
}

} // namespace

// What a run needs, copied out of the store so that convert can work without holding its lock. An
// empty appId marks a conversion that take has already failed.
struct VxmRunner::Job
{
    std::string id;
    std::string type;
    std::string option;
    std::string objectId;
    std::string appId;
    std::string secret;
    std::string serviceUrl;
};

void VxmRunner::Start()
{
    // Must finish before the thread starts: it kills consoles and deletes run applications by
    // prefix, which would also hit a run of this start.
    recover();
    thread_ = std::thread([this] { run(); });
}

void VxmRunner::recover()
{
    auto lock = context_.store.Lock();
    try {
        Store& store = context_.store;
        // Consoles of a service that was killed may still run, each in its group.
        auto runs = store.Prepare("SELECT conversion_id, group_id, leader_mark FROM console_runs");
        // Both searches are made before their results are combined, so a hit by group does not
        // skip the one by environment mark.
        while (runs.Step()) {
            const bool group = zkos::KillLeftoverGroup(static_cast<pid_t>(runs.Int(1)), runs.Text(2));
            const bool marked = zkos::KillMarkedProcesses(runVariable + runs.Text(0)) > 0;
            if (group || marked)
                log_.Note("stopped the console left running for conversion " + runs.Text(0));
        }
        // The rows go only after the kills, since they are the list of what to look for.
        Transaction transaction(store);
        store.Prepare("DELETE FROM console_runs").Run();
        // ?1 appears twice, so one bound value gives both the prefix and its length.
        store
            .Prepare("UPDATE tokens SET revoked = 'service restarted' WHERE revoked IS NULL AND "
                     "substr(app_id, 1, length(?1)) = ?1")
            .BindAll(std::string(runAppPrefix))
            .Run();
        store.Prepare("DELETE FROM apps WHERE substr(app_id, 1, length(?1)) = ?1").BindAll(std::string(runAppPrefix)).Run();
        transaction.Commit();
        context_.credentials.NoteRevocation();
    } catch (const StoreError& failure) {
        log_.Note("conversion runs of an earlier start not cleared: " + std::string(failure.what()));
    }
}

void VxmRunner::Stop()
{
    {
        // The lock is released before the join, because the worker takes mutex_ on its way out.
        // The caller must not hold the store lock either: finish may still need it.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Not joinable when never started or already joined, so the destructor may call Stop again.
    if (thread_.joinable())
        thread_.join();
}

void VxmRunner::Wake()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_ = true;
    }
    wake_.notify_all();
}

// Only sets a flag; the worker notices it while reading output and ends the console itself. An id
// that is not running is ignored, as removing its record is enough to keep it from being taken.
void VxmRunner::Cancel(const std::string& conversionId)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_ == conversionId)
        cancelled_ = true;
}

void VxmRunner::run()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // pending_ keeps a wake-up that came while the worker was busy. A timeout falls
            // through to take as well, which is how a mode change is noticed.
            wake_.wait_for(lock, idleCheck, [this] { return pending_ || stopping_; });
            if (stopping_)
                return;
            // Cleared before the queue is read, so a Wake during the work below causes another
            // round.
            pending_ = false;
        }
        Job job;
        while (take(job)) {
            convert(job);
            std::lock_guard<std::mutex> lock(mutex_);
            // From here a late Cancel for the ended conversion no longer matches.
            running_.clear();
            if (stopping_)
                return;
        }
    }
}

// True means a conversion was dealt with and the caller should ask again, even if it failed at
// once. False means there is nothing to do for now: another mode, an empty queue or a store error.
bool VxmRunner::take(Job& job)
{
    job = Job{};
    auto lock = context_.store.Lock();
    try {
        if (context_.config.Get().vxmMode != "console")
            return false;
        Store& store = context_.store;
        const std::int64_t now = context_.clock.Now();
        // Requeueing, the run's application and the new state are committed together.
        Transaction transaction(store);
        // Nothing runs now: a "3" is left over from a stopped service or another mode.
        store.Prepare("UPDATE vxm SET status = '6', progress = 0 WHERE status = '3'").Run();
        const auto next = Conversions::NextQueued(store);
        if (!next) {
            transaction.Commit();
            return false;
        }
        if (console_.empty()) {
            job.id = next->id;
            Conversions::SetState(store, next->id, conversionFailed, 0, "no console program configured", now);
            transaction.Commit();
            return true;
        }
        // The order follows Job's members. Conversion "42" without an option gets option "1" and
        // application "lc-vxm-run-42".
        job = Job{next->id,
                  next->type,
                  next->option.empty() ? "1" : next->option,
                  next->objectId,
                  runAppPrefix + next->id,
                  RandomKey(),
                  context_.publicUrl};
        const auto salt = RandomSaltHex();
        // The table gets a salt and a hash of the secret's MD5 hex; the secret itself stays in job
        // for the console.
        store
            .Prepare("INSERT INTO apps(app_id, name, secret_salt, secret_hash, enterprise_id, owner_user_id, can_upload) "
                     "SELECT ?, 'conversion run', ?, ?, enterprise_id, NULL, 1 FROM projects WHERE id = ?")
            .BindAll(job.appId, salt, PasswordHash(Md5Hex(job.secret), salt), next->projectId)
            .Run();
        Conversions::SetState(store, job.id, conversionRunning, 0, "", now);
        transaction.Commit();
    } catch (const StoreError& failure) {
        log_.Note("conversion queue unreadable: " + std::string(failure.what()));
        return false;
    }
    // The store lock is still held here, so a cancel made under it cannot fall between the commit
    // and the reset of cancelled_ and be lost.
    std::lock_guard<std::mutex> guard(mutex_);
    running_ = job.id;
    cancelled_ = false;
    return true;
}

// The run's credentials are withdrawn in any case, but the state is written only if the record
// still exists and is still "3". A cancelled conversion has no record, and a state set by the
// admin route meanwhile is kept. detail is the model project for "2" and the reason for "4".
void VxmRunner::finish(const Job& job, const std::string& status, const std::string& detail)
{
    auto lock = context_.store.Lock();
    try {
        Store& store = context_.store;
        Transaction transaction(store);
        store.Prepare("DELETE FROM apps WHERE app_id = ?").BindAll(job.appId).Run();
        store.Prepare("UPDATE tokens SET revoked = 'run ended' WHERE app_id = ? AND revoked IS NULL")
            .BindAll(job.appId)
            .Run();
        store.Prepare("DELETE FROM console_runs WHERE conversion_id = ?").BindAll(job.id).Run();
        const auto current = Conversions::Find(store, job.id);
        const bool recorded = current && current->status == conversionRunning;
        if (recorded)
            Conversions::SetState(store, job.id, status, 0, detail, context_.clock.Now());
        transaction.Commit();
        context_.credentials.NoteRevocation();
        if (recorded && status == conversionFailed)
            log_.Note("conversion " + job.id + " failed: " + detail);
    } catch (const StoreError& failure) {
        log_.Note("conversion " + job.id + " not recorded: " + failure.what());
    }
}

void VxmRunner::convert(const Job& job)
{
    if (job.appId.empty())
        return; // failed already when taken
    // The console reads a copy because a cancel may remove the stored object while the console is
    // still running.
    const std::string package = context_.objects.TempPath() + ".vxm";
    std::error_code copyError;
    std::filesystem::copy_file(context_.objects.PathOf(job.objectId), package, copyError);
    // Deletes the copy on every return, including a partial one after a failed copy. It refers to
    // package, which is declared earlier and so outlives it.
    struct Removed
    {
        const std::string& path;
        ~Removed()
        {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    } removed{package};
    if (copyError) {
        finish(job, conversionFailed, "package unreadable");
        return;
    }
    // One deadline covers both reading and the final wait; the steady clock keeps it unaffected by
    // changes of the system time.
    const auto timeout = context_.config.Get().vxmTimeoutSeconds;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout);
    zkos::ChildProcess console;
    zkos::ChildProcess::Options options;
    options.argv = {console_, "--vxm_cvt=true", "--vxm_id=" + job.id, "--vxm_appid=" + job.appId,
                    secretFromEnvironment, "--vxm_url=" + job.serviceUrl, "--vxm_file=" + package,
                    "--vxm_cvt_type=" + job.type, "--vxm_cvt_option=" + job.option};
    options.environment = {secretVariable + job.secret, runVariable + job.id};
    options.output = zkos::ChildProcess::Stream::Pipe;
    options.maxLine = maxConsoleLine;
    // Recorded before the start: its group follows once the console runs.
    recordRun(job, 0);
    std::string error;
    // A failed start also goes through finish, which removes the row just recorded and the run's
    // application.
    if (!console.Start(options, error)) {
        finish(job, conversionFailed, error);
        return;
    }
    recordRun(job, console.Pid());
    // Takes mutex_ itself, so it must not be called with that mutex held.
    const auto stop = [&] {
        std::lock_guard<std::mutex> lock(mutex_);
        return cancelled_ || stopping_;
    };
    std::optional<StatusLine> result;
    std::string line;
    for (;;) {
        const auto read = console.ReadLine(line, deadline, stop);
        if (read == zkos::ChildProcess::Read::Stopped) {
            console.Stop(stopGrace);
            // stopping_ is read in its own scope so that mutex_ is free again before finish takes
            // the store lock.
            bool shuttingDown = false;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                shuttingDown = stopping_;
            }
            // A service that stops queues the conversion again; a cancelled one is gone already.
            finish(job, shuttingDown ? conversionQueued : conversionFailed, "cancelled");
            return;
        }
        if (read == zkos::ChildProcess::Read::TimedOut) {
            console.Stop(stopGrace);
            finish(job, conversionFailed, "console timed out after " + std::to_string(timeout) + " s");
            return;
        }
        if (read == zkos::ChildProcess::Read::End)
            break;
        if (console.LineWasCut())
            log_.Note("conversion " + job.id + ": a console line longer than " + std::to_string(maxConsoleLine) +
                      " bytes was cut");
        const auto status = statusLine(line, job.id);
        // The first result counts. Later lines are still read, so that the console does not block
        // on a full pipe.
        if (!status || result)
            continue;
        if (status->status == 0) {
            auto lock = context_.store.Lock();
            // Held below 100 until the result is recorded: a reported 100 is stored as 99, and -5
            // as 0.
            Conversions::SetProgress(context_.store, job.id, std::clamp<std::int64_t>(status->progress, 0, 99));
        } else {
            result = status;
        }
    }
    // The end of output is not yet the end of the process; it gets what remains of the deadline
    // and is then stopped.
    if (!console.Wait(deadline))
        console.Stop(stopGrace);
    const std::string ending = console.ExitStatus().Describe();
    // The status line decides, not the exit status, which only explains a missing result. Status 2
    // with msg "bad file" fails with "bad file".
    if (!result)
        finish(job, conversionFailed, "console ended without a result (" + ending + ")");
    else if (result->status == 1)
        finish(job, conversionDone, result->projectId);
    else
        finish(job, conversionFailed, result->message.empty() ? "conversion failed" : result->message);
}

// Called with 0 before the start and with the process id after it; the second call replaces the
// row. Process ids are reused by the system, so a start mark is kept beside the id. A store error
// is only logged and the run goes on.
void VxmRunner::recordRun(const Job& job, pid_t group)
{
    auto lock = context_.store.Lock();
    try {
        context_.store
            .Prepare("INSERT OR REPLACE INTO console_runs(conversion_id, group_id, leader_mark) VALUES(?, ?, ?)")
            .BindAll(job.id, static_cast<std::int64_t>(group), group > 0 ? zkos::ProcessStartMark(group) : std::string())
            .Run();
    } catch (const StoreError& failure) {
        log_.Note("console run of conversion " + job.id + " not recorded: " + failure.what());
    }
}

} // namespace LocalCloud
