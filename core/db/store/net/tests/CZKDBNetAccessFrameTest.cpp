/*
 * Drives the client net_ against a test service and checks what its calls have in common: which
 * credential a request carries, how a reply turns into a result text, and when nothing is sent at
 * all. A request is awaited with get(); an empty text means success, another text is the error.
 * RequestsSinceMark() gives the service's journal, so a test can tell what really arrived, and
 * ArmFault() changes the replies to matching requests. Token and cookie stay in net_ between
 * calls, so the order of calls within a test matters.
 */
#include "testing/db/CloudClientFixture.h"

#include <memory>

namespace ZKSmartDB::testing {
namespace {

using ZKSmartTool::CZKTLJson;

class FrameTest : public CloudClientTest
{
};

TEST_F(FrameTest, TheTokenTravelsEncodedInTheQueryOnlyWhenStored)
{
    auto names = std::make_shared<std::map<std::wstring, std::wstring>>();
    // The space, '&' and '+' have a meaning of their own in a query: sent as they are, '&' would
    // end the type value and start another parameter.
    ASSERT_EQ(net_.GetProjInfoByType(L"a b&c+d", names).get(), L"");
    ASSERT_EQ(net_.GetCountryList(std::make_shared<std::wstring>()).get(), L"");
    // An empty token clears the stored one, which leaves the cookie as the credential of the third
    // request. Its empty query and code 200 show that the cookie was enough.
    net_.LoginByToken(L"");
    net_.SetCookie(L"LC_SID=sid-demo-0123456789; Path=/; HttpOnly");
    ASSERT_EQ(net_.GetCountryList(std::make_shared<std::wstring>()).get(), L"");

    const auto requests = RequestsSinceMark();
    ASSERT_EQ(requests.size(), 3u);
    // The journal shows the query as the service decoded it, token redacted.
    EXPECT_EQ(requests.at(0).at("query").as_string(), "type=a b&c+d&access_token=***");
    EXPECT_EQ(requests.at(1).at("query").as_string(), "access_token=***");
    EXPECT_EQ(requests.at(2).at("query").as_string(), "");
    EXPECT_EQ(requests.at(2).at("code").as_integer(), 200);
}

TEST_F(FrameTest, OnlyAnEnvelopeWithTheIntegerCode200Succeeds)
{
    // Each fault has a count of 1, so the single request of its loop pass uses it up and the next
    // case starts fresh.
    const struct
    {
        const char* fault;
        std::wstring expectedText;  // empty: success
        bool textStartsWithIt;
    } cases[] = {
        {R"({"pathPrefix":"/v1.0/service/bp/project/find","count":1,"envelope":{"code":"200","data":1}})",
         L"{\"code\":\"200\",\"data\":1}", false},
        {R"({"pathPrefix":"/v1.0/service/bp/project/find","count":1,"envelope":{"code":500,"msg":"x"}})",
         L"{\"code\":500,\"msg\":\"x\"}", false},
        {R"({"pathPrefix":"/v1.0/service/bp/project/find","count":1,"envelope":{"data":1}})", L"{\"data\":1}",
         false},
        {R"({"pathPrefix":"/v1.0/service/bp/project/find","count":1,"status":404,"envelope":{"code":200,"data":1}})",
         L"error response errorcode=404", true},
        {R"({"pathPrefix":"/v1.0/service/bp/project/find","count":1,"envelope":{"code":200}})", L"", false},
    };
    for (const auto& c : cases) {
        ArmFault(c.fault);
        // The 7 marks the caller's record as untouched. It must survive the failures and also the
        // last case, where code 200 comes without data: the text is empty, yet there is nothing to
        // store.
        auto record = std::make_shared<CZKTLJson>(7);
        ZKSmartFormat::SZKFTGuid id;
        id.SetText(L"a0000000-0000-0000-0000-000000000001");

        const std::wstring text = net_.GetJsonByProjId(id, record).get();

        // rfind with position 0 can match at the start alone, so this is a starts-with test. It
        // lets the 404 text go on after the status number.
        if (c.textStartsWithIt)
            EXPECT_EQ(text.rfind(c.expectedText, 0), 0u) << c.fault << " gave " << Narrow(text);
        else
            EXPECT_EQ(text, c.expectedText) << c.fault;
        EXPECT_EQ(record->AsInt(), 7) << c.fault;
    }
}

TEST_F(FrameTest, ARequestReturnsBeforeItsReplyArrives)
{
    ArmFault(R"({"pathPrefix":"/v1.0/service/uc/area/country","count":1,"delayMs":1500})");
    auto countries = std::make_shared<std::wstring>();

    auto request = net_.GetCountryList(countries);

    // Has to come before get(), which blocks until the reply is there. The delay of 1500 ms keeps
    // the request open long enough for this check.
    EXPECT_FALSE(request.is_done());
    EXPECT_EQ(request.get(), L"");
    EXPECT_NE(countries->find(L"China"), std::wstring::npos);
}

TEST_F(FrameTest, LoginStoresTheAppTokenAndAFailedLoginLeavesNone)
{
    auto countries = std::make_shared<std::wstring>();
    auto login = net_.Login(L"console", L"console-secret-0123456789");
    EXPECT_EQ(login.get(), L"");
    const std::wstring token = net_.GetCurToken();
    EXPECT_FALSE(token.empty());
    EXPECT_NE(token, Wide(demoToken));
    EXPECT_EQ(net_.GetCountryList(countries).get(), L"");

    // The first login left a token behind, so the empty token below proves that a failed login
    // drops the old one too.
    const std::wstring failed = net_.Login(L"console", L"wrong secret").get();
    EXPECT_NE(failed.find(L"\"code\":401"), std::wstring::npos) << Narrow(failed);
    EXPECT_EQ(net_.GetCurToken(), L"");
    EXPECT_FALSE(net_.IsLoggedIn(true));
    // Neither the secret nor a token shows in the texts a caller may log.
    EXPECT_EQ(failed.find(L"wrong secret"), std::wstring::npos);
}

TEST_F(FrameTest, AnExpiredTokenOrRevokedSessionGetsCode40014)
{
    ASSERT_EQ(net_.Login(L"console", L"console-secret-0123456789").get(), L"");
    // Jumps 13 hours (46800 seconds) ahead instead of waiting, which outlasts the token issued
    // just before.
    AdvanceClock(13 * 3600);
    auto countries = std::make_shared<std::wstring>(L"kept");
    const std::wstring expired = net_.GetCountryList(countries).get();
    EXPECT_NE(expired.find(L"\"code\":40014"), std::wstring::npos) << Narrow(expired);
    EXPECT_EQ(*countries, L"kept");

    // Without this the expired token could still cause the refusal, and the test would say nothing
    // about the revoked session.
    net_.LoginByToken(L"");
    net_.SetCookie(L"LC_SID=sid-demo-0123456789");
    ASSERT_EQ(server_.Admin("POST", "/_admin/sessions/revoke", R"({"user":"demo","reason":"elsewhere"})").status, 200);
    const std::wstring revoked = net_.GetCountryList(countries).get();
    EXPECT_NE(revoked.find(L"\"code\":40014"), std::wstring::npos) << Narrow(revoked);
}

TEST_F(FrameTest, IsLoggedInWithATokenOrACookie)
{
    const struct
    {
        const wchar_t* token;
        const wchar_t* cookie;
        bool loggedIn;
    } cases[] = {{L"t", L"", true}, {L"", L"c", true}, {L"t", L"c", true}, {L"", L"", false}};
    // Both credentials are set anew in each pass, so an empty one also wipes what the pass before
    // left.
    for (const auto& c : cases) {
        net_.LoginByToken(c.token);
        net_.SetCookie(c.cookie);
        EXPECT_EQ(net_.IsLoggedIn(true), c.loggedIn);
        EXPECT_EQ(net_.IsLoggedIn(false), c.loggedIn);
    }
}

TEST_F(FrameTest, AFileFetchWithoutABaseAddressSendsNothing)
{
    EXPECT_EQ(net_.ProcessFileByUrl(L"unused.bin", L"", L"/oss/get/x").get(), L"rest not exsit");
    EXPECT_FALSE(net_.AccessUrl(L"not a url"));
    EXPECT_EQ(RequestsSinceMark().size(), 0u);
}

TEST_F(FrameTest, AnAddressFromTheRootIsFetchedFromTheServiceAndANetworkPathIsNot)
{
    // The service's own route answers (a file it does not have), reached through the base address.
    const ZKSmartTool::SZKTLHttpReply own = net_.GetUrlReply(L"/gis/files/none/tileset.json", {}).get();
    // A 404 is a real answer, so the request reached the service. The status 0 further down means
    // that no HTTP reply came.
    EXPECT_EQ(own.status, 404) << Narrow(own.error);
    const auto requests = RequestsSinceMark();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.at(0).at("route").as_string(), "/gis/files/{name}/{path+}");
    // "//host/path" names another host: it is no address of the service's.
    Mark();
    const ZKSmartTool::SZKTLHttpReply other = net_.GetUrlReply(L"//127.0.0.1/gis/files/none", {}).get();
    EXPECT_EQ(other.status, 0);
    EXPECT_EQ(RequestsSinceMark().size(), 0u);
}

}  // namespace
}  // namespace ZKSmartDB::testing
