// Stands in for the console converter in its package-conversion mode: takes
// the same arguments (--fromenv=vxm_secret takes the secret from
// FLAGS_vxm_secret, as gflags does) and prints "[trans]" status lines, as the
// package it is given tells it to. Each line of the package is one step:
//   login            log in with --vxm_appid/--vxm_secret (fails the run if refused)
//   progress N       a running line at N percent
//   long N           a line of N MiB
//   sleeper          starts "sleep 60" in the background, holding standard output
//   succeed          the final line with status 1, then exit 0
//   fail TEXT        the final line with status -1, then exit 1
//   hang             sleep until killed
//   crash            abort without a final line
//   exit N           exit with N without a final line
// With ZK_FAKE_CONSOLE_LOG set, "<log>/<id>.args" gets the arguments, ".pid"
// the console's process id, ".secret" the secret, ".token" the token the
// login bought and ".sleeper" the process id of the sleeper.
#include <unistd.h>

#include <cpprest/json.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "platform/cloud/testing/HttpExchange.h"

namespace {

std::map<std::string, std::string> options;

void printStatus(int status, int progress, const std::string& message)
{
    const std::string projectId = status == 1 ? "model-" + options["--vxm_id"] : "";
    std::string line = "[trans]{\"id\":\"" + options["--vxm_id"] + "\",\"msg\":\"" + message + "\"";
    if (status != -1)
        line += ",\"progress\":" + std::to_string(progress);
    line += ",\"projectId\":\"" + projectId + "\",\"status\":" + std::to_string(status) + "}";
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Writes "<log>/<id><suffix>" when the tests asked for a log.
void note(const std::string& suffix, const std::string& text)
{
    if (const char* log = std::getenv("ZK_FAKE_CONSOLE_LOG"))
        std::ofstream(std::string(log) + "/" + options["--vxm_id"] + suffix) << text;
}

bool logIn()
{
    const auto& url = options["--vxm_url"];
    const int port = std::atoi(url.substr(url.rfind(':') + 1).c_str());
    const auto reply = LocalCloud::testing::HttpExchange(
        port, "GET", "/v1.0/service/uc/auth/token?appid=" + options["--vxm_appid"] + "&secret=" + options["--vxm_secret"]);
    std::error_code error;
    const auto parsed = web::json::value::parse(reply.body, error);
    if (error || !parsed.has_field("data") || !parsed.at("data").is_string())
        return false;
    note(".token", parsed.at("data").as_string());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        arguments += argument + "\n";
        const auto equals = argument.find('=');
        options[argument.substr(0, equals)] = equals == std::string::npos ? "" : argument.substr(equals + 1);
    }
    if (options.count("--fromenv") && options["--fromenv"] == "vxm_secret") {
        const char* secret = std::getenv("FLAGS_vxm_secret");
        options["--vxm_secret"] = secret ? secret : "";
    }
    note(".args", arguments);
    note(".pid", std::to_string(::getpid()));
    note(".secret", options["--vxm_secret"]);
    std::ifstream package(options["--vxm_file"]);
    std::string step;
    while (std::getline(package, step)) {
        std::istringstream words(step);
        std::string command;
        words >> command;
        if (command == "login" && !logIn()) {
            printStatus(-1, 0, "login refused");
            return 1;
        }
        if (command == "progress") {
            int percent = 0;
            words >> percent;
            printStatus(0, percent, "running");
        } else if (command == "long") {
            int mebibytes = 0;
            words >> mebibytes;
            const std::string block(1 << 20, 'x');
            for (int i = 0; i < mebibytes; ++i)
                std::fwrite(block.data(), 1, block.size(), stdout);
            std::printf("\n");
            std::fflush(stdout);
        } else if (command == "sleeper") {
            const char* log = std::getenv("ZK_FAKE_CONSOLE_LOG");
            const std::string pidFile = log ? std::string(log) + "/" + options["--vxm_id"] + ".sleeper" : "/dev/null";
            if (std::system(("sleep 60 & echo $! > '" + pidFile + "'").c_str()) != 0)
                return 2;
        } else if (command == "succeed") {
            printStatus(1, 100, "done");
            return 0;
        } else if (command == "fail") {
            std::string reason;
            std::getline(words >> std::ws, reason);
            printStatus(-1, 0, "failed:" + reason);
            return 1;
        } else if (command == "hang") {
            for (;;)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        } else if (command == "crash") {
            std::abort();
        } else if (command == "exit") {
            int code = 0;
            words >> code;
            return code;
        }
    }
    return 0;
}
