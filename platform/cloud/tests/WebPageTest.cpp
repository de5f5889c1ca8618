/*
 * Fetches web pages through the links that the project routes hand out, and checks that a link's
 * ticket opens its own page once. The fixture's helper turns a route's answer into a request
 * target, which the test then sends to the server. The steps form one sequence: the projects p1
 * and p2 and the advanced clock carry over from one step to the next, so their order matters.
 */
#include "platform/cloud/tests/CloudTestSupport.h"

using namespace LocalCloud::testing;

namespace {

class WebPages : public CloudTest
{
protected:
    // The address a project-service route hands out, as a request target.
    std::string pageTarget(const std::string& path)
    {
        const auto reply = call("GET", path);
        EXPECT_EQ(codeOf(reply), 200) << reply.serialize();
        // The address starts with the server's URL, while Send takes what follows it, so that many
        // characters are cut off. A refused call gives an empty target instead of looking for data
        // in the answer.
        return codeOf(reply) == 200 ? reply.at("data").as_string().substr(server_.Url().size()) : std::string();
    }
};

TEST_F(WebPages, EachTicketOpensOnePageOnce)
{
    // The name holds markup so that the preview below can show whether it gets escaped.
    ASSERT_EQ(codeOf(call("POST", "/bp/project/batchInsert",
                          R"([{"id":"p1","name":"<b>Tower</b> & yard","type":"CIM"}])")),
              200);
    const auto console = pageTarget("/bp/project/dashboardLoginUrl?&access_token=");
    const auto page = server_.Send("GET", console);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.headers.at("content-type").rfind("text/html", 0), 0u);
    EXPECT_NE(page.body.find("Demo"), std::string::npos) << page.body;
    EXPECT_EQ(server_.Send("GET", console).status, 403);

    const auto preview = pageTarget("/bp/project/webPreviewUrl?&access_token=&projectId=p1");
    const auto shown = server_.Send("GET", preview);
    EXPECT_EQ(shown.status, 200);
    EXPECT_NE(shown.body.find("&lt;b&gt;Tower&lt;/b&gt; &amp; yard"), std::string::npos) << shown.body;
    EXPECT_EQ(shown.body.find("<b>Tower"), std::string::npos);
    EXPECT_EQ(server_.Send("GET", preview).status, 403);

    const auto late = pageTarget("/bp/project/dashboardLoginUrl?&access_token=");
    // The ticket is still unused here, so its age of 301 seconds is what gets it refused.
    ASSERT_EQ(server_.Admin("POST", "/_admin/clock", R"({"advanceSeconds":301})").status, 200);
    EXPECT_EQ(server_.Send("GET", late).status, 403);
    for (const std::string target : {"/web/console", "/web/console?ticket=made-up-ticket-value",
                                     "/web/preview/p1?ticket=made-up-ticket-value"})
        EXPECT_EQ(server_.Send("GET", target).status, 403) << target;
    // A ticket opens the page it was made for only, and stays good for it.
    ASSERT_EQ(codeOf(call("POST", "/bp/project/batchInsert", R"([{"id":"p2","name":"Annex","type":"CIM"}])")), 200);
    const auto forP1 = pageTarget("/bp/project/webPreviewUrl?&access_token=&projectId=p1");
    const auto forConsole = pageTarget("/bp/project/dashboardLoginUrl?&access_token=");
    const auto ticketOf = [](const std::string& target) { return target.substr(target.find("?ticket=")); };
    EXPECT_EQ(server_.Send("GET", "/web/preview/p2" + ticketOf(forP1)).status, 403);
    EXPECT_EQ(server_.Send("GET", "/web/preview/p1" + ticketOf(forConsole)).status, 403);
    EXPECT_EQ(server_.Send("GET", "/web/console" + ticketOf(forP1)).status, 403);
    // The refused tries above did not spend these two tickets: each still opens its own page.
    EXPECT_EQ(server_.Send("GET", forP1).status, 200);
    EXPECT_EQ(server_.Send("GET", forConsole).status, 200);
    // A ticket is no access token.
    const auto ticket = pageTarget("/bp/project/dashboardLoginUrl?&access_token=");
    // Skips the 7 characters of "ticket=" to get the bare value.
    const auto value = ticket.substr(ticket.find("ticket=") + 7);
    EXPECT_EQ(codeOf(call("GET", "/bp/project/list", {}, value)), 40014);
}

} // namespace
