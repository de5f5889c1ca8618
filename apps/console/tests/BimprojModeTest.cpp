// The BIM-project upload job: a JSON job file in, "<key>.output" beside it,
// the error text on standard output when it fails.
#include "apps/console/tests/CloudJobFixture.h"

#include <cstdlib>
#include <filesystem>

#include "core/tool/util/CZKTLJson.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "testing/ExternalProgram.h"

namespace {

using ZKSmartTool::CZKTLJson;

// Gives the tests a job file they can vary, a run of the console on it and the parsed result file.
// The service, the job folder and the drawing come from the base fixture.
class BimprojMode : public CloudJobTest
{
protected:
    // A job of the "server" kind converting the drawing; members replaced or,
    // with a null value, removed by the changes.
    std::string writeJob(const std::string& changes = "{}")
    {
        // The starting job is complete, so a test that changes one member sees the effect of that
        // member alone.
        CZKTLJson job;
        job[L"key"] = L"job-1";
        job[L"url"] = CZKTLStrTool::CvtUtf8ToWStr(server.Url());
        job[L"vxmfile"] = CZKTLStrTool::CvtUtf8ToWStr(drawing);
        job[L"projname"] = L"办公楼";
        job[L"type"] = L"server";
        job[L"cvtType"] = 3;
        job[L"appid"] = CZKTLStrTool::CvtUtf8ToWStr(kAppId);
        job[L"secret"] = CZKTLStrTool::CvtUtf8ToWStr(kSecret);
        CZKTLJson change;
        CZKTLJson::Parse(CZKTLStrTool::CvtUtf8ToWStr(changes), change);
        std::vector<std::wstring> keys;
        change.GetObjKeyAry(keys);
        // {"type":"client"} replaces the kind, while {"key":null} takes the member out altogether,
        // which lets a test tell a missing member from a wrong one.
        for (const std::wstring& key : keys) {
            if (change[key.c_str()].IsNull())
                job.RemoveByObjKey(key);
            else
                job[key.c_str()] = change[key.c_str()];
        }
        // Each call writes the same job.json again, so a test must run one job before it writes
        // the next.
        jobs.write("job.json", CZKTLStrTool::CvtWStrToUtf8(job.Serialize()));
        return jobs.file("job.json");
    }
    ConsoleRun upload(const std::string& jobFile) { return run({"--bimproj_upload", "--bimproj_input=" + jobFile}); }
    CZKTLJson result(const std::string& name) const
    {
        CZKTLJson json;
        CZKTLJson::Parse(CZKTLStrTool::CvtUtf8ToWStr(jobs.read(name)), json);
        return json;
    }
};

// Follows a good job from start to end: a silent run with code 0, a result file with the new
// project's id and history, and requests that reached the service.
TEST_F(BimprojMode, ANewBimProjectIsUploadedAndTheResultNamesIt)
{
    const ConsoleRun done = upload(writeJob());
    ASSERT_EQ(done.exitCode, 0) << done.out << done.err;
    EXPECT_EQ(done.out, "");
    const std::string text = jobs.read("job-1.output");
    const CZKTLJson output = result("job-1.output");
    EXPECT_TRUE(output[L"return"].AsBool()) << text;
    // A GUID in text form has 32 hex digits and 4 hyphens.
    EXPECT_EQ(output[L"guid"].AsStr().size(), 36u) << text;
    EXPECT_TRUE(output[L"history"].IsInt()) << "an integer, not a string: " << text;
    EXPECT_GT(static_cast<long long>(output[L"history"]), 0) << "the history the upload made: " << text;
    // Searching backwards from position 0 can match at the start only, which makes this a test for
    // a prefix.
    EXPECT_EQ(text.rfind("{\"guid\":\"", 0), 0u) << "members in sorted order: " << text;
    ExpectSecretNowhere(done);
    EXPECT_GT(server.Journal().size(), 2u) << "the project went up";
}

// Runs one job per row, each with a single member spoilt, and compares exit code, printed text and
// result file. The printed text and the file's error must agree except for the newline.
TEST_F(BimprojMode, EachFaultOfTheJobIsNamedInTheResultAndPrinted)
{
    struct Case
    {
        const char* what;
        std::string changes;
        const char* error;
        const char* resultFile;
        // The fixed text is followed by "：" and the reason it came from.
        bool withReason = false;
    };
    // A missing key leaves nothing in front of ".output", and a key that points outside the folder
    // is reported under that bare name too.
    const Case cases[] = {
        {"no key", R"({"key":null})", "输入的key为空", ".output"},
        {"no package", R"({"vxmfile":null})", "缺少输入参数", "job-1.output"},
        {"a package outside the job folder", R"({"vxmfile":"../elsewhere.dwg"})", "任务文件中的路径超出任务目录",
         "job-1.output"},
        {"an absolute package outside the job folder", R"({"vxmfile":"/etc/hostname"})",
         "任务文件中的路径超出任务目录", "job-1.output"},
        {"a key naming a file elsewhere", R"({"key":"../escaped"})", "任务文件中的路径超出任务目录", ".output"},
        {"a bad service address", R"({"url":"not an address"})", "输入错误的url", "job-1.output"},
        {"a client without cookie", R"({"type":"client"})", "缺少cookie", "job-1.output"},
        {"a server without secret", R"({"secret":null})", "缺少appid或secret", "job-1.output"},
        {"a refused login", R"({"secret":"wrong"})", "登录失败", "job-1.output", true},
        {"a service that cannot be reached", R"({"url":"http://127.0.0.1:9"})", "登录失败", "job-1.output", true},
        {"an unknown kind", R"({"type":"desktop"})", "type设置错误", "job-1.output"},
        {"an update of an absent project", R"({"guid":"0b7c0000-0000-4000-8000-000000000001"})",
         "更新的bim工程不存在", "job-1.output"},
        {"a package the import cannot read", R"({"cvtType":2})", "vxm转换失败", "job-1.output", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share result files, so an older one must go first or it could stand in for a
        // result that was never written.
        std::filesystem::remove(jobs.path() / c.resultFile);
        // The count before the run is what shows later that a refused job sent no request.
        const std::size_t requests = server.Journal().size();
        const ConsoleRun failed = upload(writeJob(c.changes));
        EXPECT_EQ(failed.exitCode, 1);
        // A row with a reason expects the fixed text and the colon as a prefix; the others expect
        // the fixed text and a newline as the whole output.
        const std::string printed = c.withReason ? std::string(c.error) + "：" : std::string(c.error) + "\n";
        EXPECT_EQ(failed.out.rfind(printed, 0), 0u) << failed.out;
        if (c.withReason) {
            // One character beyond the prefix could be just the newline, so at least two are
            // required.
            EXPECT_GT(failed.out.size(), printed.size() + 1) << "a reason follows: " << failed.out;
        } else {
            EXPECT_EQ(failed.out, printed);
        }
        const CZKTLJson output = result(c.resultFile);
        EXPECT_FALSE(output[L"return"].AsBool());
        EXPECT_EQ(output[L"error"].AsStr() + L"\n", CZKTLStrTool::CvtUtf8ToWStr(failed.out));
        // As a std::string the text is compared by content; two char pointers would be compared by
        // address.
        const std::string error = c.error;
        if (error == "缺少appid或secret" || error == "任务文件中的路径超出任务目录") {
            EXPECT_EQ(server.Journal().size(), requests) << "refused before any request";
        }
        ExpectSecretNowhere(failed);
    }
    // "../escaped" would resolve to the parent of the job folder, so that is where a file must not
    // appear.
    EXPECT_FALSE(std::filesystem::exists(jobs.path().parent_path() / "escaped.output"));
}

// Points the console at a copy of the reader script that lies apart from its packages, and expects
// the message to name the cause and the folder to repair.
TEST_F(BimprojMode, ADrawingWhoseReaderMissesItsModulesNamesWhy)
{
    // The reader script alone, without the packages it imports.
    jobs.write("reader/dwg-read.mjs", fileText(DWGWORKS_HELPER_SCRIPT));
    ASSERT_EQ(setenv("ZK_DWGWORKS_HELPER", jobs.file("reader/dwg-read.mjs").c_str(), 1), 0);
    const ConsoleRun failed = upload(writeJob());
    // Unset right after the run, so that later tests in this process get the usual reader again.
    unsetenv("ZK_DWGWORKS_HELPER");
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.out.rfind("vxm转换失败：cannot read the drawing ", 0), 0u) << failed.out;
    EXPECT_NE(failed.out.find("the DWG reader package cannot be loaded (npm ci in " + jobs.file("reader")),
              std::string::npos)
        << failed.out;
    EXPECT_EQ(result("job-1.output")[L"error"].AsStr() + L"\n", CZKTLStrTool::CvtUtf8ToWStr(failed.out));
}

// Feeds the console things that are not a JSON object: broken text, an array, a missing file and a
// folder. The error is the one for a missing key, with the cause after it.
TEST_F(BimprojMode, AJobFileWithoutAnObjectNamesWhyAfterTheMissingKey)
{
    jobs.write("garbage.json", "{\"key\": \"job-1\", ");
    jobs.write("list.json", "[1, 2]");
    std::filesystem::create_directories(jobs.path() / "folder.json");
    struct Case
    {
        std::string file;
        const char* reason;
    };
    const Case cases[] = {
        {jobs.file("garbage.json"), "holds no JSON object"},
        {jobs.file("list.json"), "holds no JSON object"},
        {jobs.file("absent.json"), "cannot read "},
        {jobs.file("folder.json"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Without a readable key the result has the bare name, and the cases share it.
        std::filesystem::remove(jobs.path() / ".output");
        const ConsoleRun failed = upload(c.file);
        EXPECT_EQ(failed.exitCode, 1);
        EXPECT_EQ(failed.out.rfind("输入的key为空：", 0), 0u) << failed.out;
        EXPECT_NE(failed.out.find(c.reason), std::string::npos) << failed.out;
        EXPECT_EQ(result(".output")[L"error"].AsStr() + L"\n", CZKTLStrTool::CvtUtf8ToWStr(failed.out));
    }
}

TEST_F(BimprojMode, AFailedUploadNamesTheServicesReason)
{
    // The fault answers POST requests with status 500. The expected text is that of the upload, so
    // the job has to get through login and conversion first.
    ArmFault(R"({"method":"POST","pathPrefix":"/","count":100,"status":500})");
    const ConsoleRun failed = upload(writeJob());
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.out.rfind("上传失败：", 0), 0u) << failed.out;
    EXPECT_FALSE(result("job-1.output")[L"return"].AsBool());
    ExpectSecretNowhere(failed);
}

}  // namespace
