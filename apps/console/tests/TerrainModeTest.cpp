// The terrain mode as a caller runs it: the sample GeoTIFF that scripts/run --console
// converts, tiled by the console program, the tiles read back by an independent
// decoder (npm @here/quantized-mesh-decoder, installed into the build tree on
// first use).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "apps/console/tests/ConsoleProcess.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "testing/ExternalProgram.h"
#include "testing/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Takes only the ".terrain" entries, so layer.json stays out, and puts the folder back in front of
// each name so that the paths can go straight to the decoder script as arguments.
std::vector<std::string> tilesIn(const TempDir& dir, const std::string& folder)
{
    std::vector<std::string> tiles;
    for (const std::string& file : dir.files(folder))
        if (fs::path(file).extension() == ".terrain")
            tiles.push_back(dir.file(folder + "/" + file));
    return tiles;
}

// The sample raster under a UTF-8 name, written once for the program.
const TempDir& sampleInputs()
{
    // Both statics are set up on the first call and shared by the tests of this process. The
    // folder must stay declared before the flag, whose initialiser writes into it.
    static const TempDir inputs("console-terrain-inputs");
    static const bool written = [] {
        const bool made = runProgram({ZK_CONSOLE_SAMPLES, inputs.path().string()}, inputs.path() / "samples.log") == 0;
        // fs::rename throws when its source is missing, so it runs only after exit code 0. After a
        // failed run the raster is simply absent, and SetUp reports that with the program's log.
        if (made)
            fs::rename(inputs.path() / "hill_dem.tif", inputs.path() / "高程.tif");
        return made;
    }();
    (void)written;
    return inputs;
}

class TerrainMode : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test goes on
    // without the raster.
    void SetUp() override { ASSERT_TRUE(fs::exists(dem)) << sampleInputs().read("samples.log"); }

    // An empty input stands for the sample raster, so an empty --terrain_input cannot be tried
    // through this helper. The task flags are always passed, with an empty URL unless a test gives
    // one.
    ConsoleRun convert(const std::string& outputDir, const std::string& input = {}, const std::string& taskUrl = {},
                       const std::string& taskId = "t1")
    {
        return runConsole(dir, {"--terrain_cvt", "--terrain_input=" + (input.empty() ? dem.string() : input),
                                "--terrain_output_dir=" + outputDir, "--terrain_task_url=" + taskUrl,
                                "--terrain_task_id=" + taskId});
    }

    TempDir dir{"console-terrain"};
    // This initialiser is what triggers the writing of the samples, before SetUp looks for the
    // file.
    const fs::path dem = sampleInputs().path() / "高程.tif";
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
    // Also guards the decoder step: with an empty list the script would be started without a
    // single tile to check.
    ASSERT_GT(tiles.size(), 8u);

    const fs::path log = dir.path() / "decoder.log";
    std::string reason;
    ASSERT_TRUE(ensureNpmPackage(QM_DECODER_DIR, "@here/quantized-mesh-decoder@1.2.8", log, reason)) << reason;
    // One node process checks the whole set: the script, the decoder's folder, then a path for
    // each tile. Nine tiles make twelve entries.
    std::vector<std::string> check = {"node", QM_CHECK_SCRIPT, QM_DECODER_DIR};
    check.insert(check.end(), tiles.begin(), tiles.end());
    EXPECT_EQ(runProgram(check, log), 0) << fileText(log);
}

TEST_F(TerrainMode, AFolderWithATrailingSeparatorIsTheFolderItself)
{
    // On Linux a backslash is an ordinary character in a file name, so a program that did not
    // strip it would make a folder called "tiles\" instead of "tiles".
    for (const char* separator : {"/", "\\"}) {
        // A new folder for each separator, so the second pass cannot find the first one's
        // layer.json.
        TempDir out("console-terrain-out");
        const ConsoleRun run = convert(out.file("tiles") + separator);
        ASSERT_EQ(run.exitCode, 0) << separator << run.out << run.err;
        EXPECT_TRUE(out.exists("tiles/layer.json")) << separator;
        std::vector<std::string> top;
        for (const auto& entry : fs::directory_iterator(out.path()))
            top.push_back(entry.path().filename().string());
        // Comparing the whole listing also catches a stray folder beside the right one. With one
        // entry expected, the unspecified order of directory_iterator does not matter.
        EXPECT_EQ(top, std::vector<std::string>{"tiles"}) << separator;
    }
}

TEST_F(TerrainMode, ARasterThatCannotBeReadFailsWithItsReasonAndLeavesTheFolder)
{
    dir.write("not-a-raster.tif", "plain text");
    // Runs without the task flags, where convert() would pass them with an empty URL.
    const ConsoleRun run =
        runConsole(dir, {"--terrain_cvt", "--terrain_input=" + dir.file("not-a-raster.tif"),
                         "--terrain_output_dir=" + dir.file("failed")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "cvt terrain error\n");
    // rfind with position 0 can match only at the very start, so this asks that the error begins
    // with the text.
    EXPECT_EQ(run.err.rfind("Could not open the DEM ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("GDAL: "), std::string::npos) << "GDAL's own reason follows: " << run.err;
    // The folder is made before the raster is opened and stays after the failure.
    EXPECT_TRUE(fs::is_directory(dir.path() / "failed"));
}

// GDAL comes with the GDAL library beside the tool library: a tool library
// without it beside fails the conversion with the loader's reason.
TEST_F(TerrainMode, WithoutTheGdalLibraryTheConversionFailsWithTheLoadersReason)
{
    TempDir lonely("console-terrain-lonely");
    const fs::path tool(ZK_SMART_TOOL_LIBRARY);
    // Only the tool library is copied, so the folder that LD_LIBRARY_PATH names holds no GDAL
    // library.
    fs::copy_file(tool, lonely.path() / tool.filename());
    // env sets the variable for this one child and then becomes the console program; the test's
    // own environment stays as it was.
    const ConsoleRun run = runConsoleProgram(
        "/usr/bin/env", dir,
        {"LD_LIBRARY_PATH=" + lonely.path().string(), ZK_CONSOLE_PROGRAM, "--terrain_cvt",
         "--terrain_input=" + dem.string(), "--terrain_output_dir=" + dir.file("out")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "cvt terrain error\n");
    EXPECT_EQ(run.err.rfind("Could not load the GDAL library: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(ZK_SMART_TOOL_GDAL_LIBRARY), std::string::npos) << run.err;
}

// Output folders that cannot be written fail at once, before the raster is read.
TEST_F(TerrainMode, AnOutputFolderThatCannotBeWrittenFailsBeforeTheConversion)
{
    dir.write("blocked", "a file in place of the folder");
    struct Case
    {
        std::string folder;
        const char* reason;
    };
    // The first target is itself a file, the second has a file as its parent, and the third is an
    // existing folder that takes no new files.
    const Case cases[] = {
        {dir.file("blocked"), "cannot make the folder "},
        {dir.file("blocked/below"), "cannot make the folder "},
        {"/proc", "cannot write into /proc: "},
    };
    for (const Case& c : cases) {
        const ConsoleRun run = convert(c.folder);
        EXPECT_EQ(run.exitCode, 1) << c.folder;
        EXPECT_EQ(run.out, "cvt terrain error\n") << c.folder;
        EXPECT_EQ(run.err.rfind(c.reason, 0), 0u) << c.folder << ": " << run.err;
    }
    EXPECT_EQ(dir.read("blocked"), "a file in place of the folder");
}

// The job's task on the local cloud service: its reports and the task log.
class TerrainTask : public TerrainMode
{
protected:
    void SetUp() override
    {
        // The base part checks the raster first. Its fatal failure returns only from that call, so
        // the lines below still run.
        TerrainMode::SetUp();
        ASSERT_TRUE(server.Started()) << server.Error();
        // The task is made by a POST of the test itself, so a fault meant for the program's
        // reports must be armed after this.
        const auto reply = server.Send("POST", std::string("/v1.0/service/task/create?access_token=") + kToken, "{}");
        const auto data = LocalCloud::testing::JsonOf(reply).at("data");
        taskId = data.at("taskId").as_string();
        reportUrl = data.at("reportUrl").as_string();
    }
    // The reports the task received: status and message (or percent) each.
    std::vector<std::pair<int, std::string>> reports() const
    {
        const auto found = LocalCloud::testing::JsonOf(
            server.Send("GET", "/v1.0/service/task/find?id=" + taskId + "&access_token=" + kToken));
        std::vector<std::pair<int, std::string>> seen;
        // A report without "msg" is kept with an empty text, so it still counts when a test
        // compares the whole list.
        for (const auto& report : found.at("data").at("reports").as_array())
            seen.emplace_back(report.at("status").as_integer(),
                              report.has_field("msg") ? report.at("msg").as_string() : std::string());
        return seen;
    }

    static constexpr const char* kToken = "tok-demo-0123456789";
    // A member, so each test has its own service and no task, report or armed fault passes from
    // one test to the next.
    LocalCloud::testing::ServerProcess server{LocalCloud::testing::TestSeed()};
    std::string taskId;
    std::string reportUrl;
};

TEST_F(TerrainTask, StartAndSuccessReachTheTaskAndItsLogLandsInTheFolder)
{
    // The trailing backslash shows that Task.log, too, goes into the trimmed folder.
    const ConsoleRun run = convert(dir.file("out/tiles") + "\\", {}, reportUrl, taskId);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    using Reports = std::vector<std::pair<int, std::string>>;
    // Compares the complete list in order, so one more report between start and success would fail
    // it.
    EXPECT_EQ(reports(), (Reports{{0, "start"}, {1, "success"}}));
    const std::string log = dir.read("out/tiles/Task.log");
    EXPECT_NE(log.find("\tTask Start...\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\tTask Success...\n"), std::string::npos) << log;
    EXPECT_LT(log.find("Start"), log.find("Success"));
}

TEST_F(TerrainTask, AFailedConversionReportsItsReasonAfterTheStart)
{
    dir.write("not-a-raster.tif", "plain text");
    const ConsoleRun run = convert(dir.file("failed"), dir.file("not-a-raster.tif"), reportUrl, taskId);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "cvt terrain error\n");
    using Reports = std::vector<std::pair<int, std::string>>;
    // The task gets a fixed text with status -1, not GDAL's own reason.
    EXPECT_EQ(reports(), (Reports{{0, "start"}, {-1, "Terrain Create Fail"}}));
    EXPECT_NE(dir.read("failed/Task.log").find("\tTask Fail : Terrain Create Fail\n"), std::string::npos);
}

TEST_F(TerrainTask, ARefusedStartStopsTheJobWithoutFurtherReports)
{
    // With count 1 the fault hits the next POST only, which is the program's start report. The GET
    // in reports() does not match it.
    const auto armed = server.Admin(
        "POST", "/_admin/faults", "{\"method\":\"POST\",\"pathPrefix\":\"/\",\"count\":1,\"status\":500}");
    ASSERT_EQ(armed.status, 200) << armed.body;
    const ConsoleRun run = convert(dir.file("refused"), {}, reportUrl, taskId);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "cvt terrain error\n");
    // The start used up the single fault, so a later report would have been accepted and listed
    // here. The empty list shows that none was sent.
    EXPECT_TRUE(reports().empty());
    EXPECT_FALSE(dir.exists("refused/layer.json"));
    // The start is in the log although the service refused its report.
    EXPECT_NE(dir.read("refused/Task.log").find("Task Start..."), std::string::npos);
}

TEST_F(TerrainTask, AnEmptyOutputFolderFailsBeforeAnyReport)
{
    // The task arguments are valid, so the empty report list can only come from the folder being
    // checked before the start is reported.
    const ConsoleRun run = convert("", {}, reportUrl, taskId);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "cvt terrain error\n");
    EXPECT_TRUE(reports().empty());
}

}  // namespace
