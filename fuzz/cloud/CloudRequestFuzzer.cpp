// Requests as the local cloud service receives them: "METHOD TARGET", header
// lines "name: value", an empty line, then the body.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/cloud/Server.h"

namespace {

// The service's data folder, removed when the fuzzer exits.
struct DataFolder
{
    // The process id keeps fuzzers running side by side out of each other's folders.
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("zk_cloud_fuzz_" + std::to_string(::getpid()));
    ~DataFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

LocalCloud::Server& server()
{
    // Statics are destroyed in reverse order, so the server goes first, then the log, and the
    // folder is removed last, when the server no longer uses it.
    static DataFolder data;
    static LocalCloud::RequestLog log;
    // Runs once, on the first input. Later inputs meet the same server and folder, so a result may
    // depend on the inputs before it.
    static std::unique_ptr<LocalCloud::Server> instance = [] {
        const auto& folder = data.path;
        auto created = std::make_unique<LocalCloud::Server>(LocalCloud::ServerOptions{{"/proxy"}, "admin-key", ""}, log);
        std::string error;
        if (!created->Open(folder.string(), error))
            std::abort();
        // The unnamed stream closes at the end of this statement, so the seed file is complete
        // before it is read below.
        std::ofstream(folder / "seed.json") << R"({"enterprises":[{"id":1}],
            "users":[{"name":"u","password":"p","enterprises":[1]}],
            "tokens":[{"token":"fuzz-token-0123456789","user":"u","enterprise":1}],
            "sessions":[{"key":"fuzz-session-0123456789","user":"u","enterprise":1}]})";
        if (!created->ApplySeedFile((folder / "seed.json").string(), error))
            std::abort();
        return created;
    }();
    return *instance;
}

std::string lowerCase(std::string text)
{
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// "GET /a\nHost: x\n\nhi" becomes method "GET", target "/a", header "host" with the value " x",
// and body "hi".
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    LocalCloud::CloudRequest request;
    std::size_t at = input.find('\n');
    // Without a newline this takes the whole input, and both the headers and the body are left
    // out.
    const std::string first = input.substr(0, at);
    const std::size_t space = first.find(' ');
    request.method = first.substr(0, space);
    request.target = space == std::string::npos ? std::string() : first.substr(space + 1);
    while (at != std::string::npos) {
        const std::size_t end = input.find('\n', at + 1);
        const std::string line = input.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        // Moves on to the newline that ends this line. After a last line without one it is npos,
        // which ends the loop and means no body.
        at = end;
        if (line.empty())
            break;
        const std::size_t colon = line.find(':');
        // Lines without a colon are dropped, and a repeated name replaces the earlier value.
        if (colon != std::string::npos)
            request.headers[lowerCase(line.substr(0, colon))] = line.substr(colon + 1);
    }
    if (at != std::string::npos)
        request.body = input.substr(at + 1);
    server().Handle(request);
    return 0;
}
