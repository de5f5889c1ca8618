#pragma once

#include <cpprest/json.h>

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/cloud/testing/HttpExchange.h"
#include "platform/os/ChildProcess.h"
#include "testing/TempDir.h"

namespace LocalCloud::testing {

// LocalCloudServer run for one test: a temporary folder holds its data, seed
// and log; the program runs on a free loopback port with a random admin key,
// signs update packages with the test key (UpdateTestKeyFile) and ends when
// this object goes (SIGTERM, or the closed standard input).
class ServerProcess
{
public:
    // seedJson: a seed document applied at start (empty: none).
    explicit ServerProcess(const std::string& seedJson = {}, const std::vector<std::string>& extraArguments = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // False when the ready line did not come within 120 s or the server exited
    // first; Error() says why.
    bool Started() const { return port_ != 0; }
    const std::string& Error() const { return error_; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int Port() const { return port_; }
    // The hub's WebSocket base, "ws://127.0.0.1:<port>/hub".
    std::string HubUrl() const { return hubUrl_; }
    // The program's process id while it runs.
    pid_t Pid() const { return pid_; }

    HttpResult Send(const std::string& method, const std::string& target, const std::string& body = {},
                    const std::string& headers = {}) const;
    // An admin route with the admin key.
    HttpResult Admin(const std::string& method, const std::string& path, const std::string& body = {}) const;
    // The journal's entries after seq.
    web::json::value Journal(std::int64_t since = 0) const;
    std::string LogText() const;
    std::string DataFolder() const { return (folder_.path() / "data").string(); }

    // Sends SIGTERM and returns the exit status (-1 when killed or already stopped).
    int Stop();
    // Stops the program and starts it again on the same data folder, seed and
    // port; false with Error() when it does not come up.
    bool Restart();

private:
    void start(const std::string& port);

    TempDir folder_{"zk_cloud"};
    std::string adminKey_;
    std::vector<std::string> arguments_;
    std::unique_ptr<zkos::ChildProcess> child_ = std::make_unique<zkos::ChildProcess>();
    pid_t pid_ = -1;
    int port_ = 0;
    std::string hubUrl_;
    std::string error_;
};

// The test fixture's Ed25519 key pair for update packages (PEM files): the
// private half the test servers sign with, the public half a default build
// checks with.
std::string UpdateTestKeyFile();
std::string UpdateTestPublicKeyFile();

// Runs the program with the arguments to its end (killed after the time
// limit) and returns its exit status, -1 when it did not exit by itself.
// Standard output goes to outputFile, or nowhere when it is empty.
int RunServerProgram(const std::vector<std::string>& arguments, int timeoutSeconds = 30,
                     const std::string& outputFile = {});

// The reply body as JSON (null when it is not JSON).
web::json::value JsonOf(const HttpResult& result);

// A seed with enterprises 1001 and 1002, users "demo" (1001) and "other"
// (1002), apps "console" and "viewer" (may not upload), tokens
// "tok-demo-0123456789" and "tok-other-0123456789", an editor session of
// "demo" with the key "sid-demo-0123456789" and two regions.
std::string TestSeed();

} // namespace LocalCloud::testing
