/*
 * Gives a cloud job test its own console copy, input drawing and local service, then judges a run
 * from outside by the service's journal and log and the files left on disk. SetUp has to succeed
 * first, because run starts the copy whose path SetUp stored.
 */
#include "apps/console/tests/CloudJobFixture.h"

#include <filesystem>

#include "testing/ExternalProgram.h"

namespace fs = std::filesystem;

void CloudJobTest::SetUp()
{
    ASSERT_TRUE(server.Started()) << server.Error();
    console = (program.path() / "ZKSmartConsole").string();
    fs::copy_file(ZK_CONSOLE_PROGRAM, console);
    drawing = jobs.file("city drawing.dwg");
    fs::copy_file(ZK_DWG_FIXTURE, drawing);
}

ConsoleRun CloudJobTest::run(const std::vector<std::string>& arguments) const
{
    return runConsoleProgram(console, jobs, arguments);
}

void CloudJobTest::ArmFault(const std::string& fault) const
{
    const auto reply = server.Admin("POST", "/_admin/faults", fault);
    // A fatal failure here ends this helper but not the calling test, which goes on to its next
    // statement.
    ASSERT_EQ(reply.status, 200) << reply.body;
}

std::size_t CloudJobTest::CountRoute(const std::string& prefix) const
{
    const web::json::value requests = server.Journal();
    std::size_t count = 0;
    // rfind from position 0 can match at the start alone, so the prefix "/a" counts "/a/b" but not
    // "/b/a".
    for (std::size_t i = 0; i < requests.size(); ++i)
        count += requests.at(i).at("route").as_string().rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

void CloudJobTest::ExpectSecretNowhere(const ConsoleRun& run) const
{
    EXPECT_EQ(run.out.find(kSecret), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find(kSecret), std::string::npos) << run.err;
    EXPECT_EQ(server.LogText().find(kSecret), std::string::npos) << "in the service's log";
    // run keeps console.out and console.err in the jobs folder, so this scan reads them as well.
    for (const TempDir* folder : {&program, &jobs})
        for (const auto& entry : fs::recursive_directory_iterator(folder->path())) {
            // The program, and the job file the caller wrote the secret into.
            if (!entry.is_regular_file() || entry.path() == fs::path(console) || entry.path().filename() == "job.json")
                continue;
            EXPECT_EQ(fileText(entry.path()).find(kSecret), std::string::npos) << entry.path();
        }
    for (const auto& entry : fs::directory_iterator(program.path()))
        EXPECT_NE(entry.path().filename().string().rfind("proj_", 0), 0u) << "left behind: " << entry.path();
}
