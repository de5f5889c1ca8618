#pragma once

#include <gtest/gtest.h>

#include <cpprest/json.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/db/store/net/CZKDBNetAccess.h"
#include "platform/cloud/testing/ServerProcess.h"

namespace ZKSmartDB::testing {

std::wstring Wide(const std::string& text);
std::string Narrow(const std::wstring& text);
// Names of the files under the folder whose name ends with the suffix.
std::vector<std::string> FilesEndingWith(const std::filesystem::path& folder, const std::string& suffix);
// How many journal entries have a route that begins with the prefix.
std::size_t CountRoute(const web::json::value& requests, const std::string& prefix);

// A client pointed at a fresh local cloud service with the test seed,
// logged in with the token of the user "demo".
class CloudClientTest : public ::testing::Test
{
public:
    static constexpr const char* demoToken = "tok-demo-0123456789";

protected:

    void SetUp() override;

    // Journal entries of the requests after the last Mark, test control left out.
    web::json::value RequestsSinceMark() const;
    void Mark();
    // {"method","pathPrefix","count",...} of the admin fault route.
    void ArmFault(const std::string& fault);
    void AdvanceClock(std::int64_t seconds);

    LocalCloud::testing::ServerProcess server_{LocalCloud::testing::TestSeed()};
    CZKDBNetAccess net_;
    std::int64_t mark_ = 0;
};

}  // namespace ZKSmartDB::testing
