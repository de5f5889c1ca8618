/*
 * Checks what a started context does to the engine around it: console keys, player and visualizer,
 * splash, log, render settings and the test console commands. Each test drives the HostFixture,
 * which starts the engine and steps it by frames, then reads the result back from the engine's own
 * singletons. Engine settings a test relies on are often put into the opposite state first, so
 * that a passing check proves the start changed them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/engine/earth/IZKUNEarth.h"
#include "core/engine/host/director/tests/HostFixture.h"
#include "platform/engine/App.h"
#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Players.h"
#include "platform/engine/Render.h"
#include "platform/engine/detail/SceneDump.h"

using namespace ZKSmartUnigine;
using Unigine::App;

using ContextLogics = HostFixture;

TEST_F(ContextLogics, KeysReachTheConsoleExactlyWhileItIsOpen) {
    StartAndSettle();
    App* app = App::get();
    GetIUNDirector()->SetConsoleEnabled(true);
    app->keyPressUnicode('a');
    app->keyPressUnicode('b');
    // Typing "ab" and then one Backspace leaves "a", which shows that both characters and control
    // keys arrive.
    app->keyPress(App::KEY_BACKSPACE);
    EXPECT_STREQ(Unigine::Console::get()->getLine(), "a");
    app->keyPress(App::KEY_ESC);
    EXPECT_EQ(Unigine::Console::get()->getActivity(), 0);

    // With the console closed, neither the letter nor Return may alter the kept line "a".
    app->keyPress('x');
    EXPECT_EQ(app->getKeyState('x'), 0);
    app->keyPress(App::KEY_RETURN);
    EXPECT_STREQ(Unigine::Console::get()->getLine(), "a");
    GetIUNDirector()->SetConsoleEnabled(true);
    // Backspace empties the line after reopening, so the text survived the closing and keys are
    // routed to the console again.
    app->keyPress(App::KEY_BACKSPACE);
    EXPECT_STREQ(Unigine::Console::get()->getLine(), "");
    GetIUNDirector()->SetConsoleEnabled(false);
}

TEST_F(ContextLogics, WorldStartSetsUpThePlayerAndTheVisualizer) {
    // Switched off beforehand, so the 1 expected at the end must come from the world start.
    Unigine::Visualizer::get()->setEnabled(0);
    StartAndSettle();
    const Unigine::Ptr<Unigine::PlayerSpectator> spectator =
        Unigine::PlayerSpectator::cast(Unigine::Game::get()->getPlayer());
    ASSERT_TRUE(spectator);
    EXPECT_EQ(spectator->isControlled(), 0);
    const float far = spectator->getZFar();
    uint32_t bits = 0;
    // Copying the float into an integer compares the far plane bit for bit, with no rounded
    // decimal in between.
    std::memcpy(&bits, &far, sizeof bits);
    EXPECT_EQ(bits, 0x5015815Du);
    EXPECT_EQ(Unigine::Visualizer::get()->isEnabled(), 1);
}

TEST_F(ContextLogics, SplashImageIsSetOnlyWhenTheDataFolderHasOne) {
    Unigine::Splash::get()->setWorldImage("");
    StartAndSettle();
    EXPECT_STREQ(Unigine::Splash::get()->getWorldImage(), "");
    // The argument is evaluated before reset() drops the old context, so two contexts exist for a
    // moment. That works because a null host starts no engine; the old one has ended by the time
    // StartAndSettle runs.
    m_context.reset(GetIUNDirector()->CreateContext(nullptr));
    // The image must be there before the start, which is when the data folder is checked for it.
    WriteData("comres/splash.png", "png");
    StartAndSettle();
    EXPECT_STREQ(Unigine::Splash::get()->getWorldImage(), "comres/splash.png");
}

TEST_F(ContextLogics, SplashFlagAndLogMessagesReachTheEngine) {
    std::vector<std::string> messages;
    // Other log levels are filtered out, since the comparison below expects exactly one message.
    const int handler = Unigine::Log::addHandler([&messages](int level, const char* text) {
        if (level == Unigine::Log::MESSAGE) messages.push_back(text);
    });
    m_context->SetSplashFlag(false);
    EXPECT_EQ(Unigine::Splash::get()->isEnabled(), 0);
    m_context->SetSplashFlag(true);
    EXPECT_EQ(Unigine::Splash::get()->isEnabled(), 1);
    m_context->LogMessage(L"town hall \u00e9");
    // The handler holds a reference to the local vector, so it has to go before the vector does.
    Unigine::Log::removeHandler(handler);
    // U+00E9 becomes the two UTF-8 bytes C3 A9, and LogMessage adds the newline.
    EXPECT_EQ(messages, (std::vector<std::string>{"town hall \xc3\xa9\n"}));
}

TEST_F(ContextLogics, WorldStartSetsThePostMaterialsAndTheConfiguredShadowDistance) {
    struct Case {
        const char* setting;  // nullptr: engine.cfg has no such item
        float distance;
    };
    // The startup world's own distance stays unless the configuration gives a usable one.
    WriteWorld("default", "<render shadow_distance=\"700\"/>");
    // Besides a missing item, three texts count as unusable: "far" is no number, "inf" is not
    // finite, and "1e39" exceeds the largest float, about 3.4e38. All of them must leave the
    // world's 700.
    const Case cases[] = {{"250.5", 250.5f}, {nullptr, 700.0f}, {"far", 700.0f}, {"inf", 700.0f}, {"1e39", 700.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "no item");
        // Cleared for each case, so a value left by the previous start cannot satisfy the check.
        Unigine::Render::get()->setPostMaterials("");
        WriteData("engine.cfg", c.setting ? std::string("<config><item name=\"render_shadow_distance\">") + c.setting +
                                                "</item></config>"
                                          : std::string("<config/>"));
        m_context.reset(GetIUNDirector()->CreateContext(nullptr));
        StartAndSettle();
        EXPECT_STREQ(Unigine::Render::get()->getPostMaterials(), "post_filter_selection");
        EXPECT_EQ(Unigine::Render::get()->getShadowDistance(), c.distance);
    }
}

namespace {

// Counts matches in the text dump, so the word would also count inside a node's name. Searching on
// from at + 1 moves past the match just found.
int CountDynamicObjects() {
    const std::string dump = Unigine::detail::dumpScene();
    int count = 0;
    for (auto at = dump.find("ObjectDynamic"); at != std::string::npos; at = dump.find("ObjectDynamic", at + 1))
        ++count;
    return count;
}

}  // namespace

TEST_F(ContextLogics, TestLineCommandsShowTheQuadAndResetTheSkyUntilTheWorldEnds) {
    StartAndSettle();
    Unigine::Console* console = Unigine::Console::get();
    ASSERT_EQ(CountDynamicObjects(), 0);
    console->run("test1");
    // The console runs the line during the next engine update, so the quad cannot be expected
    // before a frame has passed.
    Frame();
    EXPECT_EQ(CountDynamicObjects(), 1);

    m_context->GetEarth()->SetSkyMode(1);
    // Sky mode 1 takes this preset to zero, so a positive value afterwards shows that test2 reset
    // the sky.
    ASSERT_EQ(Unigine::Render::get()->getEnvironmentPreset(1)->getIntensity(), 0.0f);
    console->run("test2 ignored arguments");
    Frame();
    EXPECT_GT(Unigine::Render::get()->getEnvironmentPreset(1)->getIntensity(), 0.0f);
    // Still one quad: test2 neither removes it nor adds another.
    EXPECT_EQ(CountDynamicObjects(), 1);

    m_context.reset();
    // Destroying the context must take its commands with it, or the console would keep callbacks
    // into a dead object.
    EXPECT_EQ(console->isCommand("test1"), 0);
    EXPECT_EQ(console->isCommand("test2"), 0);
}
