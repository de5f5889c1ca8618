#pragma once

#include <string>
#include <vector>

namespace LocalCloud {

// The program's command line:
//   LocalCloudServer --data DIR [--port N=18080] [--hub-port N=0] [--seed FILE]...
//     [--admin-key KEY] [--public-url URL] [--suffix PATH]... [--console PATH]
//     [--log FILE] [--update-key FILE] [--parent-watch]
struct CommandLine
{
    std::string dataFolder;
    int port = 18080;
    int hubPort = 0;
    std::vector<std::string> seeds;
    std::string adminKey;
    std::string publicUrl;
    std::vector<std::string> suffixes;
    std::string console;
    std::string logFile;
    // PEM file of the Ed25519 private key that signs update packages.
    std::string updateKey;
    bool parentWatch = false;
    // --help: print Usage() and exit.
    bool help = false;
};

constexpr int exitBadArguments = 2;
constexpr int exitDataUnusable = 3;
constexpr int exitCannotBind = 4;

// The usage text printed for --help.
std::string Usage();

// False with the reason for an unknown option, a missing value or no --data
// (not needed with --help).
bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine& parsed, std::string& error);

} // namespace LocalCloud
