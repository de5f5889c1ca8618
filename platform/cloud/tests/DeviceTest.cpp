/*
 * Tests the services for departments, scene projects, device bindings and BIM relations, above all
 * that callers see and change only what belongs to their own enterprise. SetUp seeds data for two
 * enterprises, and the tests switch between them by session key. device sends a request under such
 * a key, and infoCode shortens the reply to a text that tables can compare. These services report
 * errors in the HTTP status, so the project-service helper call, which expects 200, serves only to
 * create projects.
 */
#include "platform/cloud/tests/CloudTestSupport.h"

using namespace LocalCloud::testing;

namespace {

// Must equal the key that SetUp seeds for the user "other" of enterprise 1002.
constexpr const char* otherSession = "sid-other-0123456789";

class Devices : public CloudTest
{
protected:
    void SetUp() override
    {
        // The server has to be running before the seed can be posted to it.
        CloudTest::SetUp();
        // Scene projects belong to an enterprise through their department: s1 and s2 to 1001, s9
        // to 1002. s2 stands before s1, so a list in id order shows that the server sorts, and s1
        // lacks the optional fields to show what stands in for them.
        ASSERT_EQ(server_.Admin("POST", "/_admin/seed", R"({
            "sessions":[{"key":"sid-other-0123456789","user":"other","enterprise":1002}],
            "departments":[{"id":"d1","name":"HQ","type":1,"parent":"","enterprise":1001},
                           {"id":"d2","name":"Site works","type":2,"parent":"d1","enterprise":1001},
                           {"id":"d3","name":"Branch","type":2,"parent":"","enterprise":1001},
                           {"id":"x1","name":"Elsewhere","type":1,"parent":"","enterprise":1002}],
            "sceneProjects":[{"id":"s2","name":"Bridge","dept":"d2","x":121.473716,"y":31.23,"proj4":"+proj=longlat",
                              "code":"C-2","basemap":"{\"earth\":1}"},
                             {"id":"s1","name":"Harbour","dept":"d1","x":120.5,"y":30.25},
                             {"id":"s9","name":"Theirs","dept":"x1"}]})")
                      .status,
                  200);
    }
    // A device-service call under a session key: the HTTP status and the reply.
    std::pair<int, web::json::value> device(const std::string& method, const std::string& path,
                                            const std::string& body = {}, const std::string& key = demoSession)
    {
        // An empty key drops the "/s/" part altogether, so the request carries no session, which
        // differs from sending an unknown one.
        const auto reply = server_.Send(method, (key.empty() ? "" : "/s/" + key) + path, body,
                                        body.empty() ? "" : "Content-Type: application/json\r\n");
        return {reply.status, JsonOf(reply)};
    }
    std::string infoCode(const std::string& method, const std::string& path, const std::string& body = {},
                         const std::string& key = demoSession)
    {
        const auto [status, reply] = device(method, path, body, key);
        // Success gives "200" and a refusal both codes, for example "403 403" or "401 1002".
        return std::to_string(status) + (reply.has_field("infoCode") ? " " + reply.at("infoCode").as_string() : "");
    }
};

TEST_F(Devices, OrganisationTreeHangsTheDepartmentsBelowTheEnterprise)
{
    const auto [status, reply] = device("GET", "/org/tree");
    ASSERT_EQ(status, 200);
    EXPECT_EQ(codeOf(reply), 200);
    // d1 and d3 were seeded without a parent, so they hang below the enterprise and carry its
    // number as parId, while d2 nests in d1. The text comparison also fixes the order of the
    // children.
    EXPECT_EQ(reply.at("data").serialize(),
              R"({"children":[{"children":[{"children":[],"name":"Site works","parId":"d1","type":2,"value":"d2"}],)"
              R"("name":"HQ","parId":"1001","type":1,"value":"d1"},{"children":[],"name":"Branch","parId":"1001",)"
              R"("type":2,"value":"d3"}],"name":"Demo","parId":"","type":1,"value":"1001"})");
    // No departments: the enterprise alone.
    EXPECT_EQ(device("GET", "/org/tree", {}, otherSession).second.at("data").at("children").at(0).at("value").as_string(),
              "x1");
    // A seed posted later adds to the running server, here an enterprise without departments and a
    // user with a session in it.
    ASSERT_EQ(server_.Admin("POST", "/_admin/seed", R"({"enterprises":[{"id":1003,"name":"Empty"}],
        "users":[{"name":"lone","password":"lone1234","enterprises":[1003]}],
        "sessions":[{"key":"sid-lone-0123456789","user":"lone","enterprise":1003}]})")
                  .status,
              200);
    // "children" stays an empty array when there is nothing below the enterprise.
    EXPECT_EQ(device("GET", "/org/tree", {}, "sid-lone-0123456789").second.at("data").serialize(),
              R"({"children":[],"name":"Empty","parId":"","type":1,"value":"1003"})");
}

TEST_F(Devices, SceneProjectsAreListedCreatedAndRenamedWithinTheEnterprise)
{
    const auto listed = device("GET", "/scene/project").second.at("data");
    // s9 is missing because its department belongs to the other enterprise.
    ASSERT_EQ(listed.size(), 2u) << listed.serialize();
    // The code and proj4 that s1 was seeded without come back as empty strings, while basemap is
    // left out.
    EXPECT_EQ(listed.at(0).serialize(), R"({"code":"","deptId":"d1","deptName":"HQ","id":"s1","name":"Harbour",)"
                                        R"("proj4":"","x":120.5,"y":30.25})");
    EXPECT_EQ(listed.at(1).at("basemap").as_string(), R"({"earth":1})");
    EXPECT_DOUBLE_EQ(listed.at(1).at("x").as_double(), 121.473716);
    EXPECT_EQ(listed.at(1).at("deptName").as_string(), "Site works");

    struct Case
    {
        const char* method;
        std::string body;
        std::string expected;
    };
    // The rows build on each other, so their order matters: the first creates s3, which the third
    // renames. A POST with a known id, as for s1, updates that project instead of adding one. An
    // unknown id gives 404 on PUT, but a project of another enterprise gives 403.
    const Case cases[] = {
        {"POST", R"({"id":"s3","name":"Depot","deptId":"d3"})", "200"},
        {"POST", R"({"id":"s1","name":"Harbour East","deptId":"d1"})", "200"},
        {"PUT", R"({"id":"s3","name":"Depot North"})", "200"},
        {"PUT", R"({"id":"s404","name":"Nowhere"})", "404 404"},
        {"POST", R"({"id":"s9","name":"Taken"})", "403 403"},
        {"PUT", R"({"id":"s9","name":"Taken"})", "403 403"},
        // Another enterprise's department, or none of the caller's.
        {"POST", R"({"id":"s4","name":"Spy","deptId":"x1"})", "403 403"},
        {"POST", R"({"id":"s4","name":"Spy","deptId":"no-such-department"})", "403 403"},
        {"POST", R"({"id":"s4","name":")" + std::string(256, 'n') + R"("})", "400 400"},
        {"POST", R"({"name":"No id"})", "400 400"},
        {"PUT", "not json", "400 400"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(infoCode(c.method, "/scene/project", c.body), c.expected) << c.method << " " << c.body;
    const auto after = device("GET", "/scene/project").second.at("data");
    // Only s3 was added to s1 and s2; none of the refused rows left a project behind.
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after.at(0).at("name").as_string(), "Harbour East");
    EXPECT_EQ(after.at(2).at("name").as_string(), "Depot North");
    // The rename of s3 sent no deptId, and the project kept its department.
    EXPECT_EQ(after.at(2).at("deptName").as_string(), "Branch");
    // The refused attempts to take over s9 did not change its name.
    EXPECT_EQ(device("GET", "/scene/project", {}, otherSession).second.at("data").at(0).at("name").as_string(), "Theirs");
}

TEST_F(Devices, DeviceBindingsNeedObjectTextsOfTheirSceneProject)
{
    // equInfo and ref are strings that hold JSON objects as text, line breaks included, not nested
    // objects.
    const std::string good =
        R"([{"equInfo":"{\n    \"name\": \"\",\n    \"serialNumber\": \"S1\",\n    \"type\": \"\",\n    \"vendor\": \"\"\n}\n",)"
        R"("ref":"{\n    \"compGUID\": \"A\",\n    \"sceneProjId\": \"s1\"\n}\n"}])";
    struct Case
    {
        std::string path;
        std::string body;
        std::string expected;
    };
    // A row fails with 400 when equInfo is a real object, when ref does not parse, or when ref
    // names a scene project other than the one in the path (s2 sent to s1). The unknown project
    // gets the good body, so its 404 is about the project alone.
    const Case cases[] = {
        {"/equipment/bind/deleteAll/s1", "", "200"},
        {"/equipment/bind/batchAdd/s1", good, "200"},
        {"/equipment/bind/batchAdd/s1", "[]", "200"},
        {"/equipment/bind/batchAdd/s1", R"([{"equInfo":{"serialNumber":"S1"},"ref":"{\"compGUID\":\"A\"}"}])", "400 400"},
        {"/equipment/bind/batchAdd/s1", R"([{"equInfo":"{}","ref":"not json"}])", "400 400"},
        {"/equipment/bind/batchAdd/s1", R"([{"equInfo":"{}","ref":"{\"compGUID\":\"A\",\"sceneProjId\":\"s2\"}"}])",
         "400 400"},
        {"/equipment/bind/batchAdd/s1", R"({"equInfo":"{}"})", "400 400"},
        {"/equipment/bind/batchAdd/s404", good, "404 404"},
        {"/equipment/bind/deleteAll/s9", "", "403 403"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(infoCode("POST", c.path, c.body), c.expected) << c.path << " " << c.body;
}

TEST_F(Devices, BimRelationsComeByPathKeyAndStayInTheEnterprise)
{
    // b1 names its department inside Pa_ExtendedAttr, which is again JSON in a string; b2 has
    // none. The CIM and DWG rows are there to be filtered out.
    const std::string rows = R"([
        {"id":"b1","name":"Tower","type":"BIM","properties":{"Pa_ExtendedAttr":"{\"deptId\":\"d2\",\"deptName\":\"Site works\"}"}},
        {"id":"c1","name":"City","type":"CIM"},
        {"id":"w1","name":"Plan","type":"DWG"},
        {"id":"b2","name":"Annex","type":"BIM"}])";
    ASSERT_EQ(codeOf(call("POST", "/bp/project/batchInsert", rows)), 200);
    ASSERT_EQ(codeOf(call("POST", "/bp/project/setSize", R"({"id":"b1","size":4096})")), 200);
    ASSERT_EQ(codeOf(call("POST", "/bp/project/batchInsert", R"([{"id":"b9","name":"Theirs","type":"BIM"}])", otherToken)),
              200);

    // The worker that asks sends no cookie: the path key alone must do.
    const auto bim = device("GET", "/bim/relation/");
    ASSERT_EQ(bim.first, 200);
    const auto& list = bim.second.at("data");
    // Of the four rows only b1 and b2 are of type BIM, and b9 belongs to the other enterprise.
    ASSERT_EQ(list.size(), 2u) << list.serialize();
    EXPECT_EQ(list.at(0).at("halvo3dId").as_string(), "b1");
    EXPECT_EQ(list.at(0).at("ppName").as_string(), "Tower");
    EXPECT_EQ(list.at(0).at("deptId").as_string(), "d2");
    EXPECT_EQ(list.at(0).at("projectSize").as_integer(), 4096);
    EXPECT_TRUE(list.at(0).at("ppid").is_integer());
    EXPECT_TRUE(list.at(0).at("projType").is_integer());
    // ppid is a number besides the text id, and it rises in list order.
    EXPECT_LT(list.at(0).at("ppid").as_integer(), list.at(1).at("ppid").as_integer());
    // Without Pa_ExtendedAttr the department is an empty string, not a missing field.
    EXPECT_EQ(list.at(1).at("deptId").as_string(), "");

    const auto dwg = device("GET", "/bim/relation/dwg").second.at("data");
    ASSERT_EQ(dwg.size(), 1u);
    EXPECT_EQ(dwg.at(0).at("dwgName").as_string(), "Plan");
    // Drawings come in a shape of their own, with dwgName and without a size.
    EXPECT_FALSE(dwg.at(0).has_field("projectSize"));

    const auto theirs = device("GET", "/bim/relation/", {}, otherSession).second.at("data");
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_EQ(theirs.at(0).at("halvo3dId").as_string(), "b9");
    EXPECT_EQ(device("GET", "/bim/relation/dwg", {}, otherSession).second.at("data").size(), 0u);

    // No key and an unknown key must give the same answer on each of these addresses.
    for (const std::string& path : {"/bim/relation/", "/bim/relation/dwg", "/org/tree", "/scene/project"}) {
        EXPECT_EQ(infoCode("GET", path, {}, ""), "401 1002") << path;
        EXPECT_EQ(infoCode("GET", path, {}, "not-a-session-key"), "401 1002") << path;
    }
    // A token does as well as the path key.
    EXPECT_EQ(server_.Send("GET", "/bim/relation/dwg?access_token=" + std::string(demoToken)).status, 200);
}

} // namespace
