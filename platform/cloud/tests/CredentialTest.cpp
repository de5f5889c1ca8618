/*
 * Checks which credentials the server accepts, where in a request they may stand and when they
 * stop working. Most tests run a table of requests against one harmless address, the country list,
 * and compare the code in the envelope. Refusals arrive with HTTP status 200 too, so the
 * envelope's code alone tells them from success. Tests on expiry and revocation first show that a
 * credential works, then change the server through an admin call and ask again.
 */
#include "platform/cloud/tests/CloudTestSupport.h"

using namespace LocalCloud::testing;

namespace {

class Credentials : public CloudTest
{
protected:
    // Sends no credential of its own, unlike call with its default token: what authenticates must
    // be in the target or the headers. Each header line needs its own "\r\n".
    int countryCode(const std::string& target, const std::string& headers = {})
    {
        const auto reply = server_.Send("GET", target, {}, headers);
        EXPECT_EQ(reply.status, 200) << target;
        return codeOf(JsonOf(reply));
    }
};

TEST_F(Credentials, AcceptsEveryPlaceACredentialTravels)
{
    const std::string country = std::string(service) + "/uc/area/country";
    const std::string token = demoToken;
    const std::string key = demoSession;
    struct Case
    {
        std::string target;
        std::string headers;
        int code;
    };
    // An empty or wrong access_token in front of a good one does no harm, and doubled slashes or a
    // prefix after the session key still reach the service. LC_SID is found behind a comma as well
    // as at the start of the cookie, but its name must match whole, so XLC_SID gives 40014.
    const Case cases[] = {
        {country, "", 40014},
        {country + "?", "", 40014},
        {country + "?access_token=" + token, "", 200},
        {country + "?&access_token=" + token, "", 200},
        {country + "?x=1&access_token=" + token, "", 200},
        {country + "?access_token=", "", 40014},
        {country + "?access_token=&access_token=" + token, "", 200},
        {country + "?access_token=wrong-token-value&access_token=" + token, "", 200},
        {country + "?access_token=" + token + "&access_token=" + token, "", 200},
        {country + "?access_token=wrong-token-value", "", 40014},
        {"//v1.0//service//uc/area/country?&access_token=" + token, "", 200},
        {"/s/" + key + country, "", 200},
        {"/s/" + key + "//halvo" + country, "", 200},
        {"/s/" + key + "/api/halvo" + country + "?&access_token=", "", 200},
        {"/s/not-a-session-key" + country, "", 40014},
        {country, "access_token: " + token + "\r\n", 200},
        {country, "Cookie: LC_SID=" + key + "\r\n", 200},
        {country, "Cookie: LC_SID=" + key + "; Path=/; HttpOnly\r\n", 200},
        {country, "Cookie: JSESSIONID=1; Path=/,LC_SID=" + key + "; Path=/; HttpOnly,LC_TGC=x\r\n", 200},
        {country, "Cookie: LC_SID=wrong-session; Path=/\r\n", 40014},
        {country, "Cookie: XLC_SID=" + key + "\r\n", 40014},
    };
    for (const auto& c : cases)
        EXPECT_EQ(countryCode(c.target, c.headers), c.code) << c.target << " | " << c.headers;
}

// A request may name only so many path segments and so many values of one
// query key (each access_token value is a look-up).
TEST_F(Credentials, RefusesTargetsBeyondTheBounds)
{
    const std::string country = std::string(service) + "/uc/area/country?";
    std::string sixteen, seventeen;
    // Fifteen wrong values and the good one make sixteen. Since the good one stands last, code 200
    // also shows that the server looks at all sixteen.
    for (int i = 0; i < 15; ++i)
        sixteen += "access_token=wrong-token-value&";
    sixteen += std::string("access_token=") + demoToken;
    // One more value in front makes seventeen, which is refused although a good token is among
    // them.
    seventeen = "access_token=x&" + sixteen;
    std::string deep = std::string(service);
    // 300 segments on top of the service's two. The request carries a good token, so the 400 comes
    // from the depth and not from the credential.
    for (int i = 0; i < 300; ++i)
        deep += "/a";
    struct Case
    {
        std::string target;
        int code;
    };
    const Case cases[] = {
        {country + sixteen, 200},
        {country + seventeen, 400},
        {deep + "?access_token=" + demoToken, 400},
    };
    for (const auto& c : cases)
        EXPECT_EQ(countryCode(c.target), c.code) << c.target.substr(0, 80);
}

TEST_F(Credentials, LoginsIssueTokensThatExpire)
{
    // The empty last argument keeps call from adding the demo token, so the login stands on the
    // appid and secret alone.
    const auto appLogin = call("GET", "/uc/auth/token?appid=console&secret=console-secret-0123456789", {}, "");
    ASSERT_EQ(codeOf(appLogin), 200) << appLogin.serialize();
    const auto appToken = appLogin.at("data").as_string();
    EXPECT_EQ(appToken.size(), 43u);
    // call appends tokens to the query unescaped, which works only without characters such as "+"
    // that a query gives another meaning.
    EXPECT_EQ(appToken.find_first_of("+/="), std::string::npos);

    const auto userLogin = call("POST", "/uc/auth/login", R"({"username":"demo","password":"demo123"})", "");
    ASSERT_EQ(codeOf(userLogin), 200) << userLogin.serialize();
    const auto userToken = userLogin.at("data").at("access_token").as_string();
    EXPECT_TRUE(userLogin.at("data").at("expires_in").is_integer());
    // The login form's lower-case MD5 hex of the password works too.
    EXPECT_EQ(codeOf(call("POST", "/uc/auth/login", R"({"username":"demo","password":"62cc2d8b4bf2d8728120d052163a77df"})", "")), 200);

    struct Case
    {
        std::string path;
        int code;
    };
    // A wrong secret, an unknown application and missing parameters get the same code, so the
    // answer does not tell which part was wrong.
    const Case refused[] = {
        {"/uc/auth/token?appid=console&secret=wrong", 401},
        {"/uc/auth/token?appid=nobody&secret=console-secret-0123456789", 401},
        {"/uc/auth/token", 401},
    };
    for (const auto& c : refused)
        EXPECT_EQ(codeOf(call("GET", c.path, {}, "")), c.code) << c.path;
    EXPECT_EQ(codeOf(call("POST", "/uc/auth/login", R"({"username":"demo","password":"nope"})", "")), 401);

    // All three tokens must work before the clock moves; otherwise the 40014 below would not show
    // that they expired.
    for (const auto& token : {appToken, userToken, std::string(demoToken)})
        EXPECT_EQ(codeOf(call("GET", "/uc/area/country", {}, token)), 200);
    // 43201 seconds are twelve hours and one second (12 * 3600 + 1).
    ASSERT_EQ(server_.Admin("POST", "/_admin/clock", R"({"advanceSeconds":43201})").status, 200);
    for (const auto& token : {appToken, userToken, std::string(demoToken)})
        EXPECT_EQ(codeOf(call("GET", "/uc/area/country", {}, token)), 40014);
    // The editor session was idle for longer than two hours.
    EXPECT_EQ(countryCode("/s/" + std::string(demoSession) + service + "/uc/area/country"), 40014);
}

TEST_F(Credentials, RevokedSessionsAuthenticateNothing)
{
    const std::string country = std::string(service) + "/uc/area/country";
    ASSERT_EQ(countryCode("/s/" + std::string(demoSession) + country), 200);
    ASSERT_EQ(server_.Admin("POST", "/_admin/sessions/revoke", R"({"user":"demo","reason":"elsewhere"})").status, 200);
    // The key is dead both in the address and as a cookie. The user's token still works, because
    // revoking ends sessions and not tokens.
    EXPECT_EQ(countryCode("/s/" + std::string(demoSession) + country), 40014);
    EXPECT_EQ(countryCode(country, "Cookie: LC_SID=" + std::string(demoSession) + "\r\n"), 40014);
    EXPECT_EQ(countryCode(country + "?access_token=" + demoToken), 200);
}

TEST_F(Credentials, RequestWithoutCredentialChangesNothing)
{
    const std::string row = R"([{"id":"p1","name":"P","type":"CIM"}])";
    const std::string unauthenticated[] = {
        std::string(service) + "/bp/project/batchInsert",
        std::string(service) + "/bp/project/batchInsert?access_token=",
        std::string(service) + "/bp/project/batchInsert?access_token=wrong-token-value",
        "/s/wrong-session-key" + std::string(service) + "/bp/project/batchInsert",
    };
    // The row is one the server would take with a credential, so 40014 can only be about the
    // missing or wrong one.
    for (const auto& target : unauthenticated)
        EXPECT_EQ(codeOf(JsonOf(server_.Send("POST", target, row))), 40014) << target;
    EXPECT_EQ(codeOf(call("POST", "/bp/project/heartbeat", R"({"id":"p1","type":"CIM","uploadStatus":"0"})", "")),
              40014);
    // An unknown project gives code 200 without "data", which shows that none of the refused
    // inserts was stored.
    const auto found = call("GET", "/bp/project/find?id=p1");
    EXPECT_EQ(codeOf(found), 200);
    EXPECT_FALSE(found.has_field("data"));
    // The refused heartbeat carried status "0"; reading "2" here shows that it left no trace.
    EXPECT_EQ(call("GET", "/bp/project/getUploadStatusById?id=p1").at("data").as_string(), "2");
}

TEST_F(Credentials, UserCentreAnswersForApplicationsAndRegions)
{
    struct Case
    {
        std::string path;
        std::string token;
        int code;
    };
    // An empty appId is answered by the token: the demo token may upload, the other one may not. A
    // known application without the right gives 403, an unknown one 404.
    const Case uploads[] = {
        {"/uc/app/doesAppIdCanUpload?appId=console", demoToken, 200},
        {"/uc/app/doesAppIdCanUpload?appId=viewer", demoToken, 403},
        {"/uc/app/doesAppIdCanUpload?appId=nobody", demoToken, 404},
        {"/uc/app/doesAppIdCanUpload?appId=", demoToken, 200},
        {"/uc/app/doesAppIdCanUpload?appId=", otherToken, 403},
        {"/uc/app/doesAppIdCanUpload?appId=console", "", 40014},
    };
    for (const auto& c : uploads)
        EXPECT_EQ(codeOf(call("GET", c.path, {}, c.token)), c.code) << c.path << " " << c.token;

    const auto login = call("POST", "/uc/auth/login", R"({"username":"demo","password":"demo123"})", "");
    const auto userToken = login.at("data").at("access_token").as_string();
    const auto apps = call("GET", "/uc/app/getAll?access_token=" + userToken, {}, "");
    ASSERT_EQ(codeOf(apps), 200);
    // Comparing the whole text also fixes the order of the entries and fails on any further field,
    // such as an application's secret.
    EXPECT_EQ(apps.at("data").serialize(),
              R"([{"appId":"console","canUpload":true,"name":"console"},{"appId":"viewer","canUpload":false,"name":"viewer"}])");

    const auto countries = call("GET", "/uc/area/country");
    ASSERT_EQ(countries.at("data").size(), 1u);
    EXPECT_EQ(countries.at("data").at(0).at("id").as_string(), "86");
    const auto children = call("GET", "/uc/area/parent/86");
    ASSERT_EQ(children.at("data").size(), 1u);
    EXPECT_EQ(children.at("data").at(0).at("name").as_string(), "Beijing");
    // An unknown parent gives an empty list, not an error or a missing "data".
    EXPECT_EQ(call("GET", "/uc/area/parent/999").at("data").size(), 0u);
}

} // namespace
