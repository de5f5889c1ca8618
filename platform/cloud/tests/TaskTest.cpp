/*
 * Takes tasks through their whole life over HTTP: create one, send reports to the URL it was
 * given, then read back what they added up to. The task's id must agree in the report's body,
 * while an unknown key in the URL finds no task at all. The rows of the report table all act on
 * one task, so each reply depends on the rows before it. A second task covers the failing end,
 * with an id the server chose itself.
 */
#include "platform/cloud/tests/CloudTestSupport.h"

using namespace LocalCloud::testing;

namespace {

class Tasks : public CloudTest
{
protected:
    // POSTs a report to the report URL's path; the HTTP status and the body's "code".
    std::pair<int, int> report(const std::string& reportUrl, const std::string& body)
    {
        // The report URL is absolute, so the server's base is cut off to leave the request target.
        // This needs a URL that starts with that base, which the test asserts before its first
        // report.
        const auto reply = server_.Send("POST", reportUrl.substr(server_.Url().size()), body,
                                        "Content-Type: application/json\r\n");
        return {reply.status, codeOf(JsonOf(reply))};
    }
};

TEST_F(Tasks, ReportsRunUntilAFinalStatus)
{
    const auto created = call("POST", "/task/create", R"({"taskId":"terrain-1"})");
    ASSERT_EQ(codeOf(created), 200) << created.serialize();
    EXPECT_EQ(created.at("data").at("taskId").as_string(), "terrain-1");
    const auto url = created.at("data").at("reportUrl").as_string();
    ASSERT_EQ(url.rfind(server_.Url() + "/task/report/", 0), 0u) << url;
    // An id in use is refused, while an empty body is accepted and gets an id from the server.
    EXPECT_EQ(codeOf(call("POST", "/task/create", R"({"taskId":"terrain-1"})")), 409);
    EXPECT_FALSE(call("POST", "/task/create", "").at("data").at("taskId").as_string().empty());

    struct Case
    {
        std::string body;
        std::pair<int, int> reply;
    };
    // Order matters. Status 1 ends the task, so the two well-formed reports after it get 409, even
    // the one that says -1. The refused rows before it get 400 and must not end the task or be
    // stored.
    const Case cases[] = {
        {R"({"taskId":"terrain-1","status":0,"msg":"Task Start..."})", {200, 200}},
        {R"({"taskId":"terrain-1","status":0,"percent":40})", {200, 200}},
        {R"({"taskId":"other","status":0,"percent":50})", {400, 400}},
        {R"({"taskId":"terrain-1","status":2})", {400, 400}},
        {R"({"taskId":"terrain-1","status":"0"})", {400, 400}},
        {"not json", {400, 400}},
        {R"({"taskId":"terrain-1","status":1,"msg":"done"})", {200, 200}},
        {R"({"taskId":"terrain-1","status":0,"percent":60})", {409, 409}},
        {R"({"taskId":"terrain-1","status":-1,"msg":"late"})", {409, 409}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(report(url, c.body), c.reply) << c.body;
    EXPECT_EQ(report(server_.Url() + "/task/report/unknown-key-0123456789", cases[0].body), std::make_pair(404, 404));

    const auto found = call("GET", "/task/find?id=terrain-1").at("data");
    EXPECT_EQ(found.at("state").as_string(), "success");
    // The last percent reported was 40 and the closing report had none, so the 100 comes from the
    // success itself.
    EXPECT_EQ(found.at("percent").as_integer(), 100);
    EXPECT_EQ(found.at("msg").as_string(), "done");
    const auto& reports = found.at("reports");
    // Three of the nine rows were accepted: the start, the 40 percent and the final one.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports.at(0).at("msg").as_string(), "Task Start...");
    EXPECT_EQ(reports.at(1).at("percent").as_integer(), 40);
    EXPECT_FALSE(reports.at(1).has_field("msg"));
    EXPECT_EQ(reports.at(2).at("status").as_integer(), 1);
    EXPECT_EQ(codeOf(call("GET", "/task/find?id=terrain-1", {}, otherToken)), 403);
    EXPECT_FALSE(call("GET", "/task/find?id=none").has_field("data"));

    const auto failing = call("POST", "/task/create", "{}").at("data");
    const auto failUrl = failing.at("reportUrl").as_string();
    const auto failId = failing.at("taskId").as_string();
    EXPECT_EQ(report(failUrl, R"({"taskId":")" + failId + R"(","status":-1,"msg":"no data"})"), std::make_pair(200, 200));
    EXPECT_EQ(call("GET", "/task/find?id=" + failId).at("data").at("state").as_string(), "fail");
}

} // namespace
