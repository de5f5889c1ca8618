/*
 * Runs the server program as a child process and talks to it over loopback HTTP. The constructor
 * and Restart both go through start, which waits for one JSON line on the program's output and
 * takes the port from its "url". Until that succeeds port_ stays 0 and error_ holds the reason.
 * The argument list is kept without the port, so a first run can ask for "0" and a restart for the
 * port it had before.
 */
#include "platform/cloud/testing/ServerProcess.h"

#include <chrono>
#include <random>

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
// How long a program whose output closed takes to exit.
constexpr int kExitSeconds = 10;

} // namespace

// The seed file is written before the start because the program gets only its path. A failed start
// is left for the caller to see through Started().
ServerProcess::ServerProcess(const std::string& seedJson, const std::vector<std::string>& extraArguments)
{
    const std::string folder = folder_.path().string();
    adminKey_ = randomHex(32);
    arguments_ = {LOCAL_CLOUD_SERVER_PROGRAM, "--data", DataFolder(), "--admin-key", adminKey_, "--parent-watch",
                  "--log", folder + "/server.log", "--update-key", UpdateTestKeyFile()};
    if (!seedJson.empty()) {
        folder_.write("seed.json", seedJson);
        arguments_.insert(arguments_.end(), {"--seed", folder + "/seed.json"});
    }
    arguments_.insert(arguments_.end(), extraArguments.begin(), extraArguments.end());
    start("0");
}

std::string UpdateTestKeyFile()
{
    // The two parts are joined at compile time, so the macro must expand to a string literal.
    return UPDATE_TEST_KEY_FOLDER "/update-test-key.pem";
}

std::string UpdateTestPublicKeyFile()
{
    return UPDATE_TEST_KEY_FOLDER "/update-test-key.pub.pem";
}

// Saves the port before clearing it; the zero keeps Started() false if start gives up early. The
// arguments are reused, so the admin key, data folder and seed stay the same.
bool ServerProcess::Restart()
{
    const int port = port_;
    Stop();
    port_ = 0;
    hubUrl_.clear();
    error_.clear();
    child_ = std::make_unique<zkos::ChildProcess>();
    start(std::to_string(port));
    return Started();
}

void ServerProcess::start(const std::string& port)
{
    std::vector<std::string> arguments = arguments_;
    arguments.insert(arguments.end(), {"--port", port});
    zkos::ChildProcess::Options options;
    options.argv = arguments;
    // The program ends when this pipe does (--parent-watch).
    options.input = zkos::ChildProcess::Stream::Pipe;
    options.output = zkos::ChildProcess::Stream::Pipe;
    options.errors = zkos::ChildProcess::Stream::Inherit;
    if (!child_->Start(options, error_))
        return;
    // Set before waiting for the ready line, so that Stop also ends a program that never reported
    // ready.
    pid_ = child_->Pid();
    std::string line;
    std::string failure;
    switch (child_->ReadLine(line, std::chrono::steady_clock::now() + std::chrono::seconds(kReadySeconds))) {
    case zkos::ChildProcess::Read::Line:
        break;
    case zkos::ChildProcess::Read::TimedOut:
        failure = "no line within " + std::to_string(kReadySeconds) + " s";
        break;
    default:
        // Its output can close a moment before the program has exited.
        if (child_->Wait(std::chrono::steady_clock::now() + std::chrono::seconds(kExitSeconds))) {
            // The program has already been waited for, so a later Stop must find nothing to do.
            pid_ = -1;
            failure = "the server exited (" + child_->ExitStatus().Describe() + ")";
        } else {
            failure = "the server closed its output";
        }
    }
    // Nothing reads this pipe after the first line; left open, it could fill up and block the
    // program's writes.
    child_->CloseOutput();
    std::error_code parseError;
    // The error code form turns a line that is not JSON into an error_ text instead of an
    // exception. A failure noted above takes precedence over the parse result in that text.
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
}

// Clears pid_ first, so a second call, such as the destructor's after a test stopped the server
// itself, returns -1 at once.
int ServerProcess::Stop()
{
    if (pid_ <= 0)
        return -1;
    pid_ = -1;
    child_->Stop(std::chrono::seconds(10));
    const auto& exit = child_->ExitStatus();
    return exit.signalled ? -1 : exit.code;
}

HttpResult ServerProcess::Send(const std::string& method, const std::string& target, const std::string& body,
                               const std::string& headers) const
{
    return HttpExchange(port_, method, target, body, headers);
}

HttpResult ServerProcess::Admin(const std::string& method, const std::string& path, const std::string& body) const
{
    // The line break is needed because HttpExchange puts its own Content-Length line straight
    // after these headers.
    return Send(method, path, body, "X-LC-Admin-Key: " + adminKey_ + "\r\n");
}

// A reply that is not JSON or has no "data" gives an empty array, just as an empty journal does;
// use Admin to see the status.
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

// Passes only the given arguments, with none of the data folder, key or port options that
// ServerProcess adds. A program that cannot start, runs too long or dies by a signal gives -1.
int RunServerProgram(const std::vector<std::string>& arguments, int timeoutSeconds, const std::string& outputFile)
{
    zkos::ChildProcess::Options options;
    options.argv = {LOCAL_CLOUD_SERVER_PROGRAM};
    options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
    if (!outputFile.empty()) {
        options.output = zkos::ChildProcess::Stream::File;
        options.outputFile = outputFile;
        options.fileMode = 0600;
    }
    zkos::ChildProcess child;
    std::string error;
    if (!child.Start(options, error))
        return -1;
    if (!child.Wait(std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds)))
        return -1;
    return child.ExitStatus().signalled ? -1 : child.ExitStatus().code;
}

// A body that is the JSON literal null gives the same result as one that does not parse.
web::json::value JsonOf(const HttpResult& result)
{
    std::error_code parseError;
    auto parsed = web::json::value::parse(result.body, parseError);
    return parseError ? web::json::value::null() : parsed;
}

// The entries refer to each other: users to enterprises by id, apps, tokens and sessions to users
// by name, and region 110000 to its parent 86. Change an id or name in all these places together.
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
