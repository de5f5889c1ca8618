#pragma once

// The cloud jobs of the console against a local cloud service: a copy of the
// console in a folder of its own (the jobs keep their projects beside the
// program), the service with the test seed, and the drawing they convert.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/console/tests/ConsoleProcess.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "testing/TempDir.h"

class CloudJobTest : public ::testing::Test
{
public:
    static constexpr const char* kAppId = "console";
    static constexpr const char* kSecret = "console-secret-0123456789";

protected:
    void SetUp() override;

    ConsoleRun run(const std::vector<std::string>& arguments) const;
    // {"method","pathPrefix","count",...} of the admin fault route.
    void ArmFault(const std::string& fault) const;
    // How many requests of the journal have a route beginning with the prefix.
    std::size_t CountRoute(const std::string& prefix) const;
    // The output, every file below the program's folder and the job folder
    // (the job file "job.json" aside) and the service's log without the
    // secret; no project left beside the program.
    void ExpectSecretNowhere(const ConsoleRun& run) const;

    TempDir program{"console-cloud-program"};
    TempDir jobs{"console-cloud-jobs"};
    LocalCloud::testing::ServerProcess server{LocalCloud::testing::TestSeed()};
    std::string console;
    // A drawing the DWG import reads, inside the job folder.
    std::string drawing;
};
