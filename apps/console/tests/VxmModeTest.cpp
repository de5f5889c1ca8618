// The package job as its runner sees it: "[trans]" status lines on standard
// output, one JSON object each, and the exit code.
#include "apps/console/tests/CloudJobFixture.h"

#include <chrono>
#include <cstdlib>

#include "core/db/import/tests/PackageWriter.h"
#include "core/tool/util/CZKTLJson.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "testing/db/ZkgCityBlock.h"

namespace {

using ZKSmartTool::CZKTLJson;

constexpr const char* kPrefix = "[trans]";

// Every line of the output as its JSON object; a line that is no status line fails.
std::vector<CZKTLJson> statusLines(const std::string& out)
{
    std::vector<CZKTLJson> lines;
    std::size_t start = 0;
    // start is the position after the last line end. For "a\nb\n" the lines are "a" and "b" and
    // start ends at 4, the size; a last line without its line end would leave start short of it.
    for (std::size_t end = out.find('\n'); end != std::string::npos; start = end + 1, end = out.find('\n', start)) {
        const std::string line = out.substr(start, end - start);
        EXPECT_EQ(line.rfind(kPrefix, 0), 0u) << line;
        CZKTLJson json;
        CZKTLJson::Parse(CZKTLStrTool::CvtUtf8ToWStr(line.substr(std::string(kPrefix).size())), json);
        EXPECT_TRUE(json.IsObject()) << line;
        lines.push_back(json);
    }
    EXPECT_EQ(start, out.size()) << "the output ends with a line end";
    return lines;
}

// convert() runs a job and checkLines() holds the rules common to its outcomes; a test adds only
// what is particular to its case.
class VxmMode : public CloudJobTest
{
protected:
    // The tests pass type 3 with a drawing and 2 with a package.
    ConsoleRun convert(const std::string& file, int type, const std::string& secret = kSecret)
    {
        return run({"--vxm_cvt", "--vxm_id=job-7", "--vxm_appid=" + std::string(kAppId), "--vxm_secret=" + secret,
                    "--vxm_url=" + server.Url(), "--vxm_file=" + file, "--vxm_cvt_type=" + std::to_string(type)});
    }

    // The lines of a run: running lines whose progress never goes back, then
    // the final line; returns the lines.
    std::vector<CZKTLJson> checkLines(const ConsoleRun& run, int finalStatus)
    {
        const std::vector<CZKTLJson> lines = statusLines(run.out);
        if (lines.empty()) {
            // The empty list goes back to the caller, so a test must assert on the size before it
            // uses front(), back() or an index.
            ADD_FAILURE() << "no status line";
            return lines;
        }
        // Starting at -1 lets the first line report 0. After that each value must be higher: 0,
        // 10, 10 fails at the third line.
        int last = -1;
        // Stops before the last line, which has its own checks below. A job that prints a single
        // line skips the loop.
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            EXPECT_EQ(lines[i][L"status"].AsInt(), 0);
            EXPECT_EQ(lines[i][L"msg"].AsStr(), L"执行中");
            const int progress = lines[i][L"progress"].AsInt();
            EXPECT_GT(progress, last) << "progress never goes back or repeats";
            // 100 is left to the final line, so a running line may reach 99 at most.
            EXPECT_LE(progress, 99);
            last = progress;
        }
        const CZKTLJson& final = lines.back();
        EXPECT_EQ(final[L"id"].AsStr(), L"job-7");
        EXPECT_EQ(final[L"status"].AsInt(), finalStatus);
        // Status 1 goes with exit code 0, and the failure status -1 with exit code 1.
        EXPECT_EQ(run.exitCode, finalStatus == 1 ? 0 : 1);
        EXPECT_EQ(run.err, "");
        ExpectSecretNowhere(run);
        return lines;
    }
};

TEST_F(VxmMode, ADrawingIsConvertedAndUploadedWithRisingProgress)
{
    const ConsoleRun done = convert(drawing, 3);
    const std::vector<CZKTLJson> lines = checkLines(done, 1);
    // Needs the upload's line and the final one, so front() and back() are different lines.
    ASSERT_GE(lines.size(), 2u) << done.out;
    // A drawing prints no conversion lines: the upload's 60 comes first.
    EXPECT_EQ(lines.front()[L"progress"].AsInt(), 60);
    EXPECT_EQ(lines.back()[L"progress"].AsInt(), 100);
    EXPECT_EQ(lines.back()[L"msg"].AsStr(), L"执行成功");
    const std::wstring projectId = lines.back()[L"projectId"].AsStr();
    EXPECT_EQ(projectId.size(), 36u);
    // The id is already known when the first line is printed and stays the same to the end.
    for (const CZKTLJson& line : lines)
        EXPECT_EQ(line[L"projectId"].AsStr(), projectId);
    // The members in the JSON value's sorted order.
    EXPECT_EQ(done.out.rfind("[trans]{\"id\":\"job-7\",\"msg\":\"执行成功\",\"progress\":100,\"projectId\":\""), 
              done.out.rfind("[trans]"));
    EXPECT_GT(CountRoute("/v1.0/service/uc/auth/token"), 0u);
    EXPECT_GT(server.Journal().size(), 2u) << "the project went up";
}

TEST_F(VxmMode, APackageIsConvertedWithItsOwnProgressThenUploaded)
{
    ZKSmartDB::testing::SZkgCityBlock block;
    block.columns = 1;
    const std::string folder = ImportTest::WritePackageFiles(jobs, "tower", {block.Components()});
    // The package's files are written into a folder and then packed; the wide path that comes back
    // is turned into UTF-8 for the command line.
    const std::wstring package = ImportTest::PackFolder(folder);
    const ConsoleRun done = convert(CZKTLStrTool::CvtWStrToUtf8(package), 2);
    const std::vector<CZKTLJson> lines = checkLines(done, 1);
    // One conversion line, the upload's 60 and the final line are the least that the checks below
    // can work on.
    ASSERT_GE(lines.size(), 3u) << done.out;
    // Conversion lines up to 50, then the upload's from 60, then the final 100.
    std::size_t upload = 0;
    // Walks to the first line at 60 or more. With 10, 50, 60, 100 it stops at index 2; a 55 would
    // fail the limit of 50. The bound keeps the index on the last line at the latest.
    while (upload + 1 < lines.size() && lines[upload][L"progress"].AsInt() < 60)
        EXPECT_LE(lines[upload++][L"progress"].AsInt(), 50);
    EXPECT_GT(upload, 0u) << "the conversion reported its progress: " << done.out;
    EXPECT_EQ(lines[upload][L"progress"].AsInt(), 60) << done.out;
    EXPECT_EQ(lines.back()[L"progress"].AsInt(), 100);
}

TEST_F(VxmMode, ARefusedLoginPrintsOneFailureLineWithoutProject)
{
    const ConsoleRun refused = convert(drawing, 3, "not-the-secret");
    const std::vector<CZKTLJson> lines = checkLines(refused, -1);
    ASSERT_EQ(lines.size(), 1u) << refused.out;
    EXPECT_EQ(lines[0][L"projectId"].AsStr(), L"");
    // A failure line has no progress member at all, which is why checkLines() reads progress from
    // the running lines only.
    EXPECT_FALSE(lines[0].HasObjKey(L"progress"));
    EXPECT_EQ(lines[0][L"msg"].AsStr().rfind(L"执行失败:", 0), 0u);
    EXPECT_GT(lines[0][L"msg"].AsStr().size(), std::wstring(L"执行失败:").size()) << "the service's reason follows";
}

// The secret off the command line: from a flag file or from the environment,
// as gflags reads them. A login with it goes through, so the job fails only
// on the package.
TEST_F(VxmMode, TakesTheSecretFromAFlagFileOrTheEnvironment)
{
    // Plain text in place of a package makes the job stop at the conversion, which comes after the
    // login, so the message tells whether the secret was taken.
    jobs.write("city.vxm", "not a package");
    // Outside the folders that must not hold the secret.
    const TempDir flags("console-secret-flags");
    flags.write("secret.flags", "--vxm_secret=" + std::string(kSecret) + "\n");
    const std::vector<std::string> common = {"--vxm_cvt", "--vxm_id=job-7", "--vxm_appid=" + std::string(kAppId),
                                             "--vxm_url=" + server.Url(), "--vxm_file=" + jobs.file("city.vxm"),
                                             "--vxm_cvt_type=2"};
    struct Case
    {
        const char* what;
        std::string argument;
        bool fromEnvironment;
    };
    const Case cases[] = {
        {"a flag file", "--flagfile=" + flags.file("secret.flags"), false},
        {"the environment", "--fromenv=vxm_secret", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set in the test's own process, from which the child inherits it.
        if (c.fromEnvironment)
            setenv("FLAGS_vxm_secret", kSecret, 1);
        std::vector<std::string> arguments = common;
        arguments.push_back(c.argument);
        const ConsoleRun failed = run(arguments);
        // Cleared before any check, since a failing ASSERT returns at once and would leave the
        // variable set for later tests. Clearing an unset variable does no harm.
        unsetenv("FLAGS_vxm_secret");
        const std::vector<CZKTLJson> lines = checkLines(failed, -1);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back()[L"msg"].AsStr(), L"执行失败:转化失败") << "logged in: " << failed.out;
    }
}

TEST_F(VxmMode, APackageTheImportCannotConvertFailsAndLeavesNoProject)
{
    jobs.write("city.vxm", "not a package");
    const ConsoleRun failed = convert(jobs.file("city.vxm"), 2);
    const std::vector<CZKTLJson> lines = checkLines(failed, -1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()[L"msg"].AsStr(), L"执行失败:转化失败");
    // The id is there although the conversion failed, unlike after a refused login: it is settled
    // between the login and the conversion.
    EXPECT_EQ(lines.back()[L"projectId"].AsStr().size(), 36u);
}

TEST_F(VxmMode, ServiceFaultsEndInAFailureLineWithoutHanging)
{
    struct Case
    {
        const char* what;
        std::string fault;  // empty: the service is gone
    };
    // The stopped service must stay the last case, as nothing starts it again. The count of 100
    // keeps POST requests failing when more than one is sent.
    const Case cases[] = {
        {"login answered with 500", R"({"method":"GET","pathPrefix":"/v1.0/service/uc/auth","count":1,"status":500})"},
        {"login dropped by the service",
         R"({"method":"GET","pathPrefix":"/v1.0/service/uc/auth","count":1,"envelope":{"code":401,"msg":"session dropped"}})"},
        {"uploads answered with 500", R"({"method":"POST","pathPrefix":"/","count":100,"status":500})"},
        {"the service gone", ""},
    };
    for (const Case& c : cases) {
        // Names the case in failures reported from checkLines() as well.
        SCOPED_TRACE(c.what);
        if (c.fault.empty())
            server.Stop();
        else
            ArmFault(c.fault);
        const auto start = std::chrono::steady_clock::now();
        const ConsoleRun failed = convert(drawing, 3);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
        const std::vector<CZKTLJson> lines = checkLines(failed, -1);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back()[L"msg"].AsStr().rfind(L"执行失败:", 0), 0u);
        // Removes what is left of a fault, such as the unused part of the 100, before the next
        // case. A stopped service cannot be asked.
        if (!c.fault.empty())
            server.Admin("DELETE", "/_admin/faults");
    }
}

}  // namespace
