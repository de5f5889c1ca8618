/*
 * Lets an engine run on a GL context that the host made for it. Setting the video mode informs the
 * base class and then goes on to createContext, which opens a display, makes the context and
 * passes both to initGL. The two handles are kept so that destroyContext can release the context
 * after shutdownGL, whether it is called directly or through restoreVideoMode. The fixture
 * supplies the configuration file and the argument list for starting such an engine.
 */
#pragma once

#include <GL/glew.h>

#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <string>
#include <vector>

#include "platform/engine/App.h"
#include "platform/engine/tests/RenderFixture.h"

// A host application: its video mode makes an EGL context of its own and
// hands it to the engine; it records the calls and the key states it is given.
class HostApp : public Unigine::App {
public:
    int setVideoMode(int width, int height, int flags, int refresh) override {
        calls.push_back("setVideoMode");
        Unigine::App::setVideoMode(width, height, flags, refresh);
        return createContext();
    }
    int createContext() override {
        calls.push_back("createContext");
        auto getDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        // The surfaceless platform needs no window system, so there is no default framebuffer:
        // initGL gets EGL_NO_SURFACE and drawing has to go to framebuffer objects.
        display_ = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (!eglInitialize(display_, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_API)) return 0;
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     4,
                                     EGL_CONTEXT_MINOR_VERSION,
                                     3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
        // No surface has to match the context, so it can be made without choosing a config.
        context_ = eglCreateContext(display_, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
        if (context_ == EGL_NO_CONTEXT) return 0;
        return initGL(display_, context_, EGL_NO_SURFACE, 0);
    }
    void destroyContext() override {
        shutdownGL();
        // The engine's GL side is shut down first, while the context still exists. Clearing the
        // handle keeps a later restoreVideoMode from destroying the same context twice.
        if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
        context_ = EGL_NO_CONTEXT;
    }
    int restoreVideoMode() override {
        calls.push_back("restoreVideoMode");
        destroyContext();
        return 1;
    }
    int setKeyState(int key, int state) override {
        keysSet.push_back(key);
        return Unigine::App::setKeyState(key, state);
    }

    std::vector<std::string> calls;
    std::vector<int> keysSet;

private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
};

// A render test whose engine starts on a HostApp with a 64 x 64 video mode.
class HostAppTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // A separate step, so that a derived fixture can replace the base set-up and still get the
        // arguments.
        prepareHost();
    }
    // The engine's configuration and command line.
    void prepareHost() {
        folder.write(
            "engine.cfg",
            "<config><item name=\"video_width\">64</item><item name=\"video_height\">64</item></config>");
        words_ = {"host", "-data_path", folder.path().string() + "/", "-game_ifps", "0.0166666667"};
        // The pointers lead into the strings of words_, so the list must be complete before this
        // loop and must not change afterwards.
        for (std::string& word : words_) argv_.push_back(word.data());
    }
    int argc() const { return int(argv_.size()); }
    char** argv() { return argv_.data(); }

private:
    std::vector<std::string> words_;
    std::vector<char*> argv_;
};
