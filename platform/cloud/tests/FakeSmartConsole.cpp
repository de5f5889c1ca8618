// Stands in for the console converter in its package-conversion mode: takes
// the same arguments and prints "[trans]" status lines, as the package it is
// given tells it to. Each line of the package is one step:
//   login            log in with --vxm_appid/--vxm_secret (fails the run if refused)
//   progress N       a running line at N percent
//   succeed          the final line with status 1, then exit 0
//   fail TEXT        the final line with status -1, then exit 1
//   hang             sleep until killed
//   crash            abort without a final line
//   exit N           exit with N without a final line
// With ZK_FAKE_CONSOLE_LOG set, the arguments are written to "<log>/<id>.args".
#include <unistd.h>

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

bool logIn()
{
    const auto& url = options["--vxm_url"];
    const int port = std::atoi(url.substr(url.rfind(':') + 1).c_str());
    const auto reply = LocalCloud::testing::HttpExchange(
        port, "GET", "/v1.0/service/uc/auth/token?appid=" + options["--vxm_appid"] + "&secret=" + options["--vxm_secret"]);
    return reply.body.find("\"code\":200") != std::string::npos;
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
    if (const char* log = std::getenv("ZK_FAKE_CONSOLE_LOG"))
        std::ofstream(std::string(log) + "/" + options["--vxm_id"] + ".args") << arguments;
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
