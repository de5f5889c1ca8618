/*
 * Checks the project routes: records, upload status, links between projects, renaming, deletion
 * and web URLs. The fixture inserts four projects for one enterprise before each test, and the
 * tests then change them through requests and read the result back through other routes. Requests
 * made with otherToken act for a second enterprise and show where its view ends. Upload status
 * depends on time, so those tests move the server's clock through the admin route and do not
 * sleep.
 */
#include "platform/cloud/tests/CloudTestSupport.h"

using namespace LocalCloud::testing;

namespace {

class Projects : public CloudTest
{
protected:
    void SetUp() override
    {
        CloudTest::SetUp();
        // A fatal failure here keeps the test body from running, so tests can rely on these four
        // records. "cim" names "m2" in "assignProj" but has no saved children yet, a difference
        // that SizeAssignmentsAndRenaming builds on.
        ASSERT_EQ(codeOf(call("POST", "/bp/project/batchInsert",
                              R"([{"id":"cim","name":"City","type":"CIM","assignProj":[{"id":"m2"}]},
                                  {"id":"m1","name":"Model 1","type":"common"},
                                  {"id":"m2","name":"Model 2","type":"common"},
                                  {"id":"bim","name":"Bim","type":"BIM"}])")),
                  200);
    }
    // Answers "1" for a project that is complete, "0" while an upload is running, "-1" after a
    // failed or stale one, and "2" for an id with neither a project nor a heartbeat.
    std::string status(const std::string& id)
    {
        return call("GET", "/bp/project/getUploadStatusById?id=" + id).at("data").as_string();
    }
    void heartbeat(const std::string& id, const std::string& uploadStatus)
    {
        // The status is put in quotes because the service refuses it as a JSON number. A failed
        // assertion leaves only this helper; the calling test goes on.
        ASSERT_EQ(codeOf(call("POST", "/bp/project/heartbeat",
                              R"({"id":")" + id + R"(","type":"CIM","uploadStatus":")" + uploadStatus + "\"}")),
                  200);
    }
    void advance(int seconds)
    {
        // Moves the server's clock and returns at once. Calls add up: 30 and then 31 seconds put
        // it 61 seconds ahead.
        ASSERT_EQ(server_.Admin("POST", "/_admin/clock", "{\"advanceSeconds\":" + std::to_string(seconds) + "}").status,
                  200);
    }
};

TEST_F(Projects, FindAndListShowRecordsOfTheEnterprise)
{
    // An unknown id is not an error: the reply has code 200 and no "data" member at all. Comparing
    // the whole text shows that the member is absent.
    const auto unknown = call("GET", "/bp/project/find?id=nothing");
    EXPECT_EQ(unknown.serialize(), R"({"code":200,"msg":"ok"})");
    EXPECT_EQ(call("GET", "/bp/project/find?id=cim").at("data").at("type").as_string(), "CIM");

    const auto all = call("GET", "/bp/project/list").at("data");
    ASSERT_EQ(all.size(), 4u);
    // The list is not in order of insertion: "bim" was inserted last and comes first.
    EXPECT_EQ(all.at(0).at("id").as_string(), "bim");
    for (const char* key : {"id", "name", "type", "version", "updateDate", "size"})
        EXPECT_TRUE(all.at(0).has_field(key)) << key;
    const auto models = call("GET", "/bp/project/list?type=common").at("data");
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(models.at(1).at("name").as_string(), "Model 2");
    EXPECT_EQ(call("GET", "/bp/project/getUserOwnProjectList").at("data").size(), 4u);
    // The same route with the other enterprise's token gives an empty list, not an error.
    EXPECT_EQ(call("GET", "/bp/project/list", {}, otherToken).at("data").size(), 0u);
}

TEST_F(Projects, UploadStatusFollowsHeartbeatsAndTheClock)
{
    // A project that was inserted and never sent a heartbeat counts as uploaded.
    EXPECT_EQ(status("cim"), "1");
    EXPECT_EQ(status("new"), "2");
    heartbeat("new", "0");
    EXPECT_EQ(status("new"), "0");
    // Half the stale time leaves room for the real seconds a loaded machine adds.
    advance(30);
    EXPECT_EQ(status("new"), "0");
    // Together with the 30 seconds before, 61 have passed since the heartbeat, just over the stale
    // time of 60, so the running upload now counts as failed.
    advance(31);
    EXPECT_EQ(status("new"), "-1");
    // A client can also report failure itself, and a later "1" replaces it.
    heartbeat("cim", "-1");
    EXPECT_EQ(status("cim"), "-1");
    heartbeat("cim", "1");
    EXPECT_EQ(status("cim"), "1");
    // "2" is only ever an answer and cannot be reported, and 0 is refused where "0" is accepted.
    EXPECT_EQ(codeOf(call("POST", "/bp/project/heartbeat", R"({"id":"cim","type":"CIM","uploadStatus":"2"})")), 400);
    EXPECT_EQ(codeOf(call("POST", "/bp/project/heartbeat", R"({"id":"cim","type":"CIM","uploadStatus":0})")), 400);
}

TEST_F(Projects, AHeartbeatBeforeTheProjectExistsCountsForItsEnterpriseOnly)
{
    heartbeat("early", "-1");
    EXPECT_EQ(status("early"), "-1");
    // A lambda and not a stored value, because the answer is asked for again after each change.
    const auto theirs = [&] {
        return call("GET", "/bp/project/getUploadStatusById?id=early", {}, otherToken).at("data").as_string();
    };
    // The first enterprise's heartbeat for the same id does not show here; for this enterprise the
    // id is still unknown.
    EXPECT_EQ(theirs(), "2");
    ASSERT_EQ(codeOf(call("POST", "/bp/project/heartbeat", R"({"id":"early","type":"CIM","uploadStatus":"0"})", otherToken)),
              200);
    EXPECT_EQ(theirs(), "0");
    EXPECT_EQ(status("early"), "-1");
    // The enterprise that creates the project keeps its beat; the other's goes.
    ASSERT_EQ(codeOf(call("POST", "/bp/project/batchInsert", R"([{"id":"early","name":"Early","type":"CIM"}])", otherToken)),
              200);
    EXPECT_EQ(theirs(), "0");
    // Once the project exists the id belongs to its enterprise, so the first one gets 403 and no
    // longer its own earlier "-1".
    EXPECT_EQ(codeOf(call("GET", "/bp/project/getUploadStatusById?id=early")), 403);
    // The insert carried no upload status; the record takes it from the heartbeat that came before
    // it.
    EXPECT_EQ(call("GET", "/bp/project/find?id=early", {}, otherToken).at("data").at("uploadStatus").as_string(), "0");
}

TEST_F(Projects, SizeAssignmentsAndRenaming)
{
    struct Case
    {
        std::string body;
        int code;
    };
    // The valid row comes last, so the size read back afterwards is the one it stored.
    const Case sizes[] = {
        {R"({"id":"cim","size":"12"})", 400},
        {R"({"id":"cim"})", 400},
        {R"({"id":"gone","size":12})", 404},
        {R"({"id":"cim","size":12})", 200},
    };
    for (const auto& c : sizes)
        EXPECT_EQ(codeOf(call("POST", "/bp/project/setSize", c.body)), c.code) << c.body;
    EXPECT_EQ(call("GET", "/bp/project/find?id=cim").at("data").at("size").as_number().to_int64(), 12);

    // Without children of its own the record's "assignProj" names the static models.
    EXPECT_EQ(call("GET", "/bp/component/getStaticModIdsByProjectId?projectId=cim").at("data").serialize(),
              R"(["m2"])");
    // The children are sent unsorted and come back ordered by id, which makes the exact text
    // comparison below possible.
    ASSERT_EQ(codeOf(call("POST", "/bp/projectassign/save?", R"({"id":"cim","childrenId":["m1","bim","m2"]})")), 200);
    const auto record = call("GET", "/bp/project/find?id=cim").at("data");
    EXPECT_EQ(record.at("assignProjList").serialize(),
              R"([{"id":"bim","name":"Bim","type":"BIM"},{"id":"m1","name":"Model 1","type":"common"},)"
              R"({"id":"m2","name":"Model 2","type":"common"}])");
    // Saved children now take the place of "assignProj". "bim" is linked too but missing here,
    // because its type is BIM and not common.
    EXPECT_EQ(call("GET", "/bp/component/getStaticModIdsByProjectId?projectId=cim").at("data").serialize(),
              R"(["m1","m2"])");
    // A null list removes all children. One is linked again afterwards so that the delete route
    // has something to remove.
    ASSERT_EQ(codeOf(call("POST", "/bp/projectassign/save?", R"({"id":"cim","childrenId":null})")), 200);
    EXPECT_EQ(call("GET", "/bp/project/find?id=cim").at("data").at("assignProjList").size(), 0u);
    ASSERT_EQ(codeOf(call("POST", "/bp/projectassign/save?", R"({"id":"cim","childrenId":["m1"]})")), 200);
    ASSERT_EQ(codeOf(call("POST", "/bp/projectassign/delete?parentId=cim", "null")), 200);
    EXPECT_EQ(call("GET", "/bp/project/find?id=cim").at("data").at("assignProjList").size(), 0u);

    // Kept for comparison: renaming must leave the version as it was.
    const auto version = call("GET", "/bp/project/find?id=cim").at("data").at("version");
    ASSERT_EQ(codeOf(call("POST", "/bp/project/setProjectName?", R"({"id":"cim","name":"Renamed"})")), 200);
    const auto renamed = call("GET", "/bp/project/find?id=cim").at("data");
    EXPECT_EQ(renamed.at("name").as_string(), "Renamed");
    EXPECT_EQ(renamed.at("version"), version);
    EXPECT_EQ(call("GET", "/bp/project/list?type=CIM").at("data").at(0).at("name").as_string(), "Renamed");
    // 255 characters at most, counted as characters: "楼" is three bytes.
    const auto rename = [&](const std::string& name) {
        return codeOf(call("POST", "/bp/project/setProjectName?", R"({"id":"cim","name":")" + name + R"("})"));
    };
    EXPECT_EQ(rename(std::string(256, 'n')), 400);
    std::string tower;
    // 255 of these characters take 765 bytes, so a limit counted in bytes would refuse the name.
    for (int i = 0; i < 255; ++i)
        tower += "楼";
    EXPECT_EQ(rename(tower), 200);
}

// Another enterprise may neither link this one's projects nor see them
// through a link made before they existed.
TEST_F(Projects, LinksStayWithinTheEnterprise)
{
    ASSERT_EQ(codeOf(call("POST", "/bp/project/batchInsert", R"([{"id":"eve","name":"Eve","type":"CIM"}])", otherToken)),
              200);
    // "m1" already exists and belongs to the first enterprise, so linking it is refused. "later"
    // in the next request does not exist yet and is accepted.
    EXPECT_EQ(codeOf(call("POST", "/bp/projectassign/save?", R"({"id":"eve","childrenId":["m1"]})", otherToken)), 403);
    ASSERT_EQ(codeOf(call("POST", "/bp/projectassign/save?", R"({"id":"eve","childrenId":["later"]})", otherToken)),
              200);
    ASSERT_EQ(codeOf(call("POST", "/bp/project/batchInsert", R"([{"id":"later","name":"Secret","type":"common"}])")),
              200);
    const auto record = call("GET", "/bp/project/find?id=eve", {}, otherToken).at("data");
    // The link to "later" was saved, but its project now belongs to the other enterprise.
    // Ownership therefore has to be checked again when links are read, not only when they are
    // saved.
    EXPECT_EQ(record.at("assignProjList").serialize(), "[]");
    EXPECT_EQ(call("GET", "/bp/component/getStaticModIdsByProjectId?projectId=eve", {}, otherToken).at("data").size(),
              0u);
}

TEST_F(Projects, DeletionAndWebUrls)
{
    // Deleting an id that does not exist, or passing null for the list, succeeds without effect,
    // so a client can repeat a deletion.
    EXPECT_EQ(codeOf(call("POST", "/bp/project/delete?id=never", "null")), 200);
    EXPECT_EQ(codeOf(call("POST", "/bp/project/deleteByIds", "null")), 200);
    EXPECT_EQ(codeOf(call("POST", "/bp/project/deleteByIds", R"(["m1","bim"])")), 200);
    // Two of the four projects from the setup remain.
    EXPECT_EQ(call("GET", "/bp/project/list").at("data").size(), 2u);
    EXPECT_EQ(codeOf(call("POST", "/bp/project/deleteByIds", R"([1])")), 400);

    const auto dashboard = call("GET", "/bp/project/dashboardLoginUrl?").at("data").as_string();
    EXPECT_EQ(dashboard.rfind(server_.Url() + "/web/console?ticket=", 0), 0u) << dashboard;
    const auto preview = call("GET", "/bp/project/webPreviewUrl?&projectId=cim").at("data").as_string();
    EXPECT_EQ(preview.rfind(server_.Url() + "/web/preview/cim?ticket=", 0), 0u) << preview;
    EXPECT_EQ(codeOf(call("GET", "/bp/project/webPreviewUrl?&projectId=gone")), 404);
    // A ticket is no access token.
    const auto ticket = preview.substr(preview.find("ticket=") + 7);
    EXPECT_EQ(codeOf(call("GET", "/uc/area/country", {}, ticket)), 40014);
}

} // namespace
