#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/cloud/testing/ServerProcess.h"

namespace LocalCloud::testing {

constexpr const char* service = "/v1.0/service";
constexpr const char* demoToken = "tok-demo-0123456789";
constexpr const char* otherToken = "tok-other-0123456789";
constexpr const char* demoSession = "sid-demo-0123456789";

// The envelope's "code", -1 without one.
inline int codeOf(const web::json::value& envelope)
{
    return envelope.has_field("code") && envelope.at("code").is_integer() ? envelope.at("code").as_integer() : -1;
}

// A server with TestSeed() for one test, started with the further arguments.
class CloudTest : public ::testing::Test
{
protected:
    explicit CloudTest(const std::vector<std::string>& arguments = {}) : server_(TestSeed(), arguments) {}
    void SetUp() override { ASSERT_TRUE(server_.Started()) << server_.Error(); }

    // A project-service call with the given token ("" for none); returns the envelope.
    web::json::value call(const std::string& method, const std::string& path, const std::string& body = {},
                          const std::string& token = demoToken)
    {
        std::string target = std::string(service) + path;
        if (!token.empty())
            target += (target.find('?') == std::string::npos ? "?" : "&") + std::string("access_token=") + token;
        const auto reply = server_.Send(method, target, body);
        EXPECT_EQ(reply.status, 200) << method << " " << path << " " << reply.body;
        return JsonOf(reply);
    }
    ServerProcess server_;
};

} // namespace LocalCloud::testing
