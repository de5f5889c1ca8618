/*
 * Drives CZKUNAppGL with a fake backend in place of EGL, so that the order of its steps, its
 * messages and its clean-up can be checked without a display. The fake appends the names of its
 * steps to a list kept by the fixture, and counts the display, context, surface and buffers it has
 * handed out; the matching release lowers the count. A test picks the failing step when it makes
 * the fixture, calls createContext, resizeWindow, swapWindow or destroyContext, then compares the
 * list, the captured errors and the counts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/engine/host/app/CZKUNAppGL.h"
#include "core/engine/host/app/tests/TestHost.h"
#include "testing/engine/LogCapture.h"

using namespace ZKSmartUnigine;
using Backend = IZKUNGLBackend;

namespace {

// The step a fake backend fails at.
enum class Fail {
    Nothing,
    Library,
    Function,
    Display,
    ConfigCall,
    NoConfig,
    // Fails only the attempt with the debug flag, so the plain attempt after it succeeds; Context
    // fails both.
    DebugContext,
    Context,
    Surface,
    ColorBuffer,
    ColorView,
    DepthBuffer,
    DepthView,
    Engine,
    Resize,
};

// Records each step and fails the one it is told to; counts what it holds.
class FakeBackend : public IZKUNGLBackend {
public:
    // The list is held by reference and has to outlive the backend.
    FakeBackend(Fail fail, std::vector<std::string>& steps) : fail_(fail), steps_(steps) {}

    // Not recorded as a step, so the expected lists begin with OpenDisplay. The function name is
    // filled in only when an entry point is missing, as the interface has it.
    Load LoadLibraries(std::string& library, std::string& function) override {
        library = "libEGL.so.1";
        if (fail_ == Fail::Library) return Load::NoLibrary;
        if (fail_ == Fail::Function) return (function = "eglGetPlatformDisplayEXT", Load::NoFunction);
        return Load::Done;
    }
    bool OpenDisplay(void*) override { return step("OpenDisplay", fail_ != Fail::Display, held.display); }
    Present GetPresent() const override { return Present::Headless; }
    Config ChooseConfig() override {
        steps_.push_back("ChooseConfig");
        if (fail_ == Fail::ConfigCall) return Config::Failed;
        return fail_ == Fail::NoConfig ? Config::Empty : Config::Found;
    }
    bool CreateContext(bool debug) override {
        // With Fail::DebugContext, debug = true fails and debug = false succeeds; with
        // Fail::Context both fail.
        const bool fails = fail_ == Fail::Context || (debug && fail_ == Fail::DebugContext);
        return step(debug ? "CreateContext debug" : "CreateContext", !fails, held.context);
    }
    bool CreateSurface(void*, int w, int h) override {
        return step("CreateSurface " + size(w, h), fail_ != Fail::Surface, held.surface);
    }
    bool ResizeSurface(int w, int h) override {
        steps_.push_back("ResizeSurface " + size(w, h));
        return fail_ != Fail::Resize;
    }
    // A failure returns before the count is raised, in keeping with the rule that it keeps
    // nothing. A DestroyBuffers call after it would therefore take the count to -1.
    Buffers CreateBuffers(int w, int h) override {
        steps_.push_back("CreateBuffers " + size(w, h));
        switch (fail_) {
            case Fail::ColorBuffer:
                return Buffers::NoRenderTarget;
            case Fail::ColorView:
                return Buffers::NoRenderTargetView;
            case Fail::DepthBuffer:
                return Buffers::NoDepth;
            case Fail::DepthView:
                return Buffers::NoDepthView;
            // Failures that belong to other steps, Resize among them, end here and make the
            // buffers.
            default:
                ++held.buffers;
                return Buffers::Made;
        }
    }
    void DestroyBuffers() override { release("DestroyBuffers", held.buffers); }
    void BindBuffers() override { steps_.push_back("BindBuffers"); }
    int InitEngine(Unigine::App&) override {
        steps_.push_back("InitEngine");
        return fail_ == Fail::Engine ? 0 : 1;
    }
    bool PresentBuffers(bool vsync) override {
        steps_.push_back(vsync ? "Present vsync" : "Present");
        return true;
    }
    void DestroySurface() override { release("DestroySurface", held.surface); }
    void DestroyContext() override { release("DestroyContext", held.context); }
    void CloseDisplay() override { release("CloseDisplay", held.display); }

    struct Held {
        int display = 0, context = 0, surface = 0, buffers = 0;
        int total() const { return display + context + surface + buffers; }
    } held;

private:
    static std::string size(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }
    // The name is recorded before the result is looked at, so failed attempts show in the list
    // too, but only a success counts as something to release.
    bool step(const std::string& name, bool ok, int& count) {
        steps_.push_back(name);
        if (ok) ++count;
        return ok;
    }
    // Lowers the count without a check, so that releasing what was not made shows as a negative
    // number.
    void release(const std::string& name, int& count) {
        steps_.push_back(name);
        --count;
    }

    Fail fail_;
    std::vector<std::string>& steps_;
};

// The order of the members matters: app is declared last and so destroyed first, while the host
// and the step list that it and its backend refer to still exist.
struct AppUnderTest {
    explicit AppUnderTest(Fail fail = Fail::Nothing) {
        auto owned = std::make_unique<FakeBackend>(fail, steps);
        // The plain pointer is taken before ownership moves to the application, and is valid as
        // long as app lives.
        backend = owned.get();
        app = std::make_unique<CZKUNAppGL>(&host, std::move(owned));
        // Set after the application is constructed; the 320x200 in the recorded steps shows that
        // the size is asked of the host when the context is made.
        host.width = 320;
        host.height = 200;
    }
    std::vector<std::string> steps;
    TestHost host;
    FakeBackend* backend = nullptr;
    LogCapture log;
    std::unique_ptr<CZKUNAppGL> app;
};

}  // namespace

// The errors are compared as whole lists, so a missing, extra or reordered message fails. A
// library failure logs three messages, from the innermost outwards, while a display failure logs
// just the last of them. A failed debug context counts as success without any message, since the
// plain one replaces it.
TEST(AppGL, EachFailingStepLogsItsMessageAndReleasesWhatWasMade) {
    const std::string factory = "D3D11AppQt::create_context(): CreateDXGIFactory(): failed\n";
    const std::string wrapper = "D3D11AppQt::D3D11AppQt(): can't initialize Direct3D11 wrapper\n";
    const std::string buffers = "D3D11AppQt::create_context(): create_buffers(): failed\n";
    const struct {
        Fail fail;
        int result;
        std::vector<std::string> errors;
    } cases[] = {
        {Fail::Library, 0, {"D3D11Wrapper::init(): can't load \"libEGL.so.1\" library\n", wrapper, factory}},
        {Fail::Function,
         0,
         {"D3D11Wrapper::init(): can't find \"eglGetPlatformDisplayEXT\" function in \"libEGL.so.1\" library\n",
          wrapper, factory}},
        {Fail::Display, 0, {factory}},
        {Fail::ConfigCall, 0, {"D3D11AppQt::create_context(): EnumAdapters(): failed\n"}},
        {Fail::NoConfig, 0, {"D3D11AppQt::create_context(): can't find adapter\n"}},
        {Fail::DebugContext, 1, {}},
        {Fail::Context, 0, {"D3D11AppQt::create_context(): D3D11CreateDevice(): failed\n"}},
        {Fail::Surface, 0, {"D3D11AppWindow::create_context(): CreateSwapChain(): failed\n"}},
        {Fail::ColorBuffer, 0, {"D3D11AppQt::create_buffers(): can't get render target\n", buffers}},
        {Fail::ColorView, 0, {"D3D11AppQt::create_buffers(): can't create render target view\n", buffers}},
        {Fail::DepthBuffer, 0, {buffers}},
        {Fail::DepthView, 0, {buffers}},
        {Fail::Engine, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.fail));
        AppUnderTest t(c.fail);
        EXPECT_EQ(t.app->createContext(), c.result);
        EXPECT_EQ(t.log.errors, c.errors);
        // Only a made context holds anything, and a failed engine hand-over keeps it for destroyContext.
        if (c.result == 0 && c.fail != Fail::Engine) {
            EXPECT_EQ(t.backend->held.total(), 0);
        }
        // Called after failures as well: where nothing is held any more, a second release would
        // push the total below zero.
        t.app->destroyContext();
        EXPECT_EQ(t.backend->held.total(), 0);
    }
}

TEST(AppGL, CreateContextRunsTheStepsInOrderAndASecondOneStartsAfresh) {
    // The debug failure puts both context attempts into the list, which shows that the plain one
    // follows at once and the display and configuration are not made again.
    AppUnderTest t(Fail::DebugContext);
    ASSERT_EQ(t.app->createContext(), 1);
    const std::vector<std::string> made = {"OpenDisplay",         "ChooseConfig",  "CreateContext debug",
                                           "CreateContext",       "CreateSurface 320x200", "CreateBuffers 320x200",
                                           "BindBuffers",         "InitEngine"};
    EXPECT_EQ(t.steps, made);
    t.steps.clear();
    ASSERT_EQ(t.app->createContext(), 1);
    // The releases run in the reverse order of making, before the first step of the new context.
    std::vector<std::string> again = {"DestroyBuffers", "DestroySurface", "DestroyContext", "CloseDisplay"};
    again.insert(again.end(), made.begin(), made.end());
    EXPECT_EQ(t.steps, again);
    // One display, one context, one surface and one set of buffers. Had the second call not
    // released the first set, the total would be 8.
    EXPECT_EQ(t.backend->held.total(), 4);
    t.app->destroyContext();
    EXPECT_EQ(t.backend->held.total(), 0);
}

TEST(AppGL, ResizeRemakesTheBuffersAtTheHostsSizeAndNeedsAContext) {
    AppUnderTest t;
    EXPECT_EQ(t.app->resizeWindow(), 0) << "before any context";
    EXPECT_TRUE(t.steps.empty());
    ASSERT_EQ(t.app->createContext(), 1);
    t.steps.clear();
    EXPECT_EQ(t.app->resizeWindow(), 1);
    // The old buffers go before the surface changes size, and the new ones are made after it and
    // bound again.
    EXPECT_EQ(t.steps, (std::vector<std::string>{"DestroyBuffers", "ResizeSurface 320x200", "CreateBuffers 320x200",
                                                 "BindBuffers"}));
    t.host.width = 100;
    t.host.height = 50;
    t.steps.clear();
    EXPECT_EQ(t.app->resizeWindow(), 1);
    // Index 2 is the third step, after DestroyBuffers and ResizeSurface.
    EXPECT_EQ(t.steps[2], "CreateBuffers 100x50");
    EXPECT_TRUE(t.log.errors.empty());
    t.app->destroyContext();

    // A surface that can't be resized is logged but does not end the resize, so the result is
    // still 1.
    AppUnderTest failing(Fail::Resize);
    ASSERT_EQ(failing.app->createContext(), 1);
    EXPECT_EQ(failing.app->resizeWindow(), 1) << "the buffers are made anyway";
    EXPECT_EQ(failing.log.errors, (std::vector<std::string>{"D3D11AppQt::resize_window(): can't resize swap chain\n"}));
    failing.app->destroyContext();
}

TEST(AppGL, SwapWindowPresentsWithVsyncOnlyForFlag16) {
    AppUnderTest t;
    EXPECT_EQ(t.app->swapWindow(), 0) << "no context";
    ASSERT_EQ(t.app->createContext(), 1);
    t.steps.clear();
    EXPECT_EQ(t.app->swapWindow(), 1);
    t.host.flags = 16;
    EXPECT_EQ(t.app->swapWindow(), 1);
    // 1 | 16 is 17: vsync follows the bit 16, whatever other flags are set, and not the whole
    // value being 16.
    t.host.flags = 1 | 16;
    EXPECT_EQ(t.app->swapWindow(), 1);
    EXPECT_EQ(t.steps, (std::vector<std::string>{"Present", "Present vsync", "Present vsync"}));
    t.app->destroyContext();
    EXPECT_EQ(t.app->swapWindow(), 0);
}
