/*
 * Tests the director's shared object, the start and frame flow of a headless context, and console
 * commands run through the director. The fixture only makes a context, so a test that needs a
 * running engine starts it itself, and frames pass only when the test calls Frame().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/host/director/tests/HostFixture.h"
#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Players.h"
#include "platform/engine/World.h"
#include "testing/engine/LogCapture.h"

using namespace ZKSmartUnigine;

TEST(Director, IsOneObjectUntilFreed) {
    IZKUNDirector* first = GetIUNDirector();
    EXPECT_EQ(GetIUNDirector(), first);
    FreeIUNDirector();
    // A second free without a live object must be harmless, and the next get has to supply an
    // object again.
    FreeIUNDirector();
    EXPECT_NE(GetIUNDirector(), nullptr);
    FreeIUNDirector();
}

using LayerSmoke = HostFixture;

TEST_F(LayerSmoke, HeadlessContextStartsLoadsAWorldAndTellsItsObservers) {
    ASSERT_NE(m_context->GetEngineMgr(), nullptr);
    // Making a context does not start the engine; only StartEngine() does.
    EXPECT_FALSE(Unigine::Engine::get()->isInitialized());
    WriteWorld("city", "<node type=\"NodeDummy\" name=\"town_hall\"/>");
    ASSERT_TRUE(StartEngine());
    RecordingObserver observer;
    m_context->AddObserver(&observer);
    Frame();
    EXPECT_EQ(observer.worldsLoaded, 1);  // the empty startup world

    m_context->LoadWorld(L"city");
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(observer.worldsLoaded, 2);
    // One frame before the load and three after it make 4, so the frames that set up a world count
    // as updates too.
    EXPECT_EQ(observer.updates, 4);
    EXPECT_EQ(m_context->GetEngineMgr()->GetWorldName(), L"city");
    EXPECT_TRUE(Unigine::Editor::get()->getNodeByName("town_hall"));
    // The observer lives on this stack while the context lasts until TearDown(), so it must be
    // taken off before the test returns.
    m_context->RemoveObserver(&observer);
}

TEST_F(LayerSmoke, SecondEngineDoesNotStartWhileOneRuns) {
    ASSERT_TRUE(StartEngine());
    std::unique_ptr<IZKUNContext> second(GetIUNDirector()->CreateContext(nullptr));
    std::vector<std::string> words = {"engine", "-data_path", DataFolder()};
    std::vector<char*> argv;
    // The pointers lead into the strings, so words must stay alive and unchanged while argv is in
    // use.
    for (std::string& word : words) argv.push_back(word.data());
    const LogCapture log;
    EXPECT_FALSE(second->StartEngine(int(argv.size()), argv.data()));
    EXPECT_EQ(log.errors, (std::vector<std::string>{"EnginePtr: the engine is running already"}));
    // Destroying the refused context must not shut down the engine that the first one started.
    second.reset();
    EXPECT_TRUE(Unigine::Engine::get()->isInitialized());
}

using DirectorConsole = HostFixture;

TEST_F(DirectorConsole, CommandsRunWithTheirArgumentsUntilRemoved) {
    StartAndSettle();
    std::vector<std::string> seen;
    GetIUNDirector()->AddConsoleCommand(L"zk_echo", [&seen](int argc, char** argv) {
        seen.assign(argv, argv + argc);
    });
    GetIUNDirector()->RunConsoleCommand(L"zk_echo a \"b c\"");
    Frame();
    // The command's own name comes first, and the quoted text arrives as one argument without its
    // quotes.
    EXPECT_EQ(seen, (std::vector<std::string>{"zk_echo", "a", "b c"}));

    GetIUNDirector()->RemoveConsoleCommand(L"zk_echo");
    EXPECT_FALSE(Unigine::Console::get()->isCommand("zk_echo"));
    // Adding and removing an empty name must leave the engine's own commands in place.
    GetIUNDirector()->AddConsoleCommand(L"", [](int, char**) {});
    GetIUNDirector()->RemoveConsoleCommand(L"");
    EXPECT_TRUE(Unigine::Console::get()->isCommand("world_load"));
}

TEST_F(DirectorConsole, SwitchesTheConsoleOnAndOff) {
    GetIUNDirector()->SetConsoleEnabled(true);
    EXPECT_EQ(Unigine::Console::get()->getActivity(), 1);
    GetIUNDirector()->SetConsoleEnabled(false);
    EXPECT_EQ(Unigine::Console::get()->getActivity(), 0);
}
