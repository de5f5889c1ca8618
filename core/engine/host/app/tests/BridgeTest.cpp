/*
 * Checks the bridge between the engine's App calls and the host window at three depths. Input and
 * queries on CZKUNApp are compared with the fields of TestHost, the clipboard's cutting rule is
 * tested on its own, and a whole context is made, drawn, resized and ended through the director.
 * The last test starts a real engine and reads it through its global accessors, so its checks
 * depend on the context being alive at that point.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/engine/host/app/CZKUNApp.h"
#include "core/engine/host/app/ClipboardText.h"
#include "core/engine/host/app/tests/TestHost.h"
#include "core/engine/host/director/IZKUNDirector.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Gui.h"
#include "platform/engine/Image.h"
#include "testing/engine/LogCapture.h"

using namespace ZKSmartUnigine;
using Unigine::App;

TEST(HostBridge, EngineInputAndQueriesReachTheHostsState) {
    TestHost host;
    CZKUNApp app(&host);
    app.keyPress('w');
    app.keyPress(App::KEY_F12);
    EXPECT_EQ(host.keys[int('w')], 1);
    EXPECT_EQ(app.getKeyState(App::KEY_F12), 1);
    app.keyRelease('w');
    EXPECT_EQ(host.keys[int('w')], 0);
    // Clearing answers the state from before the call, here 1, and the next read gives 0.
    EXPECT_EQ(app.clearKeyState(App::KEY_F12), 1);
    EXPECT_EQ(app.getKeyState(App::KEY_F12), 0);
    app.setKeyState(289, 1);
    EXPECT_EQ(app.getKeyState(289), 0) << "keys run from 0 to 288";

    app.buttonPress(App::BUTTON_LEFT);
    app.buttonPress(App::BUTTON_RIGHT);
    EXPECT_EQ(host.buttons, App::BUTTON_LEFT | App::BUTTON_RIGHT);
    app.buttonRelease(App::BUTTON_LEFT);
    // Only the right button is still down, yet the mask of two buttons answers 1: one pressed
    // button of the mask is enough.
    EXPECT_EQ(app.getMouseButtonState(App::BUTTON_RIGHT | App::BUTTON_MIDDLE), 1);
    EXPECT_EQ(app.clearMouseButtonState(App::BUTTON_RIGHT), 1);
    EXPECT_EQ(app.getMouseButton(), 0);

    host.SetMouseAxis(App::AXIS_WHEEL, 3);
    EXPECT_EQ(app.getMouseAxis(App::AXIS_WHEEL), 3);
    EXPECT_EQ(host.ClearMouseAxis(App::AXIS_WHEEL), 3);
    EXPECT_EQ(host.ClearMouseAxis(App::AXIS_WHEEL), 0);
    app.setMouseAxis(2, 5);
    EXPECT_EQ(app.getMouseAxis(2), 0);
    EXPECT_EQ(app.getTouchX(0), -1000000);
    EXPECT_STREQ(app.getVideoApi(), "opengl");

    // The engine keeps its own clipboard setter; reading asks the host.
    app.setClipboard("engine text");
    host.system = "host text";
    EXPECT_STREQ(app.getClipboard(), "host text");
}

// The limit falls at byte 4095. With 4094 letters and the two-byte character, that byte is a
// continuation byte, so the cut moves back to 4094. With 4093 letters the character ends exactly
// at 4095 and stays. With 4093 letters and the three-byte one, the cut moves back over two bytes
// to 4093.
TEST(HostBridge, ClipboardKeepsAtMost4095BytesAndWholeCharacters) {
    const std::string e = "\xc3\xa9";         // two bytes
    const std::string euro = "\xe2\x82\xac";  // three bytes
    const struct {
        std::string text;
        size_t kept;
    } cases[] = {
        {std::string(4095, 'a'), 4095},
        {std::string(5000, 'a'), 4095},
        {std::string(4095, 'a') + e, 4095},
        {std::string(4094, 'a') + e, 4094},
        {std::string(4093, 'a') + e, 4095},
        {std::string(4093, 'a') + euro, 4093},
        {std::string(4092, 'a') + euro + "b", 4095},
        {"", 0},
    };
    // One object takes all the texts, so the empty one at the end also shows that nothing of the
    // longer text before it remains.
    ClipboardText clipboard;
    for (const auto& c : cases) {
        const std::string kept = clipboard.Set(c.text);
        EXPECT_EQ(kept.size(), c.kept);
        EXPECT_EQ(kept, c.text.substr(0, c.kept));
    }
}

// A context started in a host window without a native handle: headless OpenGL,
// at the video mode of the engine's defaults (no engine.cfg beside the program).
TEST(HostBridge, AContextOnAHostStartsTheEngineThroughItsVideoModeAndEndsIt) {
    // No data folder lies beside the program either: the view cube's meshes are missing.
    const LogCapture log;
    TestHost host;
    // Making the context leads back into the host: it is given its app, then SetVideoMode has that
    // app create the OpenGL context.
    std::unique_ptr<IZKUNContext> context(GetIUNDirector()->CreateContext(&host));
    ASSERT_TRUE(context);
    ASSERT_TRUE(host.app);
    EXPECT_TRUE(host.app->IsInitialized());
    EXPECT_EQ(host.calls, (std::vector<std::string>{"SetVideoMode 1600x900 0"}));
    EXPECT_EQ(App::get()->getWidth(), 1600);
    EXPECT_STREQ(Unigine::Gui::get()->getFont(), "editor/font/msyh.ttf");

    for (int i = 0; i < 2; ++i) host.Frame();
    EXPECT_EQ(host.swapResults, (std::vector<int>{1, 1}));
    const Unigine::Ptr<Unigine::Image> frame = Unigine::Image::create();
    ASSERT_TRUE(App::get()->getFrame(frame));
    EXPECT_EQ(frame->getWidth(), 1600);
    // Resize answers 1 at once, but the frame is read only after another Frame, since the targets
    // change size while rendering.
    EXPECT_EQ(host.Resize(48, 32), 1);
    host.Frame();
    ASSERT_TRUE(App::get()->getFrame(frame));
    EXPECT_EQ(frame->getWidth(), 48) << "the targets follow at the next render";

    context.reset();
    EXPECT_EQ(host.calls.back(), "RestoreVideoMode");
    EXPECT_FALSE(Unigine::Engine::get()->isInitialized());
    FreeIUNDirector();
    // The missing view cube meshes are the only errors accepted; they are checked after the
    // shutdown, so its errors count too.
    for (const std::string& error : log.errors)
        EXPECT_NE(error.find("editor/resources/meshes/viewcube"), std::string::npos) << error;
}
