/*
 * Connects a client to the local service and reads the service's journal to tell which requests a
 * test caused. mark_ holds the highest sequence number seen so far, and both Mark and
 * RequestsSinceMark ask for the journal from there. Faults and clock changes go through the
 * service's admin routes, whose entries are filtered out of the result.
 */
#include "testing/db/CloudClientFixture.h"

#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB::testing {

std::wstring Wide(const std::string& text) { return CZKTLStrTool::CvtUtf8ToWStr(text); }

std::string Narrow(const std::wstring& text) { return CZKTLStrTool::CvtWStrToUtf8(text); }

std::vector<std::string> FilesEndingWith(const std::filesystem::path& folder, const std::string& suffix)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The length is checked first because the subtraction would wrap around for a name shorter
        // than the suffix.
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            found.push_back(name);
    }
    return found;
}

std::size_t CountRoute(const web::json::value& requests, const std::string& prefix)
{
    std::size_t count = 0;
    // rfind with position 0 can match at the start of the route and nowhere else, which makes it a
    // prefix test.
    for (std::size_t i = 0; i < requests.size(); ++i)
        count += requests.at(i).at("route").as_string().rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

void CloudClientTest::SetUp()
{
    ASSERT_TRUE(server_.Started()) << server_.Error();
    ASSERT_TRUE(net_.AccessUrl(Wide(server_.Url())));
    net_.SetReqPrex(L"/v1.0/service");
    net_.LoginByToken(Wide(demoToken));
    // This comes last so that whatever the setup itself requested lies behind the mark.
    Mark();
}

web::json::value CloudClientTest::RequestsSinceMark() const
{
    const auto entries = server_.Journal(mark_);
    auto requests = web::json::value::array();
    std::size_t count = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries.at(i).at("route").as_string().rfind("/_admin", 0) != 0)
            requests[count++] = entries.at(i);
    }
    return requests;
}

void CloudClientTest::Mark()
{
    const auto entries = server_.Journal(mark_);
    // The maximum keeps the mark from moving back: from 4, entries 5, 7 and 6 give 7, and an empty
    // journal leaves 4.
    for (std::size_t i = 0; i < entries.size(); ++i)
        mark_ = std::max<std::int64_t>(mark_, entries.at(i).at("seq").as_number().to_int64());
}

void CloudClientTest::ArmFault(const std::string& fault)
{
    const auto reply = server_.Admin("POST", "/_admin/faults", fault);
    ASSERT_EQ(reply.status, 200) << reply.body;
}

void CloudClientTest::AdvanceClock(std::int64_t seconds)
{
    const auto reply = server_.Admin("POST", "/_admin/clock", "{\"advanceSeconds\":" + std::to_string(seconds) + "}");
    ASSERT_EQ(reply.status, 200) << reply.body;
}

}  // namespace ZKSmartDB::testing
