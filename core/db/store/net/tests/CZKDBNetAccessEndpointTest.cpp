/*
 * Runs the client's endpoint methods against the test service of CloudClientFixture and checks
 * both sides: the text and out-arguments the caller gets, and the requests the service recorded. A
 * table of cases drives one test through success, a server error and an expired token. The other
 * tests look at single replies, at the JSON types in request bodies, and at calls that must send
 * nothing. All of them start from the rows inserted in SetUp.
 */
#include "testing/db/CloudClientFixture.h"

#include <functional>
#include <memory>

namespace ZKSmartDB::testing {
namespace {

using ZKSmartFormat::SZKFTGuid;
using ZKSmartTool::CZKTLJson;

SZKFTGuid guidOf(const wchar_t* text)
{
    SZKFTGuid guid;
    guid.SetText(text);
    return guid;
}

// These texts must stay equal to the ids written out in SetUp, or the cases would ask for rows
// that do not exist.
const SZKFTGuid project = guidOf(L"11111111-2222-3333-4444-555555555555");
const SZKFTGuid child = guidOf(L"11111111-2222-3333-4444-666666666666");
const SZKFTGuid component = guidOf(L"aaaaaaaa-0000-0000-0000-000000000001");

// Project rows of two projects and one component row of the first.
class EndpointTest : public CloudClientTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first, as the inserts below already use its client.
        CloudClientTest::SetUp();
        CZKTLJson projects;
        for (const auto* id : {L"11111111-2222-3333-4444-555555555555", L"11111111-2222-3333-4444-666666666666"}) {
            CZKTLJson row = projects.AryPushBack();
            row[L"id"] = id;
            row[L"type"] = L"CIM";
            // Both projects share type and name, so a listing by type returns the two of them;
            // RepliesLandInTheOutArguments relies on that.
            row[L"name"] = L"Harbour";
        }
        // A fatal failure here makes the test framework skip the test body, so no test runs on
        // missing rows. BatchInsertKind has no entry in the case table; it is exercised here.
        ASSERT_EQ(net_.BatchInsertKind(projects, L"project", nullptr).get(), L"");
        CZKTLJson components;
        CZKTLJson row = components.AryPushBack();
        row[L"id"] = component.GetText();
        row[L"projectId"] = project.GetText();
        ASSERT_EQ(net_.BatchInsertKind(components, L"component", nullptr).get(), L"");
        // Leaves the inserts out of RequestsSinceMark, so tests can count their own requests from
        // zero.
        Mark();
    }
};

struct SEndpointCase
{
    // Labels the failure messages, since every case runs inside the same loops.
    const char* name;
    const char* method;
    // The route the service matched for the last request, and the path prefix of the faults.
    const char* route;
    std::function<CZKDBNetAccess::Text(const CZKDBNetAccess&)> call;
    // Entries that leave this out get true. Only GetAllAppId sets it to false, and the
    // expired-token loop skips it.
    bool needsCredential = true;
};

// The cases run in table order against one service and share its rows. Those that use the
// component row stand before DeleteByKindIdAry, which removes it; a new case that needs the row
// belongs there too.
std::vector<SEndpointCase> endpointCases()
{
    // Makes a fresh out-argument per call, so no case sees what an earlier one received.
    const auto text = [] { return std::make_shared<std::wstring>(); };
    const auto json = [] { return std::make_shared<CZKTLJson>(); };
    const std::vector<SZKFTGuid> rows = {component};
    // One row for both BatchUpdateKind and ForceInsertKind. The lambdas hold copies of it, which
    // they must, since they are called after this function has returned.
    CZKTLJson update;
    CZKTLJson row = update.AryPushBack();
    row[L"id"] = component.GetText();
    row[L"projectId"] = project.GetText();
    return {
        {"CanAppIdUpload", "GET", "/v1.0/service/uc/app/doesAppIdCanUpload",
         [](auto& n) { return n.CanAppIdUpload(L"console"); }},
        {"GetAllAppId", "GET", "/v1.0/service/uc/app/getAll",
         [=](auto& n) { return n.GetAllAppId(L"demo", L"demo123", text()); }, false},
        {"GetCountryList", "GET", "/v1.0/service/uc/area/country", [=](auto& n) { return n.GetCountryList(text()); }},
        {"GetAdministrativeRegion", "GET", "/v1.0/service/uc/area/parent/{code}",
         [=](auto& n) { return n.GetAdministrativeRegion(L"86", text()); }},
        {"GetProjType", "GET", "/v1.0/service/bp/project/find",
         [=](auto& n) { return n.GetProjType(project, text()); }},
        {"GetJsonByProjId", "GET", "/v1.0/service/bp/project/find",
         [=](auto& n) { return n.GetJsonByProjId(project, json()); }},
        {"GetProjInfoByType", "GET", "/v1.0/service/bp/project/list",
         [](auto& n) {
             return n.GetProjInfoByType(L"CIM", std::make_shared<std::map<std::wstring, std::wstring>>());
         }},
        {"GetProjListByType", "GET", "/v1.0/service/bp/project/list",
         [=](auto& n) { return n.GetProjListByType(L"", text()); }},
        {"GetUserOwnProjectList", "GET", "/v1.0/service/bp/project/getUserOwnProjectList",
         [=](auto& n) { return n.GetUserOwnProjectList(text()); }},
        {"GetSubProjIdAryByProjId", "GET", "/v1.0/service/bp/component/getStaticModIdsByProjectId",
         [](auto& n) { return n.GetSubProjIdAryByProjId(project, std::make_shared<std::set<SZKFTGuid>>()); }},
        {"GetStatusByProjId", "GET", "/v1.0/service/bp/project/getUploadStatusById",
         [=](auto& n) { return n.GetStatusByProjId(project, text()); }},
        {"PostProjSize", "POST", "/v1.0/service/bp/project/setSize",
         [](auto& n) { return n.PostProjSize(project, 1234); }},
        {"PostHeartbeat", "POST", "/v1.0/service/bp/project/heartbeat",
         [](auto& n) { return n.PostHeartbeat(project, L"CIM", L"0"); }},
        {"SaveProjectAssign", "POST", "/v1.0/service/bp/projectassign/save",
         [](auto& n) { return n.SaveProjectAssign(project, {child}); }},
        {"DeleteProjectAssign", "POST", "/v1.0/service/bp/projectassign/delete",
         [](auto& n) { return n.DeleteProjectAssign(project); }},
        {"GetLayerListByType", "GET", "/v1.0/service/gis/layer/type/{type}",
         [=](auto& n) { return n.GetLayerListByType(L"terrain", text()); }},
        {"GetJsonByKindId", "GET", "/v1.0/service/bp/{kind+}/find",
         [=](auto& n) { return n.GetJsonByKindId(project, L"component", component, json()); }},
        {"GetJsonByKindIdAry", "POST", "/v1.0/service/bp/{kind+}/listByIds",
         [=](auto& n) { return n.GetJsonByKindIdAry(project, rows, L"component", json()); }},
        {"GetCompareJsonByKindIdAry", "POST", "/v1.0/service/bp/{kind+}/compareVersionList",
         [=](auto& n) { return n.GetCompareJsonByKindIdAry(project, L"component", {{component, 1}}, json()); }},
        {"GetKindIdAryByProjId", "GET", "/v1.0/service/bp/{kind+}/idList",
         [](auto& n) {
             return n.GetKindIdAryByProjId(project, L"component", std::make_shared<std::vector<SZKFTGuid>>());
         }},
        {"BatchUpdateKind", "POST", "/v1.0/service/bp/{kind+}/batchUpdate",
         [=](auto& n) { return n.BatchUpdateKind(update, L"component", json()); }},
        {"ForceInsertKind", "POST", "/v1.0/service/bp/{kind+}/forceInsert",
         [=](auto& n) { return n.ForceInsertKind(update, L"component", json()); }},
        {"DeleteByKindIdAry", "POST", "/v1.0/service/bp/{kind+}/deleteByIds",
         [=](auto& n) { return n.DeleteByKindIdAry(project, rows, L"component"); }},
        {"DeleteKindByProjId", "POST", "/v1.0/service/bp/{kind+}/delete",
         [](auto& n) { return n.DeleteKindByProjId(project, L"assembly"); }},
        {"DeleteByProjId", "POST", "/v1.0/service/bp/project/delete",
         [](auto& n) { return n.DeleteByProjId(child); }},
        {"DeleteAllByProjIds", "POST", "/v1.0/service/bp/project/deleteByIds",
         [](auto& n) { return n.DeleteAllByProjIds({child}); }},
    };
}

std::string faultFor(const SEndpointCase& c)
{
    std::string prefix = c.route;
    // Cuts the route at its first placeholder: "/v1.0/service/bp/{kind+}/find" becomes
    // "/v1.0/service/bp/". Without a placeholder, find gives npos and substr keeps the whole
    // route.
    prefix = prefix.substr(0, prefix.find('{'));
    return std::string(R"({"method":")") + c.method + R"(","pathPrefix":")" + prefix + R"(","count":1,"status":500})";
}

// The order of the three loops matters: success is checked while the rows from SetUp are intact,
// and the clock moves last because calls that need the token fail from then on.
TEST_F(EndpointTest, EveryEndpointSucceedsFailsOnAServerErrorAndNeedsAValidToken)
{
    const auto cases = endpointCases();
    for (const auto& c : cases) {
        // Set anew for each case, so the requests examined below belong to this call alone.
        Mark();
        const std::wstring text = c.call(net_).get();
        EXPECT_EQ(text, L"") << c.name << ": " << Narrow(text);
        const auto requests = RequestsSinceMark();
        // Fatal, because size() - 1 below would wrap around on an empty list.
        ASSERT_GE(requests.size(), 1u) << c.name;
        // A call may send more than one request; the last is the one compared with the table.
        const auto& last = requests.at(requests.size() - 1);
        EXPECT_EQ(last.at("method").as_string(), c.method) << c.name;
        EXPECT_EQ(last.at("route").as_string(), c.route) << c.name;
    }
    for (const auto& c : cases) {
        // Each fault is armed for one request, so every case needs its own.
        ArmFault(faultFor(c));
        const std::wstring text = c.call(net_).get();
        // rfind with position 0 matches at the start only, so this tests the beginning of the text
        // and leaves the rest open.
        EXPECT_EQ(text.rfind(L"error response errorcode=500", 0), 0u) << c.name << ": " << Narrow(text);
    }
    // 13 * 3600 is 46800 seconds, or 13 hours, which takes the clock past the validity of the
    // token.
    AdvanceClock(13 * 3600);
    for (const auto& c : cases) {
        if (!c.needsCredential)
            continue;
        const std::wstring text = c.call(net_).get();
        // The code is looked for inside the error text, which shows that the service's own reply
        // reaches the caller.
        EXPECT_NE(text.find(L"\"code\":40014"), std::wstring::npos) << c.name << ": " << Narrow(text);
    }
}

TEST_F(EndpointTest, RepliesLandInTheOutArguments)
{
    auto type = std::make_shared<std::wstring>();
    // Starts with a name for the child project, which the service knows as "Harbour", to show that
    // an existing entry is not overwritten.
    auto names = std::make_shared<std::map<std::wstring, std::wstring>>();
    (*names)[child.GetText()] = L"Kept";
    auto apps = std::make_shared<std::wstring>();
    auto regions = std::make_shared<std::wstring>();
    // Starts with one element, to show that ids are appended and the old content stays.
    auto ids = std::make_shared<std::vector<SZKFTGuid>>(1, child);
    auto row = std::make_shared<CZKTLJson>();

    ASSERT_EQ(net_.GetProjType(project, type).get(), L"");
    ASSERT_EQ(net_.GetProjInfoByType(L"CIM", names).get(), L"");
    ASSERT_EQ(net_.GetAllAppId(L"demo", L"demo123", apps).get(), L"");
    ASSERT_EQ(net_.GetAdministrativeRegion(L"86", regions).get(), L"");
    ASSERT_EQ(net_.GetKindIdAryByProjId(project, L"component", ids).get(), L"");
    ASSERT_EQ(net_.GetJsonByKindId(project, L"component", component, row).get(), L"");

    EXPECT_EQ(*type, L"CIM");
    EXPECT_EQ((*names)[project.GetText()], L"Harbour");
    // The reply lists this project as well, so "Kept" proves that the reader left the existing key
    // alone.
    EXPECT_EQ((*names)[child.GetText()], L"Kept");
    EXPECT_NE(apps->find(L"\"console\""), std::wstring::npos) << Narrow(*apps);
    EXPECT_EQ(apps->find(L"secret"), std::wstring::npos);
    EXPECT_NE(regions->find(L"Beijing"), std::wstring::npos);
    // Fatal, as the next line reads the second element.
    ASSERT_EQ(ids->size(), 2u);
    EXPECT_EQ((*ids)[1], component);
    EXPECT_EQ((*row)[L"id"].AsStr(), component.GetText());
    // SetUp inserted the row without a version, so this value was added by the service.
    EXPECT_TRUE((*row)[L"version"].IsInt());
}

// Checks the JSON types that were sent, which the returned texts cannot show. The requests are
// read back in call order, so the indexes below follow the four calls.
TEST_F(EndpointTest, BodiesCarryIntegersAndNulls)
{
    ASSERT_EQ(net_.PostProjSize(project, 1234).get(), L"");
    // A null out-argument is allowed: the verdicts are simply not handed back.
    ASSERT_EQ(net_.GetCompareJsonByKindIdAry(project, L"component", {{component, 3}}, nullptr).get(), L"");
    ASSERT_EQ(net_.SaveProjectAssign(project, {}).get(), L"");
    // In contrast to the row calls with an empty list, this one does send a request, with null as
    // its body.
    ASSERT_EQ(net_.DeleteAllByProjIds({}).get(), L"");

    const auto requests = RequestsSinceMark();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_TRUE(requests.at(0).at("body").at("size").is_integer());
    // The body is an array with one item per version pair, hence the index before "version".
    EXPECT_TRUE(requests.at(1).at("body").at(0).at("version").is_integer());
    EXPECT_TRUE(requests.at(2).at("body").at("childrenId").is_null());
    EXPECT_TRUE(requests.at(3).at("body").is_null());
}

// Separates the calls that treat an empty list as done from those that call it an error; neither
// kind may reach the service.
TEST_F(EndpointTest, EmptyListsSendNothing)
{
    // The 5 is a marker: had any call written to its out-argument, the check at the end would find
    // another value.
    auto rows = std::make_shared<CZKTLJson>(5);
    EXPECT_EQ(net_.GetJsonByKindIdAry(project, {}, L"component", rows).get(), L"");
    EXPECT_EQ(net_.GetCompareJsonByKindIdAry(project, L"component", {}, rows).get(), L"");
    EXPECT_EQ(net_.DeleteByKindIdAry(project, {}, L"component").get(), L"");
    EXPECT_EQ(net_.DeletePathAry({}).get(), L"");
    EXPECT_EQ(net_.DownloadFileAry({}, {}).get(), L"");
    // One path without a local file is an error, whereas two empty lists, just above, are a
    // success.
    EXPECT_EQ(net_.DownloadFileAry({L"/a"}, {}).get(), L"download invalid input");
    EXPECT_EQ(net_.UploadFileAry({}, {}, nullptr).get(), L"upload invalid input");
    // One entry and no local file: the counts are compared before anything is fetched.
    EXPECT_EQ(net_.DownloadPathFileAry({SZKDBPathFile()}, {}, true).get(), L"error ret path file number");

    EXPECT_EQ(rows->AsInt(), 5);
    EXPECT_EQ(RequestsSinceMark().size(), 0u);
}

}  // namespace
}  // namespace ZKSmartDB::testing
