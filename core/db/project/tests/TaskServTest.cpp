// Progress reports of a batch job to the service's task routes and the task log.
#include <gtest/gtest.h>

#include "core/db/project/CZKDBTaskServ.h"
#include "testing/TempDir.h"
#include "testing/db/CloudClientFixture.h"

namespace {

namespace fake = ZKSmartDB::testing;
using fake::Narrow;
using fake::Wide;
using LocalCloud::testing::JsonOf;

// Each test creates a task over the server's HTTP routes, drives a CZKDBTaskServ against the
// report address it got back, then reads the task again through the find route. The checks
// therefore see what the service stored, not what the client believes it sent.
class TaskServ : public fake::CloudClientTest
{
protected:
    // A task of the service: its id and the address its reports go to.
    std::pair<std::string, std::string> CreateTask()
    {
        const auto reply =
            server_.Send("POST", std::string("/v1.0/service/task/create?access_token=") + demoToken, "{}");
        // A reply without these fields makes at() throw, so a refused creation ends the test here
        // instead of passing on an empty id or address.
        const auto data = JsonOf(reply).at("data");
        return {data.at("taskId").as_string(), data.at("reportUrl").as_string()};
    }
    web::json::value Find(const std::string& id)
    {
        return JsonOf(server_.Send("GET", "/v1.0/service/task/find?id=" + id + "&access_token=" + demoToken))
            .at("data");
    }

    TempDir logs{"zkdb-task"};
};

}  // namespace

TEST_F(TaskServ, ReportsReachTheTaskAndTheLog)
{
    const auto [id, url] = CreateTask();
    ZKSmartDB::CZKDBTaskServ task;
    ASSERT_TRUE(task.Init(Wide(url), Wide(id)));
    ASSERT_TRUE(task.SetLogPath(logs.wide("job/task.log")));
    ASSERT_TRUE(task.OnStart());
    task.OnPercent(40);
    task.OnWarning(L"a tile without height");
    // Read before OnSuccess, because that call moves the state on to "success".
    EXPECT_EQ(Find(id).at("state").as_string(), "running");
    task.OnSuccess();

    const auto found = Find(id);
    EXPECT_EQ(found.at("state").as_string(), "success");
    // The last percentage sent was 40, so the 100 has to come from the success report itself.
    EXPECT_EQ(found.at("percent").as_integer(), 100) << "a finished task is done";
    const auto reports = found.at("reports");
    // One report per call, in call order: start, 40 percent, warning, success. The indices below
    // rely on that order.
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports.at(0).at("status").as_integer(), 0);
    EXPECT_EQ(reports.at(1).at("percent").as_integer(), 40);
    EXPECT_EQ(reports.at(2).at("msg").as_string(), "a tile without height");
    EXPECT_EQ(reports.at(3).at("status").as_integer(), 1);

    const std::string log = logs.read("job/task.log");
    for (const char* line : {"\tTask Start...\n", "\tTask Percent : 40%\n", "\tTask Warning : a tile without height\n",
                             "\tTask Success...\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << " in\n" << log;
    // "YYYY-MM-DD HH:MM:SS" leads each line.
    EXPECT_EQ(log.find('\t'), 19u);
    // The date takes 10 characters, the blank 1 and the time 8, which puts the first tab at index
    // 19 and the dashes of the date at 4 and 7.
    EXPECT_EQ(log[4], '-');
    EXPECT_EQ(log[7], '-');
}

TEST_F(TaskServ, AFailureEndsTheTaskWithItsReason)
{
    const auto [id, url] = CreateTask();
    ZKSmartDB::CZKDBTaskServ task;
    ASSERT_TRUE(task.Init(Wide(url), Wide(id)));
    ASSERT_TRUE(task.OnStart());
    task.OnFail(L"the raster has no bands");
    const auto found = Find(id);
    EXPECT_EQ(found.at("state").as_string(), "fail");
    EXPECT_EQ(found.at("msg").as_string(), "the raster has no bands");
}

TEST_F(TaskServ, AStartTheServiceRefusesStopsTheJob)
{
    const auto [id, url] = CreateTask();
    ZKSmartDB::CZKDBTaskServ wrongTask;
    // Init accepts an id that does not belong to the address; the mismatch only shows when OnStart
    // sends the first report.
    ASSERT_TRUE(wrongTask.Init(Wide(url), L"another-task"));
    EXPECT_FALSE(wrongTask.OnStart());
    ZKSmartDB::CZKDBTaskServ unknownKey;
    ASSERT_TRUE(unknownKey.Init(Wide(server_.Url() + "/task/report/nokey"), Wide(id)));
    EXPECT_FALSE(unknownKey.OnStart());

    // Without a service the reports only go to the log.
    ZKSmartDB::CZKDBTaskServ offline;
    // Either half missing makes Init return false, yet the object stays usable: OnStart succeeds
    // and the reports are written to the log.
    EXPECT_FALSE(offline.Init(L"", Wide(id)));
    EXPECT_FALSE(offline.Init(Wide(url), L""));
    offline.SetLogPath(logs.wide("offline.log"));
    EXPECT_TRUE(offline.OnStart());
    offline.OnPercent(100);
    EXPECT_NE(logs.read("offline.log").find("Task Percent : 100%"), std::string::npos);
    // Checked last, so it covers all three objects: neither the refused starts nor the offline run
    // left a report on the real task.
    EXPECT_EQ(Find(id).at("reports").size(), 0u);
}
