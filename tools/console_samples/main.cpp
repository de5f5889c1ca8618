// console_samples <folder>: writes the sample inputs of the console converter,
// "city_block.zkg" and "hill_dem.tif", into the folder (made when missing).
// console_samples --triangles <file.zkg>: prints the triangles of a native model
// file, placed meshes counted per placement.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "tools/console_samples/SampleInputs.h"

namespace {

void printUsage(std::FILE* stream, const char* program)
{
    std::fprintf(stream, "usage: %s <folder>\n       %s --triangles <file.zkg>\n", program, program);
}

int writeSamples(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string model = (std::filesystem::path(folder) / "city_block.zkg").string();
    const std::string dem = (std::filesystem::path(folder) / "hill_dem.tif").string();
    std::string reason;
    if (!WriteSampleCityBlock(model, reason) || !WriteSampleDem(dem, reason)) {
        std::fprintf(stderr, "console_samples: %s\n", reason.c_str());
        return 1;
    }
    std::printf("%s\n%s\n", model.c_str(), dem.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        printUsage(stdout, argv[0]);
        return 0;
    }
    if (argc == 2 && argv[1][0] != '-')
        return writeSamples(argv[1]);
    if (argc == 3 && std::strcmp(argv[1], "--triangles") == 0) {
        std::printf("%d\n", CZKTLGeoTool::TriangleStatistics(CZKTLStrTool::CvtAnsiToWStr(argv[2])));
        return 0;
    }
    printUsage(stderr, argv[0]);
    return 2;
}
