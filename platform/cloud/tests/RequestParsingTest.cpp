/*
 * Tests the HTTP building blocks directly, with no server running: splitting a request target,
 * reading queries and cookies, choosing a route and hiding secrets. Most tests are tables of input
 * and expected result, with the input shown on failure. The parsers take malformed input as well,
 * and the tables fix what comes out of it.
 */
#include <gtest/gtest.h>

#include "platform/cloud/http/Cookies.h"
#include "platform/cloud/http/QueryParams.h"
#include "platform/cloud/http/Redaction.h"
#include "platform/cloud/http/RequestTarget.h"
#include "platform/cloud/http/Router.h"

using namespace LocalCloud;

namespace {

const std::vector<std::string> suffixes = {"/halvo", "/api/halvo", "/proxy/x"};

TEST(RequestTarget, CollapsesSlashesAndStripsKeyAndSuffix)
{
    struct Case
    {
        const char* target;
        const char* path;
        const char* key;
    };
    // Taking the fifth row, "/s/K%2D2//halvo/v1.0/service/x": the key is cut off and decoded to
    // "K-2", the double slash collapses, and "/halvo" is removed. "/halvo/other" keeps its prefix,
    // since no service path follows it. An empty target becomes "/".
    const Case cases[] = {
        {"/v1.0/service/bp/project/find?id=1", "/v1.0/service/bp/project/find", ""},
        {"//v1.0//service///bp/project/find", "/v1.0/service/bp/project/find", ""},
        {"/rf//vxm", "/rf/vxm", ""},
        {"/s/KEY-1/v1.0/service/uc/area/country", "/v1.0/service/uc/area/country", "KEY-1"},
        {"/s/K%2D2//halvo/v1.0/service/x", "/v1.0/service/x", "K-2"},
        {"/api/halvo/v1.0/service/x", "/v1.0/service/x", ""},
        {"/proxy/x/v1.0/service/x", "/v1.0/service/x", ""},
        {"/halvo/other", "/halvo/other", ""},
        {"/v1.0/service/bp/component/bimProperties/find", "/v1.0/service/bp/component/bimProperties/find", ""},
        {"/", "/", ""},
        {"", "/", ""},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseRequestTarget(c.target, suffixes);
        EXPECT_EQ(parsed.Path(), c.path) << c.target;
        EXPECT_EQ(parsed.sessionKey, c.key) << c.target;
    }
}

TEST(RequestTarget, DecodesEachSegmentAfterSplitting)
{
    // "%2F" must not act as a separator: split first and decoded afterwards, the target has three
    // segments, the last one containing a slash.
    const auto parsed = ParseRequestTarget("/rf/vxm/models%2Fa%20b.vxm", {});
    ASSERT_EQ(parsed.segments.size(), 3u);
    EXPECT_EQ(parsed.segments[2], "models/a b.vxm");
}

TEST(QueryParams, FollowsTheQueryRules)
{
    struct Case
    {
        const char* query;
        const char* key;
        const char* first;
        std::size_t count;
    };
    // For "id=&id=2" Get skips the empty value and returns "2", while All still counts both. A
    // plus sign stays a plus sign and does not become a space, and the invalid escape "%zz" is
    // kept as written.
    const Case cases[] = {
        {"&access_token=abc", "access_token", "abc", 1},
        {"id=1&&id=2", "id", "1", 2},
        {"id=&id=2", "id", "2", 2},
        {"a=x%2By+z", "a", "x+y+z", 1},
        {"a=b=c", "a", "b=c", 1},
        {"a", "a", "", 1},
        {"", "a", "", 0},
        {"&&&", "a", "", 0},
        {"%61=%zz", "a", "%zz", 1},
        {"n=%E4%B8%AD", "n", "\xE4\xB8\xAD", 1},
    };
    for (const auto& c : cases) {
        const QueryParams query(c.query);
        EXPECT_EQ(query.Get(c.key), c.first) << c.query;
        EXPECT_EQ(query.All(c.key).size(), c.count) << c.query;
    }
}

TEST(Cookies, SplitsAtSemicolonsAndCommasIgnoringAttributes)
{
    struct Case
    {
        const char* header;
        std::vector<std::string> values;
    };
    // The name must match as a whole, so "XLC_SID" does not count. Spaces and quotes around a
    // value are removed, and an empty value is left out.
    const Case cases[] = {
        {"LC_SID=abc", {"abc"}},
        {"LC_SID=abc; Path=/; HttpOnly", {"abc"}},
        {"other=1,LC_SID=abc; Path=/,LC_TGC=t", {"abc"}},
        {" LC_SID = abc ,Path=/", {"abc"}},
        {"LC_SID=\"abc\"", {"abc"}},
        {"LC_SID=; LC_SID=b", {"b"}},
        {"XLC_SID=abc", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CookieValues(c.header, "LC_SID"), c.values) << c.header;
}

TEST(Router, MatchesLiteralsSingleAndMultiSegmentCaptures)
{
    Router router;
    // The handlers are never called here; the tests identify a route by its pattern and captures.
    const auto answer = [](int n) { return [n](Call&) { return Fail(n, ""); }; };
    router.Add("GET", "/bp/project/find", Access::Credential, answer(1));
    router.Add("GET", "/bp/{kind+}/find", Access::Credential, answer(2));
    router.Add("GET", "/uc/area/parent/{code}", Access::Credential, answer(3));
    // Shared by all calls of match, so captures must be checked before the next one.
    std::vector<std::string> captures;
    const auto match = [&](const char* method, const char* path) {
        return router.Match(method, SplitPath(path), captures);
    };
    ASSERT_NE(match("GET", "/bp/project/find"), nullptr);
    // The second pattern fits this path as well; the literal one has to win.
    EXPECT_EQ(match("GET", "/bp/project/find")->pattern, "/bp/project/find");
    // {kind+} takes several segments and joins them with a slash.
    ASSERT_NE(match("GET", "/bp/component/bimProperties/find"), nullptr);
    EXPECT_EQ(captures, std::vector<std::string>{"component/bimProperties"});
    ASSERT_NE(match("GET", "/uc/area/parent/86"), nullptr);
    EXPECT_EQ(captures, std::vector<std::string>{"86"});
    EXPECT_EQ(match("POST", "/bp/project/find"), nullptr);
    // A capture needs at least one segment, and {code} takes exactly one, so "86/x" does not fit.
    EXPECT_EQ(match("GET", "/bp/find"), nullptr);
    EXPECT_EQ(match("GET", "/uc/area/parent"), nullptr);
    EXPECT_EQ(match("GET", "/uc/area/parent/86/x"), nullptr);
}

TEST(Redaction, HidesSecretsInQueriesAndBodies)
{
    EXPECT_EQ(RedactQuery(QueryParams("appid=console&secret=s3cr3t&access_token=t0k&id=1")),
              "appid=console&secret=***&access_token=***&id=1");
    // The key ends at the next slash or question mark; the text around it is kept.
    EXPECT_EQ(RedactKeyUrls("http://h/s/KEY123/v1.0/x and /s/K2?x"), "http://h/s/***/v1.0/x and /s/***?x");
    std::error_code error;
    const auto body = web::json::value::parse(
        R"({"password":"p","users":[{"name":"n","appSecret":"s","token":"t"}],"url":"/s/KEY/x","Ticket":1})", error);
    // The parser reports errors through this variable and does not throw, so it is checked before
    // the value is used.
    ASSERT_FALSE(error);
    // Names match in any letter case and as part of a longer name, as "Ticket" and "appSecret"
    // show, and nested objects are covered. Even the number 1 is replaced by a string. The fields
    // come out sorted by name, with uppercase first.
    EXPECT_EQ(RedactJson(body).serialize(),
              R"({"Ticket":"***","password":"***","url":"/s/***/x","users":[{"appSecret":"***","name":"n","token":"***"}]})");
}

} // namespace
