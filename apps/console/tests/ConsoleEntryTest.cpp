// The program's flags, version, mode order and exit codes, as a caller sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "apps/console/tests/ConsoleProcess.h"
#include "testing/ExternalProgram.h"
#include "testing/TempDir.h"

namespace {

// One expected row of the help output. defaultValue is the text as printed, so an empty string
// default is written here as two quote characters.
struct FlagHelp
{
    const char* name;
    const char* type;
    const char* defaultValue;
    const char* help;
};

// Definition order; the help output lists them by name.
const FlagHelp kFlags[] = {
    {"test", "bool", "false", "是否开启测试"},
    {"unigine_import", "bool", "false", "是否开启unigine导入"},
    {"unigine_data_path", "string", "\"\"", "unigine路径"},
    {"unigine_proj_id", "string", "\"\"", "工程ID"},
    {"unigine_proj_center_pt", "string", "\"\"", "工程中心点位置"},
    {"unigine_lmt_width", "uint32", "0", "限制图片的宽度"},
    {"unigine_lmt_height", "uint32", "0", "限制图片的高度"},
    {"outline_mod", "bool", "false", "是否开启转换概要模型"},
    {"outline_mod_pattern", "bool", "false", "是否按Mesh"},
    {"outline_mod_input", "string", "\"\"", "概要模型转换输入文件"},
    {"outline_mod_output", "string", "\"\"", "概要模型转换输出文件"},
    {"terrain_cvt", "bool", "false", "是否开启geotif生成地形"},
    {"terrain_input", "string", "\"\"", "输入tif地形图片"},
    {"terrain_output_dir", "string", "\"\"", "输出地形文件夹"},
    {"terrain_task_url", "string", "\"\"", "taskurl"},
    {"terrain_task_id", "string", "\"\"", "taskid"},
    {"bimproj_upload", "bool", "false", "是否开启上传vxm至bimproj"},
    {"bimproj_input", "string", "\"\"", "输入json文件"},
    {"vxm_cvt", "bool", "false", "是否开启vxm模型转化上传"},
    {"vxm_id", "string", "\"\"", "任务id"},
    {"vxm_appid", "string", "\"\"", "appid"},
    {"vxm_secret", "string", "\"\"", "secret"},
    {"vxm_url", "string", "\"\"", "输入上传的url"},
    {"vxm_file", "string", "\"\"", "输入vxm文件路径"},
    {"vxm_cvt_type", "int32", "1", "1是分级加载，2是静态模型，3是DWG模型"},
    {"vxm_cvt_option", "int32", "1", "1是效果优先，3是性能优先"},
    {"vxm_inner", "int32", "0", "标志内外网oss，用于加速文件上传"},
};

// The lines of the help section of the program's own flags, a wrapped line
// joined to the line before it with one space.
std::vector<std::string> ownFlagLines(const std::string& help)
{
    const std::string heading = "apps/console/main.cpp:\n";
    const auto start = help.find(heading);
    // An empty result makes the comparison with the expected rows fail, so a missing section
    // cannot pass unnoticed.
    if (start == std::string::npos)
        return {};
    std::vector<std::string> lines;
    std::istringstream section(help.substr(start + heading.size()));
    // The first empty line ends the section, which keeps whatever the help prints after it out of
    // the comparison.
    for (std::string line; std::getline(section, line) && !line.empty();) {
        // Four spaces and a dash start a new flag; other lines continue the one before. The check
        // for an empty list sends the first line to push_back whatever it looks like, since back()
        // on an empty vector is undefined.
        if (line.rfind("    -", 0) == 0 || lines.empty())
            lines.push_back(line);
        else
            lines.back() += " " + line.substr(line.find_first_not_of(' '));
    }
    return lines;
}

TEST(ConsoleEntry, HelpListsTheProgramsFlagsWithTypeDefaultAndHelpText)
{
    TempDir dir("console-help");
    const ConsoleRun run = runConsole(dir, {"--help"});
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("usage："), std::string::npos) << run.out;

    std::vector<std::string> expected;
    // Builds each row as the help prints it once unwrapped. For the first entry this gives "
    // -test (是否开启测试) type: bool default: false".
    for (const FlagHelp& flag : kFlags)
        expected.push_back(std::string("    -") + flag.name + " (" + flag.help + ") type: " + flag.type +
                           " default: " + flag.defaultValue);
    // The rows share the same first five characters, so sorting whole lines sorts by name. A space
    // sorts before an underscore, which puts vxm_cvt ahead of vxm_cvt_option.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ownFlagLines(run.out), expected) << run.out;
}

TEST(ConsoleEntry, ReportsItsVersion)
{
    TempDir dir("console-version");
    const ConsoleRun run = runConsole(dir, {"--version"});
    EXPECT_EQ(run.exitCode, 0);
    // The match is exact, so raising the program's version means changing this text too.
    EXPECT_EQ(run.out, "ZKSmartConsole version 2.0.2\n");
}

TEST(ConsoleEntry, RunsTheFirstModeSetAndExitsWithItsCode)
{
    TempDir dir("console-modes");
    const std::string terrainDir = dir.file("terrain");
    // One command line with the result it must give. A row that leaves out the reason expects
    // nothing on standard error.
    struct Case
    {
        const char* what;
        std::vector<std::string> arguments;
        const char* out;
        int exitCode;
        // The reason on standard error after a fixed failure line; none when empty.
        const char* reason = "";
    };
    // Rows that set two modes show the order of precedence: with both --outline_mod and
    // --terrain_cvt the outline failure line is the whole output, so the terrain mode did not run
    // after it. Rows without a mode must end quietly with 0, even when a parameter names a file
    // that does not exist.
    const Case cases[] = {
        {"no mode", {}, "", 0},
        {"a parameter without its mode", {"--outline_mod_input=absent.zkg"}, "", 0},
        {"test before vxm", {"--test", "--vxm_cvt", "--vxm_file=absent.vxm"}, "", 0},
        {"outline before terrain",
         {"--outline_mod", "--terrain_cvt", "--terrain_input=absent.tif", "--terrain_output_dir=" + terrainDir},
         "cvt outline mod error\n", 1, "no output file given"},
        {"unigine import without a centre point",
         {"--unigine_import", "--unigine_data_path=/data", "--unigine_proj_id=p1"}, "unigine import param undefine\n",
         1},
        {"unigine import without a data path",
         {"-unigine_import=true", "-unigine_proj_id=p1", "-unigine_proj_center_pt={}"},
         "unigine import param undefine\n", 1},
        {"terrain without an output folder", {"--terrain_cvt", "--terrain_input=absent.tif"}, "cvt terrain error\n", 1,
         "no output folder given"},
        {"terrain without an input", {"--terrain_cvt", "--terrain_output_dir=" + terrainDir}, "cvt terrain error\n", 1,
         "no input raster given"},
        {"outline without paths", {"--outline_mod"}, "cvt outline mod error\n", 1, "no output file given"},
        {"vxm with a bad service address", {"--vxm_cvt", "--vxm_id=j1", "--vxm_url=not an address", "--vxm_inner=2"},
         "[trans]{\"id\":\"j1\",\"msg\":\"执行失败:输入错误的url\",\"projectId\":\"\",\"status\":-1}\n", 1},
        {"bimproj without a job file", {"--bimproj_upload"}, "输入的key为空：no job file given\n", 1},
    };
    for (const Case& c : cases) {
        const ConsoleRun run = runConsole(dir, c.arguments);
        EXPECT_EQ(run.out, c.out) << c.what;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what;
        // Standard error has to match in full. A reason such as "no output file given" is expected
        // with one newline after it and nothing else around it.
        EXPECT_EQ(run.err, *c.reason ? std::string(c.reason) + "\n" : std::string()) << c.what;
    }
    // Two rows above pass this folder, one where the outline mode wins and one where the terrain
    // input is missing. Neither may create it.
    EXPECT_FALSE(std::filesystem::exists(terrainDir));
}

TEST(ConsoleEntry, LeavesUnknownFlagsAndBadValuesToGflags)
{
    TempDir dir("console-bad-flags");
    struct Case
    {
        std::vector<std::string> arguments;
        const char* error;
    };
    // One flag that is not defined and one defined flag whose value does not parse as its type.
    // Both must stop the program before a mode prints anything to standard output.
    for (const Case& c : {Case{{"--no_such_flag"}, "unknown command line flag 'no_such_flag'"},
                          Case{{"--vxm_inner=two"}, "illegal value 'two' specified for int32 flag 'vxm_inner'"}}) {
        const ConsoleRun run = runConsole(dir, c.arguments);
        EXPECT_NE(run.exitCode, 0) << c.error;
        EXPECT_EQ(run.out, "") << c.error;
        // Looks for the message as a part of the stream, so other text that gflags prints around
        // it does not matter.
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    }
}

// Sets an environment variable that the program started next inherits.
class ScopedEnvironment
{
public:
    // The last argument makes setenv replace a value that is already set.
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
    // Removes the variable instead of putting an earlier value back, so a test should not nest two
    // of these for the same name.
    ~ScopedEnvironment() { unsetenv(name_); }
    // A copy would unset the variable when it is destroyed, while the original still counts on it.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Holds the pointer and not the text, so the name must outlive the object. The tests pass
    // string literals, which do.
    const char* name_;
};

TEST(ConsoleEntry, TestImportOfAnAbsentFileDoesNothing)
{
    TempDir dir("console-test-import");
    const std::string dataFolder = consoleFolder() + "data";
    // The closing check means something only if the folder is absent beforehand. A "data" folder
    // left beside the built program by another run stops the test here.
    ASSERT_FALSE(std::filesystem::exists(dataFolder));
    for (const std::string& file : {std::string(), dir.file("absent\\8#.zkg")}) {
        // Lives for one turn of the loop, so the variable is unset again before the next value is
        // tried.
        const ScopedEnvironment setting("ZK_CONSOLE_TEST_ZKG", file);
        const ConsoleRun run = runConsole(dir, {"--test"});
        EXPECT_EQ(run.exitCode, 0) << file;
        EXPECT_EQ(run.out, "") << file;
        EXPECT_EQ(run.err, "") << file;
    }
    // Finding no file to import must also leave no project folder behind, not merely print
    // nothing.
    EXPECT_FALSE(std::filesystem::exists(dataFolder));
}

TEST(ConsoleEntry, TestImportOfAPresentFileMakesAProjectBesideTheProgram)
{
    TempDir dir("console-test-import");
    // Makes the sample models with a separate program. If that fails, its log becomes the failure
    // message and the import is not tried.
    ASSERT_EQ(runProgram({ZK_CONSOLE_SAMPLES, dir.file("inputs")}, dir.path() / "samples.log"), 0)
        << fileText(dir.path() / "samples.log");
    // A copy of the program, so that its "data" folder is the test's.
    const std::string program = dir.file("bin/ZKSmartConsole");
    // copy_file does not create missing parent folders, so "bin" has to exist first.
    std::filesystem::create_directories(dir.path() / "bin");
    std::filesystem::copy_file(ZK_CONSOLE_PROGRAM, program);
    const ScopedEnvironment setting("ZK_CONSOLE_TEST_ZKG", dir.file("inputs/city_block.zkg"));
    const ConsoleRun run = runConsoleProgram(program, dir, {"--test"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    std::vector<std::filesystem::path> projects;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "bin" / "data"))
        projects.push_back(entry.path());
    // Stops the test here on any other count, because projects[0] is read below.
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0].filename().string().rfind("proj_", 0), 0u) << projects[0];
    EXPECT_TRUE(std::filesystem::exists(projects[0] / "projdata.db3"));
    std::size_t files = 0;
    // projdata.db3 is itself one regular file of this count, so a total above 1 requires at least
    // one more file in the project.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(projects[0]))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_GT(files, 1u) << "the model's files beside the store";
}

}  // namespace
