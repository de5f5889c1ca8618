// The terrain mode as a caller runs it: the sample GeoTIFF that scripts/run
// converts, tiled by the console program, the tiles read back by an independent
// decoder (npm @here/quantized-mesh-decoder, installed into the build tree on
// first use).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "apps/console/tests/ConsoleProcess.h"
#include "testing/ExternalProgram.h"
#include "testing/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> tilesIn(const TempDir& dir, const std::string& folder)
{
    std::vector<std::string> tiles;
    for (const std::string& file : dir.files(folder))
        if (fs::path(file).extension() == ".terrain")
            tiles.push_back(dir.file(folder + "/" + file));
    return tiles;
}

class TerrainMode : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(runProgram({ZK_CONSOLE_SAMPLES, dir.file("inputs")}, dir.path() / "samples.log"), 0)
            << fileText(dir.path() / "samples.log");
        fs::rename(dir.path() / "inputs" / "hill_dem.tif", dem);
    }

    ConsoleRun convert(const std::string& outputDir)
    {
        return runConsole(dir, {"--terrain_cvt", "--terrain_input=" + dem.string(), "--terrain_output_dir=" + outputDir,
                                "--terrain_task_id=t1"});
    }

    TempDir dir{"console-terrain"};
    const fs::path dem = dir.path() / "inputs" / "高程.tif";
};

TEST_F(TerrainMode, TilesAGeoTiffThatTheDecoderReadsBack)
{
    const ConsoleRun run = convert(dir.file("out/terrain") + "/");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    const std::string layer = dir.read("out/terrain/layer.json");
    EXPECT_NE(layer.find("\"format\":\"quantized-mesh-1.0\""), std::string::npos) << layer;
    const std::vector<std::string> tiles = tilesIn(dir, "out/terrain");
    ASSERT_GT(tiles.size(), 8u);

    const fs::path log = dir.path() / "decoder.log";
    std::string reason;
    ASSERT_TRUE(ensureNpmPackage(QM_DECODER_DIR, "@here/quantized-mesh-decoder@1.2.8", log, reason)) << reason;
    std::vector<std::string> check = {"node", QM_CHECK_SCRIPT, QM_DECODER_DIR};
    check.insert(check.end(), tiles.begin(), tiles.end());
    EXPECT_EQ(runProgram(check, log), 0) << fileText(log);
}

TEST_F(TerrainMode, AFolderWithATrailingSeparatorIsTheFolderItself)
{
    for (const char* separator : {"/", "\\"}) {
        TempDir out("console-terrain-out");
        const ConsoleRun run = convert(out.file("tiles") + separator);
        ASSERT_EQ(run.exitCode, 0) << separator << run.out << run.err;
        EXPECT_TRUE(out.exists("tiles/layer.json")) << separator;
        std::vector<std::string> top;
        for (const auto& entry : fs::directory_iterator(out.path()))
            top.push_back(entry.path().filename().string());
        EXPECT_EQ(top, std::vector<std::string>{"tiles"}) << separator;
    }
}

TEST_F(TerrainMode, ARasterThatCannotBeReadFailsAndLeavesTheFolder)
{
    dir.write("not-a-raster.tif", "plain text");
    const ConsoleRun run =
        runConsole(dir, {"--terrain_cvt", "--terrain_input=" + dir.file("not-a-raster.tif"),
                         "--terrain_output_dir=" + dir.file("failed")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "cvt terrain error\n");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(fs::is_directory(dir.path() / "failed"));
}

}  // namespace
