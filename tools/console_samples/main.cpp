// console_samples <folder>: writes the sample inputs of the console converter,
// "city_block.zkg" and "hill_dem.tif", into the folder (made when missing).
// console_samples --triangles <file.zkg>: prints the triangles of a native model
// file, placed meshes counted per placement; a file it cannot read whole is an
// error with its reason.
// console_samples --demo-seed <seed.json> <folder>: writes the seed with its
// generated demo data into the folder, under the seed's file name.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/geometry/CZKTLZkgStatisticsWalk.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "tools/console_samples/DemoSeed.h"
#include "tools/console_samples/SampleInputs.h"

namespace {

// The triangle count of a walk that tells whether it read every component and geometry.
class WholeFileCount : public CZKTLZkgStatisticsWalk
{
public:
    void OnBegin(const ZKSmartZkg::SZKLGZkgBlockHeadInfo& /*head*/, ZKSmartZkg::CZKLGBlockReader* /*reader*/,
                 std::uint32_t compTotal) override
    {
        m_begun = true;
        m_compTotal = compTotal;
    }
    bool OnComp(const ZKSmartZkg::SZKLGZkgComp& /*comp*/, std::uint32_t /*index*/, bool& /*stop*/) override
    {
        ++m_compsRead;
        return true;
    }
    bool OnGeo(const ZKSmartZkg::SZKLGZkgComp& /*comp*/, const ZKSmartZkg::SZKLGZkgCompGeo& /*compGeo*/) override
    {
        ++m_geosAsked;
        return true;
    }
    void OnGeoEnd(const ZKSmartZkg::SZKLGZkgComp& /*comp*/, const ZKSmartZkg::SZKLGZkgCompGeo& /*compGeo*/) override
    {
        ++m_geosRead;
    }

    bool Begun() const { return m_begun; }
    bool ReadWhole() const { return m_begun && m_compsRead == m_compTotal && m_geosRead == m_geosAsked; }

private:
    bool m_begun = false;
    std::uint32_t m_compTotal = 0;
    std::uint32_t m_compsRead = 0;
    std::uint32_t m_geosAsked = 0;
    std::uint32_t m_geosRead = 0;
};

int printTriangles(const char* file)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    const char* reason = nullptr;
    if (!std::filesystem::exists(status))
        reason = "no such file";
    else if (!std::filesystem::is_regular_file(status))
        reason = "not a file";
    WholeFileCount walk;
    if (reason == nullptr) {
        CZKTLGeoTool::IterZkg(CZKTLStrTool::CvtAnsiToWStr(file), &walk);
        if (!walk.Begun())
            reason = "not a readable native model file";
        else if (!walk.ReadWhole())
            reason = "damaged: some components or geometries cannot be read";
    }
    if (reason != nullptr) {
        std::fprintf(stderr, "console_samples: %s: %s\n", file, reason);
        return 1;
    }
    std::printf("%d\n", walk.triangleCount);
    return 0;
}

void printUsage(std::FILE* stream, const char* program)
{
    std::fprintf(stream,
                 "usage: %s <folder>\n       %s --triangles <file.zkg>\n       %s --demo-seed <seed.json> <folder>\n",
                 program, program, program);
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

int writeDemoSeed(const char* baseSeed, const char* folder)
{
    std::string reason;
    if (!WriteDemoSeed(baseSeed, folder, reason)) {
        std::fprintf(stderr, "console_samples: %s\n", reason.c_str());
        return 1;
    }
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
    if (argc == 3 && std::strcmp(argv[1], "--triangles") == 0)
        return printTriangles(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "--demo-seed") == 0)
        return writeDemoSeed(argv[2], argv[3]);
    printUsage(stderr, argv[0]);
    return 2;
}
