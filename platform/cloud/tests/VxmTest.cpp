#include <signal.h>
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/cloud/tests/ConversionTestSupport.h"
#include "testing/ProcessState.h"

using namespace LocalCloud::testing;

namespace {

// One conversion takes 10000 seconds of service time, so 100 seconds are one percent. The session
// idle limit of 100000 lies well above the 35000 seconds that the longest test advances.
class TimedConversions : public ConversionTest
{
protected:
    void SetUp() override
    {
        // The base comes first: the settings and the project below are sent to the server it
        // brings up.
        ConversionTest::SetUp();
        // Long runs: the seconds that really pass during a test hardly move the progress.
        ASSERT_EQ(configure(R"({"vxmMode":"timed","vxmSeconds":10000,"sessionIdleSeconds":100000})"), 200);
        bimProject("b1");
    }
};

TEST_F(TimedConversions, PackagesQueueThenConvertOneAtATimeOnTheServiceClock)
{
    // A save names a package that must have arrived with that path and digest.
    const auto md5 = md5Hex("no such upload");
    // The digest is well formed but nothing was uploaded under it, so the save finds no package
    // and starts no conversion.
    const auto unsaved = editor("POST", "/rf/vxm/save?&access_token=", record("b1", "b1/a0/Lost.vxm", md5));
    EXPECT_EQ(codeOf(unsaved), 404);
    EXPECT_FALSE(unsaved.has_field("data"));

    const auto tower = convert("b1", "b1/a1/Tower A.vxm", "tower package");
    const auto annex = convert("b1", "b1/a2/Annex.vxm", "annex package");
    ASSERT_FALSE(tower.empty());
    ASSERT_FALSE(annex.empty());
    EXPECT_NE(tower, annex);
    // The first number is the state, the second the place in the queue. States seen in these tests
    // are 2 converted, 3 running, 4 failed and 6 waiting; "6 1" is the first in line, and a
    // running one has place 0.
    EXPECT_EQ(listed("b1", tower), "3 0");
    EXPECT_EQ(listed("b1", annex), "6 1");
    EXPECT_EQ(progress(tower), 0);
    EXPECT_EQ(progress(annex), 0);
    const auto entry = editor("GET", "/rf/vxm/trans/bim?&access_token=&projectId=b1").at("data").at(0);
    EXPECT_EQ(entry.at("name").as_string(), "Tower A");
    EXPECT_EQ(entry.at("projectId").as_string(), "b1");
    EXPECT_EQ(entry.at("oldModelId").as_string(), "");

    // 4000 of 10000 seconds make 40 percent; the next 6000 complete the run.
    advance(4000);
    EXPECT_EQ(progress(tower), 40);
    advance(6000);
    EXPECT_EQ(progress(tower), 100);
    // A converted package leaves this list and appears among the project's models. The next one
    // starts at that same moment, from 0.
    EXPECT_EQ(listed("b1", tower), "");
    EXPECT_EQ(listed("b1", annex), "3 0");
    EXPECT_EQ(progress(annex), 0);
    EXPECT_EQ(models("b1"), tower);
    // More than the annex needs, so it is finished and nothing is left to run.
    advance(15000);
    EXPECT_EQ(models("b1"), tower + " " + annex);
    const auto model = editor("POST", "/bp/project/findVxmVoByBimIds?&access_token=", R"(["b1"])").at("data").at(0);
    EXPECT_EQ(model.at("path").as_string(), "b1/a1/Tower A.vxm");
    EXPECT_EQ(model.at("md5").as_string(), md5Hex("tower package"));
    EXPECT_EQ(model.at("type").as_string(), "1");
    EXPECT_EQ(model.at("modelProjectId").as_string(), "");

    // A new package of the converted tower replaces it once it is converted itself.
    EXPECT_EQ(convert("b1", "b1/a3/Tower A.vxm", "tower package 2", "no-such-model"), "");
    // The last argument names the model to replace. An unknown one, as just above, gives no
    // conversion id.
    const auto update = convert("b1", "b1/a3/Tower A.vxm", "tower package 2", tower);
    ASSERT_FALSE(update.empty());
    // The old model stays in use while its successor is still being converted.
    EXPECT_EQ(models("b1"), tower + " " + annex);
    advance(10000);
    // The tower's old entry is gone and the update stands last, after the annex.
    EXPECT_EQ(models("b1"), annex + " " + update);
    // A finished conversion still exists but can no longer be cancelled, hence 409; one already
    // cancelled gives 404.
    EXPECT_EQ(cancel(update), 409);
}

TEST_F(TimedConversions, CancelTakesQueuedRunningAndFailedConversionsOnly)
{
    const auto first = convert("b1", "b1/a1/First.vxm", "first");
    const auto second = convert("b1", "b1/a2/Second.vxm", "second");
    const auto third = convert("b1", "b1/a3/Third.vxm", "third");
    advance(30);
    EXPECT_EQ(cancel(second, "/"), 200);
    // With the second gone, the third moves up to the first place in the queue.
    EXPECT_EQ(listed("b1", third), "6 1");
    EXPECT_EQ(cancel(first), 200);
    // The next one starts when the running one is cancelled.
    EXPECT_EQ(listed("b1", third), "3 0");
    EXPECT_EQ(progress(third), 0);
    // A cancelled conversion is removed, not marked: its progress has no data and a second cancel
    // finds nothing.
    EXPECT_EQ(editor("GET", "/rf/vxm/progress?&access_token=&id=" + first).has_field("data"), false);
    EXPECT_EQ(cancel(first), 404);

    // Manual mode lets the admin route fail the running conversion with a message of the test's
    // choice.
    ASSERT_EQ(configure(R"({"vxmMode":"manual"})"), 200);
    ASSERT_EQ(server_.Admin("POST", "/_admin/vxm/" + third, R"({"status":"4","msg":"bad geometry"})").status, 200);
    const auto failed = editor("GET", "/rf/vxm/trans/bim/failList?&access_token=&projectId=b1").at("data");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed.at(0).at("id").as_string(), third);
    EXPECT_EQ(failed.at(0).at("name").as_string(), "Third");
    EXPECT_EQ(failed.at(0).at("msg").as_string(), "bad geometry");
    // The same message must reach both the user's list of failures and the admin view.
    EXPECT_EQ(inspected("b1", third).at("error").as_string(), "bad geometry");
    // A failed conversion stays listed until it is cancelled, which also clears it from the
    // failures.
    EXPECT_EQ(listed("b1", third), "4 0");
    EXPECT_EQ(cancel(third), 200);
    EXPECT_EQ(editor("GET", "/rf/vxm/trans/bim/failList?&access_token=&projectId=b1").at("data").size(), 0u);
}

TEST_F(TimedConversions, ManualModeMovesOnlyByTheAdminRoute)
{
    ASSERT_EQ(configure(R"({"vxmMode":"manual"})"), 200);
    const auto id = convert("b1", "b1/a1/Hall.vxm", "hall");
    // Time alone starts nothing here, so even a conversion with an empty queue before it keeps
    // waiting.
    advance(1000);
    EXPECT_EQ(listed("b1", id), "6 1");
    struct Step
    {
        std::string body;
        int code;
        std::string listed;
        int progress;
    };
    // The steps build on each other. The two refused ones must leave state and progress as the
    // first step set them; the last takes the conversion off the list and puts its progress at 100
    // without being given a number.
    const Step steps[] = {
        {R"({"status":"3","progress":30})", 200, "3 0", 30},
        {R"({"status":"3","progress":101})", 400, "3 0", 30},
        {R"({"status":"5"})", 400, "3 0", 30},
        {R"({"status":"2"})", 200, "", 100},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(codeOf(JsonOf(server_.Admin("POST", "/_admin/vxm/" + id, step.body))), step.code) << step.body;
        EXPECT_EQ(listed("b1", id), step.listed) << step.body;
        EXPECT_EQ(progress(id), step.progress) << step.body;
    }
    EXPECT_EQ(models("b1"), id);
    EXPECT_EQ(codeOf(JsonOf(server_.Admin("POST", "/_admin/vxm/no-such-id", R"({"status":"2"})"))), 404);
}

TEST_F(TimedConversions, RequestsStayWithinTheEnterpriseAndThePackagePath)
{
    bimProject("theirs", otherToken);
    ASSERT_EQ(codeOf(call("POST", "/bp/project/batchInsert", R"([{"id":"c1","name":"City","type":"CIM"}])")), 200);
    const auto id = convert("b1", "b1/a1/Hall.vxm", "hall");
    // Nothing is uploaded with this digest. The overlong name at the end still gets 400, not the
    // 404 of a missing package, so the name is checked first.
    const std::string md5 = md5Hex("x");
    struct Case
    {
        std::string target;
        std::string token;
        int code;
    };
    // Another enterprise's token gives 403 for a project or conversion that exists. A project that
    // is unknown, or of type CIM like c1, gives 404. The path must lie below the project's own id
    // without "..", and the digest must be well formed, or the answer is 400. An empty token gives
    // 40014.
    const Case cases[] = {
        {"/rf/vxm/upload/url?&projectId=b1&md5=" + md5 + "&path=b1%2Fa%2Fx.vxm", otherToken, 403},
        {"/rf/vxm/upload/url?&projectId=c1&md5=" + md5 + "&path=c1%2Fa%2Fx.vxm", demoToken, 404},
        {"/rf/vxm/upload/url?&projectId=none&md5=" + md5 + "&path=none%2Fx.vxm", demoToken, 404},
        {"/rf/vxm/upload/url?&projectId=b1&md5=" + md5 + "&path=other%2Fx.vxm", demoToken, 400},
        {"/rf/vxm/upload/url?&projectId=b1&md5=" + md5 + "&path=b1%2F..%2Fx.vxm", demoToken, 400},
        {"/rf/vxm/upload/url?&projectId=b1&md5=XYZ&path=b1%2Fx.vxm", demoToken, 400},
        {"/rf/vxm/upload/url?&projectId=b1&md5=" + md5 + "&path=b1%2Fx.vxm", "", 40014},
        {"/rf/vxm/trans/bim?projectId=b1", otherToken, 403},
        {"/rf/vxm/trans/bim?projectId=none", demoToken, 404},
        {"/rf/vxm/trans/bim/failList?projectId=b1", otherToken, 403},
        {"/rf/vxm/progress?id=" + id, otherToken, 403},
        {"/rf//vxm/cancel/" + id, otherToken, 403},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codeOf(call("GET", c.target, {}, c.token)), c.code) << c.target << " " << c.token;
    EXPECT_EQ(codeOf(call("POST", "/bp/project/findVxmVoByBimIds", R"(["b1"])", otherToken)), 403);
    // Path and digest belong to a package that really was uploaded, so only the token can be the
    // reason for the refusal.
    EXPECT_EQ(codeOf(call("POST", "/rf/vxm/save", record("b1", "b1/a1/Hall.vxm", md5Hex("hall")), otherToken)), 403);
    // The refused cancel in the table must have left the conversion running.
    EXPECT_EQ(listed("b1", id), "3 0");
    // Names are bounded: every list would carry them.
    EXPECT_EQ(codeOf(call("POST", "/rf/vxm/save", record("b1", "b1/a9/" + std::string(256, 'n') + ".vxm", md5))), 400);
}

TEST_F(TimedConversions, ConversionsGoWithTheirProjectAndNeverPassToTheNextOwnerOfItsId)
{
    ASSERT_EQ(configure(R"({"vxmMode":"manual"})"), 200);
    // One conversion still waiting and one finished, so that the deletion is seen to take both
    // kinds.
    const auto queued = convert("b1", "b1/a1/Queued.vxm", "queued");
    const auto done = convert("b1", "b1/a2/Done.vxm", "done");
    ASSERT_EQ(server_.Admin("POST", "/_admin/vxm/" + done, R"({"status":"2"})").status, 200);
    ASSERT_EQ(models("b1"), done);
    ASSERT_EQ(codeOf(call("POST", "/bp/project/delete?id=b1", "null")), 200);
    EXPECT_EQ(JsonOf(server_.Admin("GET", "/_admin/projects/b1")).at("data").at("conversions").size(), 0u);

    // The same id now belongs to another enterprise, which must start with an empty project.
    bimProject("b1", otherToken);
    EXPECT_EQ(call("GET", "/rf/vxm/trans/bim?projectId=b1", {}, otherToken).at("data").size(), 0u);
    EXPECT_EQ(call("POST", "/bp/project/findVxmVoByBimIds", R"(["b1"])", otherToken).at("data").size(), 0u);
    for (const auto& id : {queued, done}) {
        // 404 rather than 403: the old conversions are gone, not merely hidden from this token.
        EXPECT_EQ(codeOf(call("GET", "/rf/vxm/progress?id=" + id, {}, otherToken)), 404) << id;
        EXPECT_EQ(codeOf(call("GET", "/rf//vxm/cancel/" + id, {}, otherToken)), 404) << id;
    }
}

// The console converter's place taken by a program that acts as each
// package's text tells it (see FakeSmartConsole.cpp).
class ConsoleConversions : public ConversionTest
{
protected:
    ConsoleConversions() : ConversionTest({"--console", FAKE_SMART_CONSOLE}) {}
    // Before any server starts: the consoles it runs inherit its environment.
    static void SetUpTestSuite()
    {
        // One folder serves the whole suite. The files in it begin with the conversion's id, which
        // keeps the runs apart.
        arguments_ = std::make_unique<TempDir>("zk_cloud_console");
        ::setenv("ZK_FAKE_CONSOLE_LOG", arguments_->path().c_str(), 1);
    }
    static void TearDownTestSuite() { arguments_.reset(); }
    void SetUp() override
    {
        ConversionTest::SetUp();
        ASSERT_EQ(configure(R"({"vxmMode":"console"})"), 200);
        bimProject("b1");
    }
    std::string error(const std::string& id) { return inspected("b1", id).at("error").as_string(); }
    // The console's arguments of the conversion, one a line.
    std::string arguments(const std::string& id) const { return arguments_->read(id + ".args"); }
    // A process id the console wrote (".pid": its own, ".sleeper": its child's); 0 when none.
    pid_t processOf(const std::string& id, const std::string& suffix) const
    {
        // A missing process id fails the test here and returns 0, because std::stol would throw on
        // empty text.
        const auto text = arguments_->read(id + suffix);
        EXPECT_FALSE(text.empty()) << id << suffix;
        return text.empty() ? 0 : static_cast<pid_t>(std::stol(text));
    }

    // Static because the suite's set-up and tear-down are static, and inline so that it needs no
    // definition outside the class.
    static inline std::unique_ptr<TempDir> arguments_;
};

// Returns the value from the first "name=value" line, or an empty string when there is none.
// Matching the "=" as well keeps "--vxm_cvt" from taking the line of "--vxm_cvt_type".
std::string argumentValue(const std::string& arguments, const std::string& name)
{
    std::istringstream lines(arguments);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(name + "=", 0) == 0)
            return line.substr(name.size() + 1);
    return {};
}

TEST_F(ConsoleConversions, RunsTheConsoleAndFollowsItsStatusLines)
{
    // The package's text is the script of the run: its lines are carried out in order.
    const auto id = convert("b1", "b1/a1/Tower A.vxm", "login\nprogress 20\nprogress 60\nsucceed\n");
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(reaches("b1", id, "2")) << inspected("b1", id).serialize();
    EXPECT_EQ(inspected("b1", id).at("modelProjectId").as_string(), "model-" + id);
    EXPECT_EQ(models("b1"), id);

    const auto given = arguments(id);
    EXPECT_EQ(argumentValue(given, "--vxm_cvt"), "true");
    EXPECT_EQ(argumentValue(given, "--vxm_id"), id);
    EXPECT_EQ(argumentValue(given, "--vxm_url"), server_.Url());
    EXPECT_EQ(argumentValue(given, "--vxm_cvt_type"), "1");
    EXPECT_EQ(argumentValue(given, "--vxm_cvt_option"), "3");
    const auto package = argumentValue(given, "--vxm_file");
    EXPECT_EQ(package.substr(package.size() - 4), ".vxm");
    EXPECT_FALSE(std::ifstream(package).good()) << "the package copy outlived its run";
    // The run's application and secret served that run only; the secret
    // came through the environment, on no command line.
    const auto app = argumentValue(given, "--vxm_appid");
    const auto secret = arguments_->read(id + ".secret");
    // Shows that the console did receive a secret, before the checks below look for places where
    // it must not appear.
    EXPECT_EQ(secret.size(), 43u);
    EXPECT_EQ(argumentValue(given, "--fromenv"), "vxm_secret");
    EXPECT_EQ(given.find(secret), std::string::npos) << given;
    // The run is over, so its application and secret no longer obtain a token.
    EXPECT_EQ(codeOf(call("GET", "/uc/auth/token?appid=" + app + "&secret=" + secret, {}, "")), 401);
    EXPECT_EQ(server_.LogText().find(secret), std::string::npos);
    EXPECT_EQ(server_.Journal().serialize().find(secret), std::string::npos);
}

TEST_F(ConsoleConversions, FailuresHangsAndCrashesEndInStateFourWithTheirReason)
{
    // Keeps the hanging case short. The other three end by themselves, and the 2 comes back in the
    // timeout's reason.
    ASSERT_EQ(configure(R"({"vxmTimeoutSeconds":2})"), 200);
    struct Case
    {
        std::string package;
        std::string reason;
    };
    // One row for each way a run can fail: the console says so, dies by a signal, exits without a
    // result, or never ends. Only the first has a reason of its own; for the others the service
    // writes one.
    const Case cases[] = {
        {"progress 10\nfail bad geometry\n", "failed:bad geometry"},
        {"progress 10\ncrash\n", "console ended without a result (killed by signal 6)"},
        {"exit 3\n", "console ended without a result (exit code 3)"},
        {"progress 10\nhang\n", "console timed out after 2 s"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The counter gives each package its own path, b1/f1 to b1/f4, under the same file name.
        const auto id = convert("b1", "b1/f" + std::to_string(++n) + "/Broken.vxm", c.package);
        ASSERT_TRUE(reaches("b1", id, "4")) << c.package << inspected("b1", id).serialize();
        EXPECT_EQ(error(id), c.reason) << c.package;
        EXPECT_EQ(listed("b1", id), "4 0");
    }
    EXPECT_EQ(editor("GET", "/rf/vxm/trans/bim/failList?&access_token=&projectId=b1").at("data").size(), 4u);
    EXPECT_NE(server_.LogText().find("console timed out"), std::string::npos);
}

TEST_F(ConsoleConversions, CancellingARunningConversionStopsItsConsoleAndWhatItStarted)
{
    const auto hanging = convert("b1", "b1/a1/Slow.vxm", "sleeper\nprogress 20\nhang\n");
    const auto next = convert("b1", "b1/a2/Next.vxm", "progress 50\nsucceed\n");
    // The sleeper line comes before the progress line, so once 20 is seen the child has been
    // started and its process id can be read.
    ASSERT_TRUE(progressReaches(hanging, 20));
    EXPECT_EQ(listed("b1", hanging), "3 0");
    // Queued behind the running one, once that one runs.
    EXPECT_EQ(listed("b1", next), "6 1");
    EXPECT_EQ(cancel(hanging), 200);
    EXPECT_TRUE(inspected("b1", hanging).is_null());
    // Ending the console alone would not do: the child it started has to go as well.
    EXPECT_TRUE(processEnds(processOf(hanging, ".pid")));
    EXPECT_TRUE(processEnds(processOf(hanging, ".sleeper")));
    // The waiting conversion can only finish if the cancelled run has given up its place.
    ASSERT_TRUE(reaches("b1", next, "2"));
}

TEST_F(ConsoleConversions, DeletingTheProjectStopsTheConsoleConvertingForIt)
{
    const auto hanging = convert("b1", "b1/a1/Slow.vxm", "sleeper\nprogress 20\nhang\n");
    ASSERT_TRUE(progressReaches(hanging, 20));
    // Nobody cancels the conversion here; deleting the project must stop the run by itself.
    ASSERT_EQ(codeOf(call("POST", "/bp/project/delete?id=b1", "null")), 200);
    EXPECT_TRUE(processEnds(processOf(hanging, ".pid")));
    EXPECT_TRUE(processEnds(processOf(hanging, ".sleeper")));
    // The runner is free for the next project's conversions.
    bimProject("b2");
    const auto next = convert("b2", "b2/a1/Next.vxm", "progress 50\nsucceed\n");
    ASSERT_TRUE(reaches("b2", next, "2")) << inspected("b2", next).serialize();
}

TEST_F(ConsoleConversions, ARunEndsWithItsConsoleWhateverTheConsoleLeavesOrPrints)
{
    // A child of the console holds its output open; the run ends with the console, the child with the run.
    const auto leaving = convert("b1", "b1/a1/Leaving.vxm", "sleeper\nsucceed\n");
    // The sleeper keeps the output pipe open, so a run that waited for the end of the output would
    // not finish here.
    ASSERT_TRUE(reaches("b1", leaving, "2")) << inspected("b1", leaving).serialize();
    EXPECT_TRUE(processEnds(processOf(leaving, ".sleeper")));
    // A line without an end for megabytes is cut at 1 MiB, and what follows it still counts.
    const auto endless = convert("b1", "b1/a2/Endless.vxm", "progress 10\nlong 8\nsucceed\n");
    ASSERT_TRUE(reaches("b1", endless, "2")) << inspected("b1", endless).serialize();
    // The log names the conversion and the limit, 1024 * 1024 = 1048576 bytes.
    EXPECT_NE(server_.LogText().find("conversion " + endless + ": a console line longer than 1048576 bytes was cut"),
              std::string::npos);
}

TEST_F(ConsoleConversions, AStartAfterAKillEndsTheRunsLeftBehindAndTheirCredentials)
{
    const auto id = convert("b1", "b1/a1/Stuck.vxm", "login\nsleeper\nprogress 10\nhang\n");
    ASSERT_TRUE(progressReaches(id, 10));
    const pid_t console = processOf(id, ".pid");
    const pid_t sleeper = processOf(id, ".sleeper");
    const auto token = arguments_->read(id + ".token");
    // The token works while the run is alive, so its refusal after the restart means something.
    EXPECT_EQ(codeOf(call("GET", "/bp/project/list", {}, token)), 200);

    // SIGKILL cannot be caught, so the service gets no chance to end its runs or withdraw their
    // credentials.
    ASSERT_EQ(::kill(server_.Pid(), SIGKILL), 0);
    ASSERT_TRUE(processEnds(server_.Pid()));
    EXPECT_TRUE(processRuns(console)) << "a killed service cannot stop its runs";
    // The same data folder, so that the new service finds the records of the old one's runs.
    ServerProcess restarted(TestSeed(), {"--console", FAKE_SMART_CONSOLE, "--data", server_.DataFolder()});
    ASSERT_TRUE(restarted.Started()) << restarted.Error();
    EXPECT_TRUE(processEnds(console));
    EXPECT_TRUE(processEnds(sleeper));
    // Sent through the new server, since the fixture's own call helper belongs to the one that was
    // killed.
    const auto refused = restarted.Send("GET", std::string(service) + "/bp/project/list?access_token=" + token);
    EXPECT_EQ(codeOf(JsonOf(refused)), 40014);
}

TEST_F(ConsoleConversions, AStartAfterAKillEndsARunWhoseGroupWasNotRecordedYet)
{
    const auto id = convert("b1", "b1/a1/Stuck.vxm", "sleeper\nprogress 10\nhang\n");
    // Waits until the run is under way, so both process ids are on disk before the service is
    // killed.
    ASSERT_TRUE(progressReaches(id, 10));
    const pid_t console = processOf(id, ".pid");
    const pid_t sleeper = processOf(id, ".sleeper");
    ASSERT_EQ(::kill(server_.Pid(), SIGKILL), 0);
    ASSERT_TRUE(processEnds(server_.Pid()));
    // As if the kill had come between the console's start and the record of its group.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((server_.DataFolder() + "/cloud.db3").c_str(), &db), SQLITE_OK);
    // Blanks what the record says about the process group, so the new service cannot find the run
    // by it.
    EXPECT_EQ(sqlite3_exec(db, "UPDATE console_runs SET group_id = 0, leader_mark = ''", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Exactly one run was on record; with none, the update would succeed and the test would prove
    // nothing.
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_close(db);
    // The console must still be alive here, or its end after the restart would not be the new
    // service's doing.
    ASSERT_TRUE(processRuns(console));
    ServerProcess restarted(TestSeed(), {"--console", FAKE_SMART_CONSOLE, "--data", server_.DataFolder()});
    ASSERT_TRUE(restarted.Started()) << restarted.Error();
    EXPECT_TRUE(processEnds(console));
    EXPECT_TRUE(processEnds(sleeper));
}

} // namespace
