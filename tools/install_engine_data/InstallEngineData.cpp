// install_engine_data <folder>: lays the engine data generated at build time
// (the view-cube meshes and textures) into a data folder, making it when
// missing and replacing the files it holds. Base materials, their shaders and
// the built-in "core/textures/common/" images are part of the engine itself.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool copyTree(const fs::path& from, const fs::path& to, std::error_code& error) {
    fs::create_directories(to, error);
    if (error) return false;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    return !error;
}

void printUsage(std::FILE* stream, const char* program) {
    std::fprintf(stream,
                 "usage: %s <data folder>\n"
                 "Lays the engine data generated at build time into the folder, making it when missing.\n"
                 "A folder whose name begins with '-' is given as ./-name.\n",
                 program);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        printUsage(stdout, argv[0]);
        return 0;
    }
    if (argc == 2 && argv[1][0] == '-') {
        std::fprintf(stderr, "%s: unknown option %s\n", argv[0], argv[1]);
        printUsage(stderr, argv[0]);
        return 2;
    }
    if (argc != 2 || !*argv[1]) {
        printUsage(stderr, argv[0]);
        return 2;
    }
    const fs::path from = ZK_ENGINE_DATA_DIR;
    std::error_code error;
    if (!fs::is_directory(from, error)) {
        std::fprintf(stderr, "%s: no generated engine data in %s (build the target engine_data)\n", argv[0],
                     from.c_str());
        return 1;
    }
    if (!copyTree(from, argv[1], error)) {
        std::fprintf(stderr, "%s: can't lay the engine data into %s: %s\n", argv[0], argv[1],
                     error.message().c_str());
        return 1;
    }
    return 0;
}
