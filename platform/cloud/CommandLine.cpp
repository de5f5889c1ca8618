/*
 * Turns the argument list into a CommandLine and holds the usage text. ParseCommandLine walks the
 * list once, treating two options as bare flags and looking the others up in a table of setters
 * that write straight into the caller's struct. It stops at the first bad argument with a reason
 * in error; fields set before that keep their new values.
 */
#include "platform/cloud/CommandLine.h"

#include <functional>
#include <map>

namespace LocalCloud {

namespace {

bool parsePort(const std::string& text, int& port)
{
    // Digits only, and at most five of them, so std::stoi can neither throw nor overflow: "99999"
    // converts and then fails the range check, while "-1" and "+80" fail here.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    port = std::stoi(text);
    return port <= 65535;
}

} // namespace

std::string Usage()
{
    return "Usage: LocalCloudServer --data DIR [options]\n"
           "Serves the cloud services of the editor on 127.0.0.1 from the data folder DIR.\n"
           "  --data DIR         data folder (created when absent)\n"
           "  --port N           HTTP port, 0 for a free one (default 18080)\n"
           "  --hub-port N       hub socket port, 0 for a free one (default 0)\n"
           "  --seed FILE        apply a seed document at start (repeatable)\n"
           "  --admin-key KEY    enable the test-control routes with this key\n"
           "  --public-url URL   base of the URLs handed out (default the listening address)\n"
           "  --suffix PATH      further mount suffix before /v1.0/service (repeatable)\n"
           "  --console PATH     console converter for server-side conversions\n"
           "  --log FILE         append the request log to FILE (default standard error)\n"
           "  --update-key FILE  sign update packages with this Ed25519 private key (PEM);\n"
           "                     without it they are served unsigned\n"
           "  --parent-watch     exit when standard input ends\n"
           "  --help             print this text\n";
}

bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine& parsed, std::string& error)
{
    using Setter = std::function<bool(const std::string&)>;
    // Setters hold parsed by reference and return whether the value is acceptable. A repeated
    // option overwrites the earlier value, except --seed and --suffix, which collect theirs in
    // order.
    const std::map<std::string, Setter> valued = {
        {"--data", [&](const std::string& v) { parsed.dataFolder = v; return !v.empty(); }},
        {"--port", [&](const std::string& v) { return parsePort(v, parsed.port); }},
        {"--hub-port", [&](const std::string& v) { return parsePort(v, parsed.hubPort); }},
        {"--seed", [&](const std::string& v) { parsed.seeds.push_back(v); return !v.empty(); }},
        {"--admin-key", [&](const std::string& v) { parsed.adminKey = v; return !v.empty(); }},
        {"--public-url", [&](const std::string& v) { parsed.publicUrl = v; return !v.empty(); }},
        {"--suffix", [&](const std::string& v) { parsed.suffixes.push_back(v); return !v.empty(); }},
        {"--console", [&](const std::string& v) { parsed.console = v; return !v.empty(); }},
        {"--log", [&](const std::string& v) { parsed.logFile = v; return !v.empty(); }},
        {"--update-key", [&](const std::string& v) { parsed.updateKey = v; return !v.empty(); }},
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto& option = arguments[i];
        if (option == "--parent-watch" || option == "--help") {
            (option == "--help" ? parsed.help : parsed.parentWatch) = true;
            continue;
        }
        const auto setter = valued.find(option);
        if (setter == valued.end()) {
            error = "unknown option " + option;
            return false;
        }
        // The bounds test comes first, so ++i cannot step past the end. The next argument is taken
        // as the value even if it looks like an option: "--data --port" names the folder "--port".
        if (i + 1 == arguments.size() || !setter->second(arguments[++i])) {
            error = "bad or missing value of " + option;
            return false;
        }
    }
    // Checked after the loop because --data may stand anywhere in the list.
    if (parsed.dataFolder.empty() && !parsed.help) {
        error = "--data DIR is required";
        return false;
    }
    return true;
}

} // namespace LocalCloud
