/*
 * Follows an engine from start to shutdown on a context that belongs to its host. The test checks
 * which calls reach the host, sends keys and buttons through the press hooks, then draws a quad
 * into a framebuffer bound by the host. That frame is compared with a separate render of the same
 * camera and with the pixels GL itself returns. The engine lives in an inner scope, so the host
 * can still be examined after the engine has ended.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/App.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Players.h"
#include "platform/engine/tests/HostApp.h"
#include "platform/engine/tests/RenderFixture.h"

using namespace Unigine;
using Unigine::Math::dvec3;
using Unigine::Math::vec4;

namespace {

// A nonzero result takes the key, and it then goes no further to setKeyState.
int takeF1(int key) {
    return key == App::KEY_F1;
}

int takeMiddle(int button) {
    return button == App::BUTTON_MIDDLE;
}

}  // namespace

TEST_F(HostAppTest, TheEngineStartsOnTheHostsContextAndDrawsItsFrames) {
    HostApp host;
    {
        EnginePtr engine(ENGINE_VERSION, &host, argc(), argv());
        ASSERT_TRUE(engine->isInitialized());
        EXPECT_EQ(host.calls, (std::vector<std::string>{"setVideoMode", "createContext"}));
        EXPECT_EQ(App::get(), &host);
        EXPECT_EQ(host.getWidth(), SIZE);

        // Input goes through the hooks to the host's key and button state.
        host.setKeyPressFunc(takeF1);
        host.setButtonPressFunc(takeMiddle);
        host.keyPress('w');
        host.keyPress(App::KEY_F1);
        host.keyRelease('w');
        // One entry comes from the press of 'w' and one from its release; F1 is absent because the
        // hook took it.
        EXPECT_EQ(host.keysSet, (std::vector<int>{'w', 'w'}));
        host.buttonPress(App::BUTTON_MIDDLE);
        host.buttonPress(App::BUTTON_LEFT | App::BUTTON_DCLICK);
        // The middle button was taken by its hook, so it adds no bit to the state.
        EXPECT_EQ(host.getMouseButton(), App::BUTTON_LEFT | App::BUTTON_DCLICK);
        host.buttonRelease(App::BUTTON_DCLICK);
        // Releasing the double-click bit alone must leave the left button down.
        EXPECT_EQ(host.getMouseButtonState(App::BUTTON_LEFT), 1);
        host.setKeyPressFunc(nullptr);
        host.setButtonPressFunc(nullptr);

        host.doUpdate();
        const Ptr<Material> material = child("vir_base");
        material->setParameterFloat4(material->findParameter("albedo_color"), vec4(1, 0.5f, 0, 1));
        quad(material, 0, 0.5);
        const Ptr<PlayerDummy> player = PlayerDummy::create();
        player->setWorldPosition(dvec3(0.2, 0.1, 4));
        Game::get()->setPlayer(player);

        // The frame lands in the framebuffer the host has bound, the right way up for GL.
        GLuint output = 0, color = 0;
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, SIZE, SIZE);
        glGenFramebuffers(1, &output);
        // This binding has to last through doRender, because the surfaceless context offers no
        // other place for the frame to land.
        glBindFramebuffer(GL_FRAMEBUFFER, output);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        host.doUpdate();
        host.doRender();
        host.doSwap();

        const Ptr<Image> frame = Image::create();
        ASSERT_TRUE(host.getFrame(frame));
        const Ptr<Image> expected = Image::create();
        ASSERT_TRUE(Render::get()->renderImage2D(player->getCamera(), expected, SIZE, SIZE, 0, 0));
        ASSERT_EQ(frame->getWidth(), SIZE);
        EXPECT_EQ(frame->get2D(SIZE / 2, SIZE / 2).i[0], 255) << "the quad is in view";
        EXPECT_TRUE(std::equal(frame->getPixels(), frame->getPixels() + frame->getFaceSize(), expected->getPixels()));

        // Four bytes per texel keep the rows a multiple of four long, so GL's default pack
        // alignment adds no padding.
        std::vector<unsigned char> shown(size_t(SIZE) * SIZE * 4);
        // The calls since the frame was drawn may have changed the read binding, so it is set
        // again.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, output);
        glReadPixels(0, 0, SIZE, SIZE, GL_RGBA, GL_UNSIGNED_BYTE, shown.data());
        bool same = true;
        // GL returns the bottom row first, so row y of the frame is matched with row SIZE - 1 - y.
        // With SIZE 64, row 0 is compared with bytes 16128 to 16383.
        for (int y = 0; y < SIZE; ++y)
            same = same && std::equal(shown.begin() + (SIZE - 1 - y) * SIZE * 4,
                                      shown.begin() + (SIZE - y) * SIZE * 4, frame->getPixels() + y * SIZE * 4);
        EXPECT_TRUE(same) << "row 0 of the frame is the top row of the host's output";
        // The GL objects must go before the scope ends, since the engine's end also ends the
        // host's context.
        glDeleteFramebuffers(1, &output);
        glDeleteRenderbuffers(1, &color);
        Game::get()->setPlayer({});
    }
    EXPECT_EQ(host.calls.back(), "restoreVideoMode") << "the host's context ends with the engine";
    EXPECT_NE(App::get(), &host);
}
