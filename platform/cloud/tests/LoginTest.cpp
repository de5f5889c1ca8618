/*
 * Walks the login service from form to logout, once through a Qt client with a cookie jar and
 * otherwise with single requests. The form yields a ticket, posting it with the password's MD5
 * sets the LC_TGC cookie, choosing an enterprise opens a session, and the server address then
 * carries that session's key under /s/. The order matters: the address and token routes answer 403
 * until an enterprise is chosen. Other tests cover refused logins, the ways a session ends, and
 * secrets kept out of log, journal and database.
 */
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlQuery>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/cloud/tests/LoginTestSupport.h"
#include "platform/cloud/tests/QtClient.h"

using namespace LocalCloud::testing;

namespace {

// A page as the editor reads it: character entities removed, then XQuery.
QString pageText(const QByteArray& body)
{
    // An XML parser rejects undeclared named entities such as &nbsp;, so they are dropped before
    // the query. A numeric one such as &#160; stays, because # is outside the character class.
    return QString::fromUtf8(body).remove(QRegularExpression("&[0-9a-zA-Z]+;"));
}

// Relative paths in the query start at the focus, which is parsed as XML. The result is false when
// the page isn't well-formed or the query is invalid.
bool evaluates(const QString& focus, const QString& query, QString& result)
{
    QXmlQuery xquery;
    if (!xquery.setFocus(focus))
        return false;
    xquery.setQuery(query);
    return xquery.isValid() && xquery.evaluateTo(&result);
}

QJsonDocument jsonOf(const QtReply& reply)
{
    return QJsonDocument::fromJson(reply.body);
}

const QtClient::Headers formHeaders = {{"Content-Type", "application/x-www-form-urlencoded"}};
const QtClient::Headers jsonHeaders = {{"Content-Type", "application/json"}};

class Login : public CloudTest
{
protected:
    QString url(const std::string& path) const { return QString::fromStdString(server_.Url() + path); }
    // Returns the code inside the JSON envelope, not the HTTP status. The request goes out without
    // the Qt client's jar, so only the target and the given headers can identify the caller.
    std::string routeCode(const std::string& target, const std::string& headers = {})
    {
        return std::to_string(codeOf(JsonOf(server_.Send("GET", target, {}, headers))));
    }
};

// The editor's login, step by step as its code sends it: login form read by
// XQuery, form post with the password's MD5, companies, enterprise, server
// addresses, client token and the heartbeat that hands out the session cookie.
TEST_F(Login, EditorLoginThroughOneCookieJar)
{
    // No cookie is handed over by hand while this client logs in, so each later step depends on
    // what its jar kept from earlier replies.
    QtClient client;
    const auto form = client.Get(url("/login"), formHeaders);
    ASSERT_EQ(form.status, 200);
    EXPECT_TRUE(form.Header("Content-Type").startsWith("text/html"));
    QString section;
    ASSERT_TRUE(evaluates(pageText(form.body),
                          "html/body[@id='cas']/div[@id='container']/div[@id='content']/div[@id='login']/form/"
                          "section[@class='row btn-row']",
                          section));
    // The first query's output, the section element itself, is the document for these queries,
    // which is why their paths begin at section.
    QString lt, execution, eventId;
    ASSERT_TRUE(evaluates(section, "section/input[@name='lt']/@value/string()", lt));
    ASSERT_TRUE(evaluates(section, "section/input[@name='execution']/@value/string()", execution));
    ASSERT_TRUE(evaluates(section, "section/input[@name='_eventId']/@value/string()", eventId));
    // Whitespace around the query output would break the prefix check and be posted as part of the
    // ticket.
    lt = lt.trimmed();
    EXPECT_TRUE(lt.startsWith("LT-")) << lt.toStdString();
    EXPECT_EQ(execution.trimmed(), "e1s1");
    EXPECT_EQ(eventId.trimmed(), "submit");

    const QByteArray password = QCryptographicHash::hash("demo123", QCryptographicHash::Md5).toHex();
    // The "-." argument forces these two characters to be encoded although they needn't be, so
    // "LT-" travels as "LT%2D" and the server has to decode the field before it looks up the
    // ticket. The underscore of _eventId is sent as %5F in the same way.
    const QByteArray body = "%5FeventId=" + eventId.trimmed().toUtf8() + "&execution=" + execution.trimmed().toUtf8() +
                            "&lt=" + QUrl::toPercentEncoding(lt, "", "-.") + "&productId=86" +
                            "&submit=%25E7%2599%25BB%25E5%25BD%2595&username=" + QUrl::toPercentEncoding("demo") +
                            "&password=" + password;
    const auto posted = client.Send("POST", url("/login"), body, formHeaders);
    ASSERT_EQ(posted.status, 200);
    QString verdict;
    EXPECT_TRUE(evaluates(pageText(posted.body), "html/body[@id='cas']/div[@id='msg' and class='success']", verdict));
    EXPECT_TRUE(posted.body.contains("class=\"success\"")) << posted.body.toStdString();
    // The ticket served once.
    const auto again = client.Send("POST", url("/login"), body, formHeaders);
    EXPECT_TRUE(again.body.contains("class=\"errors\""));
    EXPECT_TRUE(again.Header("Set-Cookie").isEmpty());

    const auto companies = jsonOf(client.Get(url("/rs/casLogin/listCompany"), formHeaders));
    ASSERT_TRUE(companies.isArray());
    ASSERT_EQ(companies.array().size(), 1);
    EXPECT_EQ(companies.array()[0].toObject()["enterpriseId"].toInt(), 1001);
    EXPECT_EQ(companies.array()[0].toObject()["enterpriseName"].toString(), "Demo");

    const QJsonObject choice{{"epid", "1001"}, {"version", "1.0.0"}};
    const auto chosen = client.Send("POST", url("/rs/casLogin/casLogin"), QJsonDocument(choice).toJson(), jsonHeaders);
    EXPECT_EQ(chosen.status, 200) << chosen.body.toStdString();

    const auto servers = jsonOf(client.Get(url("/rs/casLogin/serverUrl"))).array();
    QString sdkAddr;
    // The first entry with this name wins; once sdkAddr is filled, later ones are passed over.
    for (const auto& entry : servers)
        if (entry.toObject()["serverName"].toString() == "kelvarn-editor" && sdkAddr.isEmpty())
            sdkAddr = entry.toObject()["serverURL"].toString();
    ASSERT_TRUE(sdkAddr.startsWith(url("/s/"))) << sdkAddr.toStdString();

    const auto clientToken = client.Get(url("/rs/cim/halvo/client_token"));
    ASSERT_EQ(clientToken.status, 200);
    // The token is the plain body, not a JSON field. The call below carries no cookies, so its 200
    // shows that the token alone is enough.
    const std::string iotToken = clientToken.body.toStdString();
    EXPECT_EQ(iotToken.size(), 43u);
    EXPECT_EQ(routeCode(std::string(service) + "/uc/area/country?access_token=" + iotToken), "200");

    // Taken just before the heartbeat, so that the difference afterwards holds only what that
    // reply set. Cookies compare as a whole, so one reissued with another value would count as new
    // too.
    const auto before = client.Jar().Cookies();
    const auto beat = client.Get(sdkAddr + "/org/heartbeat");
    ASSERT_EQ(beat.status, 200) << beat.body.toStdString();
    ASSERT_TRUE(jsonOf(beat).isObject());
    QStringList newCookies;
    for (const auto& cookie : client.Jar().Cookies())
        if (!before.contains(cookie))
            newCookies << QString::fromUtf8(cookie.toRawForm());
    ASSERT_EQ(newCookies.size(), 1);
    const QString joined = newCookies.join(",");
    EXPECT_TRUE(joined.startsWith("LC_SID=")) << joined.toStdString();

    // The joined raw forms go to the project service as one Cookie header, unchanged.
    EXPECT_EQ(routeCode(std::string(service) + "/uc/area/country", "Cookie: " + joined.toStdString() + "\r\n"), "200");
    // Split at "," and parsed again, they become another jar's cookies.
    QList<QNetworkCookie> installed;
    // Splitting at "," works only while no cookie attribute contains a comma, as the date of an
    // Expires attribute would.
    for (const auto& part : joined.split(","))
        installed += QNetworkCookie::parseCookies(part.toUtf8());
    // This client has a jar of its own, so the installed cookie is all it has to identify itself
    // on the service route.
    QtClient tab;
    tab.Jar().Replace(installed);
    const auto country = jsonOf(tab.Get(url(std::string(service) + "/uc/area/country")));
    EXPECT_EQ(country.object()["code"].toInt(), 200);
    EXPECT_EQ(tab.Get(sdkAddr + "/org/tree").status, 200);
}

// A refused form login still answers 200; the outcome shows only in the page's msg element and in
// the missing cookie, so both are checked for each case.
TEST_F(Login, RefusedLoginsGiveTheErrorPageAndNoCookie)
{
    const std::string usedTicket = formValue(server_.Send("GET", "/login").body, "lt");
    // This login has to succeed, or the ticket would not be spent and the "used ticket" case would
    // test nothing.
    ASSERT_EQ(postLogin(server_, "demo", "demo123", usedTicket).headers.count("set-cookie"), 1u);
    // Fetched now and never posted before its case, so that only its age can get it refused.
    const std::string staleTicket = formValue(server_.Send("GET", "/login").body, "lt");
    struct Case
    {
        const char* what;
        std::string user;
        std::string password;
        std::string ticket;
        bool stale;
    };
    // An empty ticket makes postLogin fetch a fresh one, which leaves the name or password as the
    // only fault. The stale case comes last because the clock stays advanced: run earlier, it
    // would age the used ticket as well and blur why that one is refused.
    const Case cases[] = {
        {"unknown user", "nobody", "demo123", "", false},
        {"wrong password", "demo", "demo124", "", false},
        {"used ticket", "demo", "demo123", usedTicket, false},
        {"made-up ticket", "demo", "demo123", "LT-made-up", false},
        {"stale ticket", "demo", "demo123", staleTicket, true},
    };
    for (const auto& c : cases) {
        if (c.stale)
            ASSERT_EQ(server_.Admin("POST", "/_admin/clock", R"({"advanceSeconds":301})").status, 200);
        const auto reply = postLogin(server_, c.user, c.password, c.ticket);
        EXPECT_EQ(reply.status, 200) << c.what;
        EXPECT_NE(reply.body.find(R"(<div id="msg" class="errors">)"), std::string::npos) << c.what << reply.body;
        EXPECT_EQ(reply.headers.count("set-cookie"), 0u) << c.what;
    }
    const auto companies = server_.Send("GET", "/rs/casLogin/listCompany");
    EXPECT_EQ(companies.status, 401);
    EXPECT_EQ(codeOf(JsonOf(companies)), 401);
    // A made-up login key gets the same 401 as a request without a cookie.
    EXPECT_EQ(server_.Send("GET", "/rs/casLogin/listCompany", {}, "Cookie: LC_TGC=made-up-login-key\r\n").status, 401);
}

TEST_F(Login, EnterpriseChoiceOpensTheSessionTheAddressesName)
{
    const auto key = setCookieValue(postLogin(server_, "demo", "demo123"), "LC_TGC");
    ASSERT_FALSE(key.empty());
    const std::string cookie = "Cookie: LC_TGC=" + key + "\r\n";
    // The login is known but has no enterprise yet, hence 403 and not the 401 of an unknown login.
    EXPECT_EQ(server_.Send("GET", "/rs/casLogin/serverUrl", {}, cookie).status, 403);
    EXPECT_EQ(server_.Send("GET", "/rs/cim/halvo/client_token", {}, cookie).status, 403);
    // An enterprise the user doesn't belong to gives 403 and a missing epid 400. Neither spoils
    // the login: the same cookie succeeds next, this time with epid as a number instead of a
    // string.
    EXPECT_EQ(server_.Send("POST", "/rs/casLogin/casLogin", R"({"epid":"1002","version":"1.0.0"})", cookie).status, 403);
    EXPECT_EQ(server_.Send("POST", "/rs/casLogin/casLogin", R"({"version":"1.0.0"})", cookie).status, 400);
    EXPECT_EQ(server_.Send("POST", "/rs/casLogin/casLogin", R"({"epid":1001,"version":"1.0.0"})", cookie).status, 200);

    const auto servers = JsonOf(server_.Send("GET", "/rs/casLogin/serverUrl", {}, cookie));
    ASSERT_EQ(servers.size(), 2u) << servers.serialize();
    EXPECT_EQ(servers.at(1).at("serverName").as_string(), "iot_new");
    EXPECT_EQ(servers.at(1).at("serverURL").as_string(), server_.Url() + "/iot");
    const auto editorUrl = servers.at(0).at("serverURL").as_string();
    // Takes what follows the last slash, so an address ending in "/s/KEY" gives "KEY"; a trailing
    // slash would give an empty key.
    const auto sessionKey = editorUrl.substr(editorUrl.rfind('/') + 1);
    EXPECT_EQ(routeCode("/s/" + sessionKey + service + "/bp/project/list"), "200");
    // The extra segment between key and service path must lead to the same route.
    EXPECT_EQ(routeCode("/s/" + sessionKey + "/halvo" + service + "/bp/project/list"), "200");

    const auto token = server_.Send("GET", "/rs/cim/halvo/client_token", {}, cookie).body;
    EXPECT_EQ(routeCode(std::string(service) + "/bp/project/list?access_token=" + token), "200");
    // Logging out ends the login, its session and its client token.
    EXPECT_EQ(server_.Send("GET", "/rs/casLogin/logout", {}, cookie).status, 200);
    // Key and token both worked above, so 40014 here comes from the logout.
    EXPECT_EQ(routeCode("/s/" + sessionKey + service + "/bp/project/list"), "40014");
    EXPECT_EQ(routeCode(std::string(service) + "/bp/project/list?access_token=" + token), "40014");
    EXPECT_EQ(server_.Send("GET", "/rs/casLogin/listCompany", {}, cookie).status, 401);
}

// The heartbeat answers 401 in both cases and tells them apart by infoCode: 1002 for an expired or
// unknown session, 1007 for one ended elsewhere.
TEST_F(Login, HeartbeatTellsAnExpiredSessionFromOneEndedElsewhere)
{
    // Adds a user with singleSession set; demo, used further down, may hold several sessions.
    ASSERT_EQ(server_.Admin("POST", "/_admin/seed",
                            R"({"users":[{"name":"solo","password":"solo123","enterprises":[1001],"singleSession":true}]})")
                  .status,
              200);
    // Joins status and infoCode into one text, such as "401 1007", or just "200" when the body has
    // no infoCode, so that one comparison checks both.
    const auto beat = [&](const EditorLogin& login) {
        const auto reply = server_.Send("GET", "/s/" + login.sessionKey + "/org/heartbeat");
        const auto body = JsonOf(reply);
        return std::to_string(reply.status) + (body.has_field("infoCode") ? " " + body.at("infoCode").as_string() : "");
    };

    const auto first = logIn(server_, "solo", "solo123");
    ASSERT_FALSE(first.sessionKey.empty());
    const auto reply = server_.Send("GET", "/s/" + first.sessionKey + "/org/heartbeat");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(setCookieValue(reply, "LC_SID"), first.sessionKey);
    EXPECT_EQ(reply.headers.at("set-cookie"), "LC_SID=" + first.sessionKey + "; Path=/; HttpOnly");
    // The session cookie keeps it alive as the path key does.
    EXPECT_EQ(server_.Send("GET", "/org/heartbeat", {}, "Cookie: LC_SID=" + first.sessionKey + "; Path=/\r\n").status,
              200);

    // A single-session user's newer login ends the older session.
    const auto second = logIn(server_, "solo", "solo123");
    EXPECT_EQ(beat(first), "401 1007");
    EXPECT_EQ(beat(second), "200");
    // Others may keep several.
    const auto demoFirst = logIn(server_, "demo", "demo123");
    const auto demoSecond = logIn(server_, "demo", "demo123");
    EXPECT_EQ(beat(demoFirst), "200");
    EXPECT_EQ(beat(demoSecond), "200");

    // The reason given to the revocation selects the code the client sees: "elsewhere" leads to
    // 1007, "expired" to 1002.
    ASSERT_EQ(server_.Admin("POST", "/_admin/sessions/revoke", R"({"user":"demo","reason":"elsewhere"})").status, 200);
    EXPECT_EQ(beat(demoFirst), "401 1007");
    ASSERT_EQ(server_.Admin("POST", "/_admin/sessions/revoke", R"({"user":"solo","reason":"expired"})").status, 200);
    EXPECT_EQ(beat(second), "401 1002");

    const auto idle = logIn(server_, "demo", "demo123");
    EXPECT_EQ(beat(idle), "200");
    // The session answered just before, so these 7201 seconds pass without a heartbeat and end it.
    ASSERT_EQ(server_.Admin("POST", "/_admin/clock", R"({"advanceSeconds":7201})").status, 200);
    EXPECT_EQ(beat(idle), "401 1002");
    // The braces build an EditorLogin with an empty cookie and this session key. A key the server
    // never issued looks the same as an expired one.
    EXPECT_EQ(beat({"", "never-issued-session-key"}), "401 1002");
    EXPECT_EQ(server_.Send("GET", "/org/heartbeat").status, 401);
}

// Reads in binary so that database bytes arrive unchanged. A file that can't be opened gives an
// empty string.
std::string fileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(Login, NoPasswordTicketKeyOrTokenIsLoggedJournaledOrStored)
{
    const std::string ticket = formValue(server_.Send("GET", "/login").body, "lt");
    const auto posted = postLogin(server_, "demo", "demo123", ticket);
    const auto loginKey = setCookieValue(posted, "LC_TGC");
    ASSERT_FALSE(loginKey.empty());
    const std::string cookie = "Cookie: LC_TGC=" + loginKey + "\r\n";
    ASSERT_EQ(server_.Send("POST", "/rs/casLogin/casLogin", R"({"epid":"1001"})", cookie).status, 200);
    const auto servers = JsonOf(server_.Send("GET", "/rs/casLogin/serverUrl", {}, cookie));
    const auto editorUrl = servers.at(0).at("serverURL").as_string();
    const auto sessionKey = editorUrl.substr(editorUrl.rfind('/') + 1);
    const auto clientToken = server_.Send("GET", "/rs/cim/halvo/client_token", {}, cookie).body;
    ASSERT_EQ(server_.Send("GET", "/s/" + sessionKey + "/org/heartbeat").status, 200);
    ASSERT_EQ(server_.Send("GET", std::string(service) + "/uc/area/country?access_token=" + clientToken).status, 200);

    // Journal and log are read after the last request, so they cover every step above.
    const auto journal = server_.Journal().serialize();
    const auto log = server_.LogText();
    // Proves that the log does record these requests; with an empty log the searches below would
    // pass without testing anything.
    ASSERT_NE(log.find("/rs/casLogin/serverUrl"), std::string::npos) << log;
    std::string database;
    // Takes in each regular file directly in the data folder, whatever its name, but doesn't
    // descend into subfolders.
    for (const auto& entry : std::filesystem::directory_iterator(server_.DataFolder()))
        if (entry.is_regular_file())
            database += fileText(entry.path());
    // The password is searched for both plain and as MD5, the ticket also without its "LT-"
    // prefix, in case only the rest was written. An empty secret would be found at position 0 and
    // fail the test, so a step that returned nothing can't slip through.
    for (const std::string& secret : {std::string("demo123"), md5Hex("demo123"), ticket, ticket.substr(3), loginKey,
                                      sessionKey, clientToken}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
        EXPECT_EQ(journal.find(secret), std::string::npos) << secret;
        EXPECT_EQ(database.find(secret), std::string::npos) << secret;
    }
}

} // namespace
