// install_engine_data, startup_world and console_samples as a user meets
// them: usage, bad options and inputs they cannot read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/ExternalProgram.h"
#include "testing/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun
{
    // Differs from the exit codes the tests expect, so a run that never set it can't pass for one
    // of them.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the program with `arguments` in the folder `cwd`.
ToolRun runTool(const TempDir& dir, const fs::path& cwd, const std::string& program,
                const std::vector<std::string>& arguments)
{
    // The shell takes `cwd` as $0 and "-" as $1; shift drops the "-", leaving the program and its
    // arguments in "$@". They arrive as separate words, so spaces need no quoting. exec puts the
    // program in the shell's place, so the exit code is its own.
    std::vector<std::string> command{"/bin/sh", "-c", "cd \"$0\" && shift && exec \"$@\"", cwd.string(), "-",
                                     program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ToolRun run;
    run.exitCode = runProgram(command, dir.path() / "tool.out", dir.path() / "tool.err");
    // Read before returning, because the next run with this `dir` uses the same two files.
    run.out = fileText(dir.path() / "tool.out");
    run.err = fileText(dir.path() / "tool.err");
    return run;
}

bool isEmptyFolder(const fs::path& folder)
{
    // The folder check comes first, since opening an iterator on a missing folder throws. A
    // default-made iterator is the end, so equality means no entries.
    return fs::is_directory(folder) && fs::directory_iterator(folder) == fs::directory_iterator();
}

// A tool that takes one folder: its usage, refusals that write nothing, and
// a folder named like an option, written as a path, which it fills.
void ExpectUsageRefusalsAndAFolderNamedLikeAnOption(const char* name, const std::string& program)
{
    TempDir dir(name);
    // A subfolder, so that the captured tool.out and tool.err beside it don't count when it is
    // checked for emptiness.
    const fs::path cwd = dir.path() / "cwd";
    fs::create_directories(cwd);
    struct Case
    {
        std::vector<std::string> arguments;
        int exitCode;
        const char* out;
        const char* err;
    };
    // Help asked for goes to stdout with code 0; a wrong call gives code 2 and writes to stderr.
    const Case cases[] = {
        {{"--help"}, 0, "usage: ", ""},
        {{"-h"}, 0, "usage: ", ""},
        {{"--version"}, 2, "", "unknown option --version"},
        {{"--bogus"}, 2, "", "unknown option --bogus"},
        {{}, 2, "", "usage: "},
        {{"a", "b"}, 2, "", "usage: "},
    };
    for (const Case& c : cases) {
        const std::string what = c.arguments.empty() ? "no argument" : c.arguments[0];
        const ToolRun run = runTool(dir, cwd, program, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << what;
        EXPECT_NE(run.out.find(c.out), std::string::npos) << what << ": " << run.out;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << what << ": " << run.err;
        // An unknown option has to bring the usage as well as its own message.
        if (c.exitCode != 0)
            EXPECT_NE(run.err.find("usage: "), std::string::npos) << what;
        EXPECT_TRUE(isEmptyFolder(cwd)) << what;
    }

    // The argument begins with '.', so it isn't taken for an option, and it resolves against
    // `cwd`. This run comes last because it ends the emptiness the cases above check.
    const ToolRun laid = runTool(dir, cwd, program, {"./--data"});
    EXPECT_EQ(laid.exitCode, 0) << laid.err;
    EXPECT_FALSE(isEmptyFolder(cwd / "--data"));
}

TEST(InstallEngineData, PrintsItsUsageAndRefusesOptionsWithoutMakingAFolder)
{
    // The final run copies the generated engine data, so that has to be built beforehand; without
    // it the tool exits with 1.
    ExpectUsageRefusalsAndAFolderNamedLikeAnOption("install-engine-data", ZK_INSTALL_ENGINE_DATA);
}

TEST(StartupWorld, PrintsItsUsageAndRefusesOptionsWithoutWritingAWorld)
{
    ExpectUsageRefusalsAndAFolderNamedLikeAnOption("startup-world", ZK_STARTUP_WORLD);
}

TEST(ConsoleSamples, CountsTheTrianglesOfAReadableFileAndRefusesOthersWithTheReason)
{
    TempDir dir("console-samples-triangles");
    // This run makes the model file that the rest reads, so a failure ends the test here.
    ASSERT_EQ(runTool(dir, dir.path(), ZK_CONSOLE_SAMPLES, {"inputs"}).exitCode, 0);
    const fs::path model = dir.path() / "inputs" / "city_block.zkg";
    const ToolRun counted = runTool(dir, dir.path(), ZK_CONSOLE_SAMPLES, {"--triangles", model.string()});
    EXPECT_EQ(counted.exitCode, 0) << counted.err;
    // stoi reads the number the output begins with and throws when there is none.
    EXPECT_GT(std::stoi(counted.out), 0) << counted.out;
    EXPECT_EQ(counted.err, "");

    dir.write("garbage.zkg", "this is no native model file");
    const std::string whole = fileText(model);
    // The first half of a good file: it begins like a model but ends too early, unlike the
    // garbage, which is wrong from its first byte.
    dir.write("cut.zkg", whole.substr(0, whole.size() / 2));
    struct Case
    {
        std::string file;
        const char* reason;
    };
    const Case cases[] = {
        {dir.file("absent.zkg"), "no such file"},
        {dir.file("inputs"), "not a file"},
        {dir.file("garbage.zkg"), "not a readable native model file"},
        {dir.file("cut.zkg"), ""},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool(dir, dir.path(), ZK_CONSOLE_SAMPLES, {"--triangles", c.file});
        // An input that can't be read gives 1, while a wrong option, checked at the end, gives 2.
        EXPECT_EQ(run.exitCode, 1) << c.file << ": " << run.out;
        EXPECT_EQ(run.out, "") << c.file;
        // rfind from position 0 can match only at the start, so the message has to begin with the
        // program's name and the path as it was given.
        EXPECT_EQ(run.err.rfind("console_samples: " + c.file + ": ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    }

    const ToolRun bogus = runTool(dir, dir.path(), ZK_CONSOLE_SAMPLES, {"--bogus"});
    EXPECT_EQ(bogus.exitCode, 2);
    EXPECT_NE(bogus.err.find("usage: "), std::string::npos);
}

}  // namespace
