/*
 * Exercises the life of the director: making the one process-wide instance, giving it a project
 * manager for a service address, and freeing it before or after the engine. The process-wide
 * director outlives a test unless it is freed, so the tests that use it free it themselves. A
 * manager belongs to its director, and its pointer ends with the director or with the next
 * InitProjMgr.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "core/db/base/IZKDBDrawMgr.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/store/net/CZKDBNetAccess.h"
#include "testing/TempDir.h"
#include "testing/db/CloudClientFixture.h"
#include "testing/db/TestValues.h"
#include "testing/engine/context/HeadlessContext.h"

namespace {

namespace fake = ZKSmartDB::testing;
using fake::Narrow;
using fake::Wide;

using Director = fake::CloudClientTest;

}  // namespace

TEST_F(Director, TheProcessDirectorHandsOutAManagerForTheService)
{
    ZKSmartDB::IZKDBDirector* director = ZKSmartDB::GetIDBDirector();
    ASSERT_NE(director, nullptr);
    EXPECT_EQ(ZKSmartDB::GetIDBDirector(), director) << "one per process";
    EXPECT_EQ(director->GetProjMgr(), nullptr) << "none before the address";

    ASSERT_TRUE(director->InitProjMgr(Wide(server_.Url())));
    ZKSmartDB::IZKDBProjMgr* mgr = director->GetProjMgr();
    ASSERT_NE(mgr, nullptr);
    mgr->GetNetAccess()->LoginByToken(Wide(demoToken));
    // Marks the request log after the login, so that the first request looked at comes from
    // DownloadProj, whose result does not matter here.
    Mark();
    TempDir root{"zkdb-director"};
    mgr->DownloadProj(fake::TestGuid(1), root.wide());
    const auto requests = RequestsSinceMark();
    ASSERT_GT(requests.size(), 0u);
    EXPECT_EQ(requests.at(0).at("route").as_string().rfind("/v1.0/service/", 0), 0u) << "the service's prefix";

    // Ends director and mgr as well; the next GetIDBDirector makes a new object that has no
    // manager yet.
    ZKSmartDB::FreeIDBDirector();
    ZKSmartDB::IZKDBDirector* fresh = ZKSmartDB::GetIDBDirector();
    EXPECT_EQ(fresh->GetProjMgr(), nullptr);
    // An empty address skips both address checks in InitProjMgr, so no service is needed.
    EXPECT_TRUE(fresh->InitProjMgr(L"")) << "a manager without a service";
    EXPECT_NE(fresh->GetProjMgr(), nullptr);
    ZKSmartDB::FreeIDBDirector();
}

TEST(DirectorThreads, ThreadsAskingForTheFirstDirectorAtOnceGetTheSameOne)
{
    // Clears a director left by an earlier test, or the threads would just be handed it; with none
    // there the call does nothing.
    ZKSmartDB::FreeIDBDirector();
    constexpr int kThreads = 8;
    std::atomic<int> waiting{kThreads};
    std::vector<ZKSmartDB::IZKDBDirector*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            // Each thread counts itself in and spins until the eighth has come, so that the calls
            // fall close together.
            --waiting;
            while (waiting.load() > 0)
                std::this_thread::yield();
            seen[i] = ZKSmartDB::GetIDBDirector();
        });
    for (std::thread& thread : threads)
        thread.join();
    for (ZKSmartDB::IZKDBDirector* director : seen)
        EXPECT_EQ(director, ZKSmartDB::GetIDBDirector());
    ZKSmartDB::FreeIDBDirector();
}

TEST(DirectorAddress, ABadAddressFailsWithAReasonAndNoManager)
{
    ZKSmartDB::CZKDBDirector director;
    // Starts from a working manager, so the loop also shows that a failed call drops the one
    // before.
    ASSERT_TRUE(director.InitProjMgr(L"http://127.0.0.1:9"));
    // The ftp address has a proper host and is refused by AccessUrl; the last one opens an IPv6
    // host without closing its bracket.
    for (const wchar_t* address : {L"not an address", L"ftp://127.0.0.1/", L"http://[::1"}) {
        SCOPED_TRACE(Narrow(address));
        EXPECT_FALSE(director.InitProjMgr(address));
        EXPECT_EQ(director.GetProjMgr(), nullptr);
        EXPECT_NE(director.GetLastError().find(address), std::wstring::npos) << Narrow(director.GetLastError());
    }
    EXPECT_TRUE(director.InitProjMgr(L"https://127.0.0.1:9/"));
    EXPECT_TRUE(director.GetLastError().empty());
}

TEST(DirectorShutdown, TheEngineMayGoBeforeTheDirector)
{
    TempDir data{"zkdb-director-engine"};
    auto engine = std::make_unique<HeadlessContext>(data.file("Data") + "/",
                                                    std::vector<std::string>{"-video_app", "null"});
    ASSERT_TRUE(engine->IsStarted());
    ZKSmartDB::IZKDBDirector* director = ZKSmartDB::GetIDBDirector();
    ASSERT_TRUE(director->InitProjMgr(L""));
    ZKSmartDB::IZKDBProjMgr* mgr = director->GetProjMgr();
    mgr->SetContext(engine->Get());
    ASSERT_EQ(mgr->GetDrawMgr()->GetContext(), engine->Get());
    TempDir root{"zkdb-director-projects"};
    ZKSmartDB::IZKDBProj* proj = mgr->CreateProj(fake::TestGuid(1), L"north", L"CIM",
                                                 ZKIM::GeometryPrimitiveResource::CZKIMPosition(121.5, 31.2, 0),
                                                 root.wide());
    ASSERT_NE(proj, nullptr);
    mgr->CreateComp(proj);

    // The manager must notice the engine's end by itself, as nothing here calls SetContext again.
    // The director is then freed with no engine left.
    engine.reset();
    EXPECT_EQ(mgr->GetDrawMgr()->GetContext(), nullptr) << "the manager let go of the engine";
    ZKSmartDB::FreeIDBDirector();
}

// A process that ends with its director still there, as a program does that
// leaves it to the exit: the director's console commands are removed while
// the engine's console is still there, whichever of the two was asked for first.
TEST(DirectorShutdown, ADirectorLeftToTheExitGoesBeforeTheEngineConsole)
{
    // The threadsafe style starts the test program anew for the child, so it inherits no director
    // or engine from earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit code 2 marks a failed set-up; the parent sees 0 only if the static destructors run by
    // std::exit end without a crash. The temporary folder is removed by hand because std::exit
    // does not destroy local objects.
    EXPECT_EXIT(
        {
            ZKSmartDB::FreeIDBDirector();
            TempDir data{"zkdb-director-exit"};
            auto engine = std::make_unique<HeadlessContext>(data.file("Data") + "/",
                                                            std::vector<std::string>{"-video_app", "null"});
            if (!engine->IsStarted() || !ZKSmartDB::GetIDBDirector()->InitProjMgr(L""))
                std::exit(2);
            ZKSmartDB::GetIDBDirector()->GetProjMgr()->SetContext(engine->Get());
            // The engine stays to the exit, as in a program that leaves it to the exit too.
            static HeadlessContext* const kept = engine.release();
            (void)kept;
            std::filesystem::remove_all(data.path());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
