/*
 * Starts engines on the fixture's data folder and checks when console commands, world loads, world
 * logics, frames and log lines take effect. The tests write small world files, step the engine
 * with Started::frame and read the outcome from the engine's singletons and from the shared list
 * of recorded calls. A world load is only queued at first and is carried out by the next update,
 * so most checks come in pairs, before and after a frame. Console values, commands and the frame
 * step live in singletons, so the tests put back what they change.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Players.h"
#include "platform/engine/Render.h"
#include "platform/engine/detail/SceneDump.h"
#include "platform/engine/tests/SceneFixture.h"

using namespace Unigine;

namespace {

// Shared by all recording logics, so that one list shows the order between them; a test clears it
// before it counts on the contents.
std::vector<std::string> calls;

// Notes each callback as logic, event and world, for example "a init first". The world's name is
// read during the call, so a shutdown entry shows that the old world was still current.
struct RecordingWorldLogic : WorldLogic {
    explicit RecordingWorldLogic(std::string name) : name(std::move(name)) {}
    int init() override { return record("init"); }
    int shutdown() override { return record("shutdown"); }
    int update() override { return record("update"); }
    int record(const char* what) {
        calls.push_back(name + " " + what + " " + World::get()->getName());
        return 1;
    }
    std::string name;
};

// Keeps the arguments of the latest call only. argv[0] is the command's own name, so zk_echo one
// "two words" leaves three entries, the last without its quotes.
struct CommandTarget {
    void run(int argc, char** argv) {
        seen.clear();
        for (int i = 0; i < argc; ++i) seen.push_back(argv[i]);
    }
    std::vector<std::string> seen;
};

// The nodes go in unescaped, so the caller must pass well-formed XML. The stream is a temporary
// and closes with the statement, so the file is complete before an engine reads it.
void writeWorld(const std::string& path, const std::string& nodes) {
    std::ofstream(path) << "<world version=\"2.5.0.2\"><script builtin=\"weather\"/>" << nodes << "</world>";
}

// A started engine on the test's data folder with a fixed 1/60 s step.
class Started {
public:
    Started(const std::string& folder, const char* world) {
        std::vector<std::string> words = {"engine", "-data_path", folder,        "-world",
                                          world,    "-game_ifps", "0.0166666667"};
        // Taken only after the list is complete, since a growing vector would move the strings.
        for (std::string& word : words) argv_.push_back(word.data());
        engine_ = std::make_unique<EnginePtr>(ENGINE_VERSION, nullptr, int(argv_.size()), argv_.data());
        // Moving the vector hands over its buffer, so the strings keep their addresses, short ones
        // stored inside the object included, and argv_ stays valid.
        words_ = std::move(words);
    }
    // The update is the step that carries out a queued world load and runs the world logics, so
    // one call is enough to see both.
    void frame() {
        App::get()->update();
        App::get()->render();
        App::get()->swap();
    }

private:
    std::vector<std::string> words_;
    std::vector<char*> argv_;
    // Declared last and so destroyed first, while the argument strings still exist.
    std::unique_ptr<EnginePtr> engine_;
};

}  // namespace

using EngineLoop = SceneTest;

// run only queues a line and flush carries it out. A semicolon does not separate commands: it is
// part of the argument like any other character.
TEST_F(EngineLoop, ConsoleLinesRunOneCommandEach) {
    CommandTarget target;
    ASSERT_EQ(Console::get()->addCommand("zk_echo", "echo", MakeCallback(&target, &CommandTarget::run)), 1);
    struct Case {
        const char* line;
        const char* pendingWorld;  // "" = none queued
    };
    // world_load takes the rest of its line, trimmed, as one name and drops the quotes only when
    // they enclose all of it. In the third case the text starts with a quote but does not end with
    // one, so it stays as it is.
    const Case cases[] = {
        {"world_load \"plain\"", "plain"},
        {"world_load \"a\\\"; quit; world_load \"b\"", "a\\\"; quit; world_load \"b"},
        {"world_load \"x\" ; zk_echo injected", "\"x\" ; zk_echo injected"},
        {"world_load    \"spaced name\"  ", "spaced name"},
        {"zk_echo one \"two words\"", ""},
        {"no_such_command", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        target.seen.clear();
        Console::get()->run(c.line);
        // Nothing may be pending before the flush. This also shows that taking the previous case's
        // world emptied the slot.
        EXPECT_STREQ(detail::WorldLoader::takePending().c_str(), "");
        Console::get()->flush();
        EXPECT_EQ(detail::WorldLoader::takePending(), c.pendingWorld);
        EXPECT_EQ(Console::get()->isQuitRequested(), 0);
        // Matches at the start of the line only, so the case with zk_echo behind a semicolon falls
        // into the other branch, where the command must not have run.
        if (std::string(c.line).rfind("zk_echo", 0) == 0)
            EXPECT_EQ(target.seen, (std::vector<std::string>{"zk_echo", "one", "two words"}));
        else
            EXPECT_TRUE(target.seen.empty());
    }
    Console::get()->run("render_shadows 0");
    // "1; quit" as a whole is no valid value, so the 0 of the line before must stand and no quit
    // may be requested.
    Console::get()->run("render_shadows 1; quit");
    Console::get()->flush();
    EXPECT_EQ(Console::get()->getInt("render_shadows"), 0);
    EXPECT_EQ(Console::get()->isQuitRequested(), 0);
    Console::get()->setInt("render_shadows", 1);
    EXPECT_EQ(Console::get()->removeCommand("zk_echo"), 1);
}

// A version number that differs from ENGINE_VERSION must give a logged error and an engine that
// reports itself as not started.
TEST_F(EngineLoop, WrongVersionLeavesTheEngineUninitialised) {
    EnginePtr engine(0x10000000, nullptr, 0, nullptr);
    EXPECT_EQ(Engine::get()->isInitialized(), 0);
    EXPECT_FALSE(log.errors.empty());
}

TEST_F(EngineLoop, WorldLoadRunsAtTheNextUpdateAndDestroysTheOldWorld) {
    writeWorld(folder.file("first.world"), "<node type=\"NodeDummy\" id=\"40\" name=\"old\"/>");
    writeWorld(folder.file("second.world"), "<node type=\"NodeDummy\" id=\"41\" name=\"new\"/>");
    calls.clear();
    // Declared before the engine, so they still exist when its destructor runs.
    RecordingWorldLogic a("a"), b("b");
    Started engine(folder.path().string(), "first");
    Engine::get()->addWorldLogic(&a);
    Engine::get()->addWorldLogic(&b);
    // The -world argument only queues the load, so logics added after the start still get their
    // init.
    EXPECT_FALSE(World::get()->isLoaded());
    EXPECT_TRUE(calls.empty());
    engine.frame();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"a init first", "b init first", "a update first", "b update first"}));
    const Ptr<Node> old = Editor::get()->getNode(40);
    ASSERT_TRUE(old);

    calls.clear();
    Console::get()->run("world_load \"second\"");
    // The handle turns false once its node is destroyed. Queuing the load must leave the node
    // alive; the next update destroys it.
    EXPECT_TRUE(old);
    engine.frame();
    EXPECT_FALSE(old);
    EXPECT_STREQ(World::get()->getName(), "second");
    EXPECT_STREQ(Editor::get()->getNode(41)->getName(), "new");
    // Both logics shut down under the old world's name before either starts in the new one, and
    // the first update follows within the same frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"a shutdown first", "b shutdown first", "a init second",
                                               "b init second", "a update second", "b update second"}));
}

TEST_F(EngineLoop, HeadlessEngineLoadsAGeneratedWorldAndSteps60Frames) {
    squareMesh()->save(folder.file("meshes/square.mesh").c_str());
    writeWorld(folder.file("city.world"),
               "<node type=\"NodeLayer\" id=\"5\" name=\"weathermgr\">"
               "<node type=\"NodeDummy\" id=\"6\" name=\"weather_sun\"/></node>"
               "<node type=\"ObjectMeshStatic\" id=\"7\" name=\"outline_building\">"
               "<transform>1 0 0 0 0 1 0 0 0 0 1 0 10 20 30 "
               "1</transform><mesh_name>meshes/square.mesh</mesh_name></node>");
    // Earlier tests may have advanced the game time, so only the difference is compared: 60 steps
    // of 1/60 s make 1 s.
    const float before = Game::get()->getTime();
    {
        Started engine(folder.path().string(), "city");
        ASSERT_EQ(Engine::get()->isInitialized(), 1);
        EXPECT_EQ(std::string(Engine::get()->getDataPath()), folder.path().string() + "/");
        Visualizer::get()->setEnabled(1);
        for (int frame = 0; frame < 60; ++frame) {
            // One line is queued per frame and the frame must use it up, or the queue would grow
            // without end.
            Visualizer::get()->renderLine3D(Math::dvec3(), Math::dvec3(1, 0, 0), Math::vec4(1, 1, 1, 1));
            engine.frame();
            EXPECT_TRUE(Visualizer::get()->getQueue().empty());
        }
        Visualizer::get()->setEnabled(0);
        EXPECT_NEAR(Game::get()->getTime() - before, 1.0f, 1e-3f);
        // The file lists the matrix column by column, with 10 20 30 in the last one. The dump
        // prints three rows of four, so the same numbers end the rows. Children are indented by
        // two spaces under their parent.
        const std::string dump = detail::dumpScene();
        EXPECT_NE(
            dump.find(
                "NodeLayer 5 \"weathermgr\" on [1 0 0 0 0 1 0 0 0 0 1 0]\n"
                "  NodeDummy 6 \"weather_sun\" on [1 0 0 0 0 1 0 0 0 0 1 0]\n"
                "ObjectMeshStatic 7 \"outline_building\" on [1 0 0 10 0 1 0 20 0 0 1 30] square:mesh_base\n"),
            std::string::npos)
            << dump;
        // The world file holds no player, so this one must come from the engine.
        EXPECT_NE(dump.find("PlayerSpectator"), std::string::npos);
        EXPECT_TRUE(Game::get()->getPlayer());
        Engine::get()->runWorldFunction(Variable("SetTimekvd"), Variable(18.0f), Variable(0.0f));
        EXPECT_FLOAT_EQ(Engine::get()->runWorldFunction(Variable("GetTimekvd")).getFloat(), 18.0f);
        EXPECT_NEAR(Editor::get()->getNodeByName("weather_sun")->getWorldDirection(1).z, 1.0f, 1e-5f);
        // An unknown function must give a value that reads as 0.
        EXPECT_EQ(Engine::get()->runWorldFunction(Variable("NoSuchFunction")).getInt(), 0);
        // RTLD_NOLOAD returns a handle only for a library that is already in the process, so the
        // check itself loads nothing.
        EXPECT_EQ(dlopen("libgdal.so.32", RTLD_LAZY | RTLD_NOLOAD), nullptr)
            << "GDAL loads with the first vector file, not with the engine";
    }
    EXPECT_EQ(Engine::get()->isInitialized(), 0);
    EXPECT_TRUE(detail::dumpScene().empty());
    // The step from -game_ifps is set back to 0 for the tests that follow.
    Game::get()->setIFps(0.0f);
}

TEST_F(EngineLoop, TheRunningEngineWritesItsLogIntoTheDataPath) {
    {
        Started engine(folder.path().string(), "none");
        // Warnings and errors get a prefix and a line end, while a message is written as given and
        // brings its own "\n".
        Log::warning("probe %d", 1);
        Log::message("probe two\n");
        Log::error("probe three");
    }
    Log::warning("after the stop");
    std::ifstream in(folder.file("log.txt"));
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Warning: probe 1\nprobe two\nError: probe three\n"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("after the stop"), std::string::npos);
}

#ifndef NDEBUG
TEST_F(EngineLoop, EngineCallsFromAnotherThreadAbortInDebugBuilds) {
    // In this style the death test runs in a fresh copy of the program, so the engine started
    // inside it never exists in this process and a second one can start below.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Started engine(folder.path().string(), "none");
            std::thread([] { NodeDummy::create(); }).join();
        },
        "Node::Node\\(\\): called on a thread other than the engine thread");
    // The engine thread itself goes on.
    Started engine(folder.path().string(), "none");
    EXPECT_TRUE(NodeDummy::create());
}
#endif
