#include "platform/cloud/testing/ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <random>
#include <thread>

extern char** environ;

namespace LocalCloud::testing {

namespace {

std::string randomHex(std::size_t length)
{
    std::random_device device;
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text.push_back(digits[device() % 16]);
    return text;
}

// A loaded machine may take long to start the server; one that exits ends the wait at once.
constexpr int kReadySeconds = 120;
constexpr int kExitCheckMs = 100;

// Reads one line of the child's output within the time limit; an empty
// result, else why there is none. A child that exited is reaped and its pid
// set to -1.
std::string readLine(int fd, pid_t& child, std::string& line, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    char c = 0;
    // After the end of its output the child is only waited for.
    bool closed = false;
    while (true) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            child = -1;
            return "the server exited (status " + std::to_string(status) + ")";
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return closed ? "the server closed its output" : "no line within " + std::to_string(seconds) + " s";
        pollfd watched{fd, POLLIN, 0};
        const int polled = ::poll(&watched, closed ? 0 : 1,
                                  static_cast<int>(std::min<long long>(left.count(), kExitCheckMs)));
        if (polled < 0 && errno != EINTR)
            return "poll failed";
        if (polled <= 0)
            continue;
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != 1) {
            closed = true;
            continue;
        }
        if (c == '\n')
            return std::string();
        line.push_back(c);
    }
}

} // namespace

ServerProcess::ServerProcess(const std::string& seedJson, const std::vector<std::string>& extraArguments)
{
    const std::string folder = folder_.path().string();
    adminKey_ = randomHex(32);
    std::vector<std::string> arguments = {LOCAL_CLOUD_SERVER_PROGRAM, "--data", DataFolder(), "--port", "0",
                                          "--admin-key", adminKey_, "--parent-watch", "--log",
                                          folder + "/server.log"};
    if (!seedJson.empty()) {
        folder_.write("seed.json", seedJson);
        arguments.insert(arguments.end(), {"--seed", folder + "/seed.json"});
    }
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());

    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
        error_ = "cannot make pipes";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    stdinPipe_ = input[1];
    if (spawned != 0) {
        pid_ = -1;
        ::close(output[0]);
        error_ = "cannot start " + arguments[0];
        return;
    }
    std::string line;
    const std::string failure = readLine(output[0], pid_, line, kReadySeconds);
    ::close(output[0]);
    std::error_code parseError;
    const auto readyLine = web::json::value::parse(line, parseError);
    if (!failure.empty() || parseError || !readyLine.has_field("url")) {
        error_ = "no ready line (" + (failure.empty() ? std::string("not JSON with a url") : failure) + "): " + line +
                 " " + LogText();
        return;
    }
    const auto url = readyLine.at("url").as_string();
    port_ = std::stoi(url.substr(url.rfind(':') + 1));
    if (readyLine.has_field("hub"))
        hubUrl_ = readyLine.at("hub").as_string();
}

ServerProcess::~ServerProcess()
{
    Stop();
    if (stdinPipe_ >= 0)
        ::close(stdinPipe_);
}

int ServerProcess::Stop()
{
    if (pid_ <= 0)
        return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    for (int waited = 0; waited < 1000; ++waited) {
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return -1;
}

HttpResult ServerProcess::Send(const std::string& method, const std::string& target, const std::string& body,
                               const std::string& headers) const
{
    return HttpExchange(port_, method, target, body, headers);
}

HttpResult ServerProcess::Admin(const std::string& method, const std::string& path, const std::string& body) const
{
    return Send(method, path, body, "X-LC-Admin-Key: " + adminKey_ + "\r\n");
}

web::json::value ServerProcess::Journal(std::int64_t since) const
{
    const auto reply = Admin("GET", "/_admin/journal?since=" + std::to_string(since));
    std::error_code parseError;
    const auto parsed = web::json::value::parse(reply.body, parseError);
    if (parseError || !parsed.has_field("data"))
        return web::json::value::array();
    return parsed.at("data");
}

std::string ServerProcess::LogText() const
{
    return folder_.read("server.log");
}

int RunServerProgram(const std::vector<std::string>& arguments, int timeoutSeconds, const std::string& outputFile)
{
    std::vector<std::string> command = {LOCAL_CLOUD_SERVER_PROGRAM};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : command)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.empty() ? "/dev/null" : outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    for (int waited = 0; waited < timeoutSeconds * 100; ++waited) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

web::json::value JsonOf(const HttpResult& result)
{
    std::error_code parseError;
    auto parsed = web::json::value::parse(result.body, parseError);
    return parseError ? web::json::value::null() : parsed;
}

std::string TestSeed()
{
    return R"({
 "enterprises":[{"id":1001,"name":"Demo"},{"id":1002,"name":"Other"}],
 "users":[{"name":"demo","password":"demo123","enterprises":[1001],"canUpload":true},
          {"name":"other","password":"other123","enterprises":[1002],"canUpload":false}],
 "apps":[{"appId":"console","secret":"console-secret-0123456789","enterprise":1001,"owner":"demo","canUpload":true},
         {"appId":"viewer","secret":"viewer-secret-0123456789","enterprise":1001,"owner":"demo","canUpload":false}],
 "tokens":[{"token":"tok-demo-0123456789","user":"demo","enterprise":1001},
           {"token":"tok-other-0123456789","user":"other","enterprise":1002}],
 "sessions":[{"key":"sid-demo-0123456789","user":"demo","enterprise":1001}],
 "regions":[{"id":"86","parent":"","name":"China","lat":35.0,"lon":105.0},
            {"id":"110000","parent":"86","name":"Beijing","lat":39.9,"lon":116.4}]
})";
}

} // namespace LocalCloud::testing
