/*
 * Runs the whole life of the server process, from the command line to an orderly stop. Options are
 * parsed first, then the stop signals are blocked, and after that the log, the data folder, the
 * seeds, the HTTP listener and the hub are opened in turn; a step that fails ends the process with
 * its own exit code. Once both ports are open, one JSON line on standard output tells the starter
 * where to connect. The main thread then waits in sigwait, which a signal from outside or the
 * ParentWatch thread ends.
 */
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "platform/cloud/CommandLine.h"
#include "platform/cloud/Server.h"
#include "platform/cloud/http/HttpListener.h"

namespace {

// With --parent-watch the server ends when its standard input does (the
// parent died or closed the pipe).
class ParentWatch
{
public:
    explicit ParentWatch(bool enabled)
    {
        if (!enabled || ::pipe(stop_) != 0)
            return;
        // The thread starts after main has blocked the stop signals, so the SIGTERM it sends stays
        // pending for the process until sigwait takes it.
        thread_ = std::thread([this] {
            pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            char buffer[256];
            for (;;) {
                // A failed poll, such as one interrupted by a signal, is simply tried again.
                if (::poll(watched, 2, -1) < 0)
                    continue;
                if (watched[1].revents)
                    return;
                // Input that does arrive is read and dropped; a result of 0 (end of input) or
                // below (error) counts as the parent being gone.
                if (watched[0].revents && ::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
                    ::kill(::getpid(), SIGTERM);
                    return;
                }
            }
        });
    }
    ~ParentWatch()
    {
        if (!thread_.joinable())
            return;
        // One byte in the pipe wakes the poll, which has no timeout. The descriptors are closed
        // only after the join, as the thread still polls them until then.
        const char stop = 0;
        [[maybe_unused]] const auto written = ::write(stop_[1], &stop, 1);
        thread_.join();
        ::close(stop_[0]);
        ::close(stop_[1]);
    }

private:
    int stop_[2] = {-1, -1};
    std::thread thread_;
};

} // namespace

int main(int argc, char** argv)
{
    using namespace LocalCloud;
    CommandLine options;
    std::string error;
    if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "LocalCloudServer: %s\n", error.c_str());
        return exitBadArguments;
    }
    if (options.help) {
        std::fputs(Usage().c_str(), stdout);
        return 0;
    }

    // Every thread started from here on inherits the blocked signals; the
    // main thread takes them with sigwait.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the peer has closed then returns an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);

    std::FILE* logStream = stderr;
    if (!options.logFile.empty() && !(logStream = std::fopen(options.logFile.c_str(), "a"))) {
        std::fprintf(stderr, "LocalCloudServer: cannot open log %s\n", options.logFile.c_str());
        return exitBadArguments;
    }
    RequestLog log(logStream);
    Server server({options.suffixes, options.adminKey, options.console}, log);
    if (!options.updateKey.empty() && !server.LoadUpdateKey(options.updateKey, error)) {
        log.Note("LocalCloudServer: " + error);
        return exitBadArguments;
    }
    if (!server.Open(options.dataFolder, error)) {
        log.Note("LocalCloudServer: data folder unusable: " + error);
        return exitDataUnusable;
    }
    for (const auto& seed : options.seeds)
        if (!server.ApplySeedFile(seed, error)) {
            log.Note("LocalCloudServer: " + error);
            return exitBadArguments;
        }

    // Both handlers hold the server by reference, so it is declared before the listener and
    // outlives it.
    HttpListener listener([&server](const CloudRequest& request) { return server.Handle(request); },
                          [&server](const CloudRequest& head) { return server.Admit(head); });
    if (!listener.Open(options.port, error)) {
        log.Note("LocalCloudServer: " + error);
        return exitCannotBind;
    }
    if (!server.OpenHub(options.hubPort, error)) {
        log.Note("LocalCloudServer: " + error);
        return exitCannotBind;
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(listener.Port());
    const std::string hub = "ws://127.0.0.1:" + std::to_string(server.HubPort()) + "/hub";
    server.SetPublicUrl(options.publicUrl.empty() ? url : options.publicUrl);
    // The printed URL is the loopback one even if a public URL is set. The flush matters when
    // standard output is a pipe, where the line would otherwise sit in the buffer.
    std::printf("{\"url\":\"%s\",\"hub\":\"%s\",\"pid\":%d}\n", url.c_str(), hub.c_str(),
                static_cast<int>(::getpid()));
    std::fflush(stdout);

    {
        ParentWatch watch(options.parentWatch);
        int received = 0;
        sigwait(&stopSignals, &received);
    }
    server.CloseHub();
    listener.Close();
    if (logStream != stderr)
        std::fclose(logStream);
    return 0;
}
