/*
 * Sends keys and buttons to the shared App and checks who takes them: the hook first, then the
 * open console, and last the key state. The steps build on each other, since console text and key
 * states carry over.
 */
#include <gtest/gtest.h>

#include "platform/engine/App.h"
#include "platform/engine/Console.h"

using namespace Unigine;

namespace {

int handledKey = -1;

// Handles F1 only, as a world logic that opens its own panel would.
int takeF1(int key) {
    // The comma records the key and still returns 1, which tells App that it was handled.
    return key == App::KEY_F1 ? (handledKey = key, 1) : 0;
}

int takeRightButton(int button) {
    return button == App::BUTTON_RIGHT;
}

}  // namespace

TEST(EngineAppInput, HooksRunFirstAndTheOpenConsoleTakesWhatTheyPassOn) {
    App& app = *App::get();
    app.setKeyPressFunc(takeF1);
    app.setButtonPressFunc(takeRightButton);
    app.keyPress('w');
    EXPECT_EQ(app.getKeyState('w'), 1);
    app.keyRelease('w');
    EXPECT_EQ(app.getKeyState('w'), 0);
    app.keyPress(App::KEY_F1);
    EXPECT_EQ(app.getKeyState(App::KEY_F1), 0);  // handled by the hook: dropped

    Console::get()->setActivity(1);
    app.keyPressUnicode('a');
    app.keyPressUnicode('b');
    app.keyPress(App::KEY_BACKSPACE);
    app.keyPress(App::KEY_F1);
    EXPECT_STREQ(Console::get()->getLine(), "a");
    EXPECT_EQ(app.getKeyState(App::KEY_BACKSPACE), 0);  // the console took it
    // Empties the line before the console closes, so the check below shows that 'c' was not added.
    app.keyPress(App::KEY_BACKSPACE);
    app.keyPress(App::KEY_ESC);
    EXPECT_EQ(Console::get()->getActivity(), 0);
    app.keyPressUnicode('c');
    EXPECT_STREQ(Console::get()->getLine(), "");
    app.keyPress(App::KEY_BACKSPACE);
    EXPECT_EQ(app.getKeyState(App::KEY_BACKSPACE), 1);
    app.clearKeyState(App::KEY_BACKSPACE);
    EXPECT_EQ(handledKey, App::KEY_F1);

    app.buttonPress(App::BUTTON_LEFT);
    app.buttonPress(App::BUTTON_RIGHT);
    EXPECT_EQ(app.getMouseButton(), App::BUTTON_LEFT);
    app.buttonRelease(App::BUTTON_LEFT);
    EXPECT_EQ(app.getMouseButton(), 0);
    // App is shared, so hooks left set would also act on later tests.
    app.setKeyPressFunc(nullptr);
    app.setButtonPressFunc(nullptr);
}
