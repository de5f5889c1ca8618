/*
 * Draws a coloured quad with the real engine on a virtual X server and checks what each present
 * mode puts on the window against what App::getFrame reads. The server and the Qt application are
 * started once for the suite, while each mode gets its own widget, host, application and engine.
 * TestHost runs the frames through Driver, which passes them to the application. The window's
 * pixels come from an xwd screenshot decoded here, and both sources are turned into "r,g,b" text
 * so that they compare directly.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/engine/host/app/CZKUNAppGL.h"
#include "core/engine/host/app/CZKUNEGLBackend.h"
#include "core/engine/host/app/tests/TestHost.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Materials.h"
#include "platform/engine/Objects.h"
#include "platform/engine/Players.h"
#include "testing/ExternalProgram.h"
#include "testing/TempDir.h"
#include "testing/XvfbServer.h"
#include "testing/engine/LogCapture.h"

using namespace ZKSmartUnigine;
using namespace Unigine;
using Present = IZKUNGLBackend::Present;
using Unigine::Math::vec4;

namespace {

constexpr int SIZE = 64;

// A render widget as the viewport keeps one: a native window Qt never paints.
class RenderWidget : public QWidget {
public:
    // The native window gives the widget an X11 id of its own to hand to EGL. Painting on screen
    // without a background, along with the null paint engine below, keeps Qt from drawing over the
    // presented frame.
    RenderWidget() {
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(0, 0, SIZE, SIZE);
    }
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    void paintEvent(QPaintEvent*) override {}
};

// The host's side of IZKUNApp, driving the application directly.
class Driver : public IZKUNApp {
public:
    explicit Driver(CZKUNAppGL& app) : app_(app) {}
    void SetClipboard(const char* text) override { app_.setClipboard(text); }
    void ButtonPress(int button) override { app_.buttonPress(button); }
    void ButtonRelease(int button) override { app_.buttonRelease(button); }
    void KeyPress(unsigned key) override { app_.keyPress(int(key)); }
    void KeyRelease(unsigned key) override { app_.keyRelease(int(key)); }
    void KeyPressUnicode(unsigned code) override { app_.keyPressUnicode(code); }
    void Update() override { app_.update(); }
    void Render() override { app_.render(); }
    void Swap() override { app_.swap(); }
    int CreateContext() override { return app_.createContext(); }
    // destroyContext has no result, so the interface gets a fixed 1.
    int DestroyContext() override { return (app_.destroyContext(), 1); }
    int ResizeWindow() override { return app_.resizeWindow(); }
    int SwapWindow() override { return app_.swapWindow(); }
    bool IsInitialized() override { return Engine::get()->isInitialized(); }
    // Every frame of these tests is drawn.
    bool PictureMayHaveChanged() override { return true; }

private:
    CZKUNAppGL& app_;
};

// Each char goes through uint8_t first, since a signed one above 127 would spread its sign over
// the higher bytes. The bytes 0, 0, 0, 100 give 100. The caller makes sure that four bytes are
// there.
uint32_t bigEndian(const std::string& data, size_t at) {
    return uint32_t(uint8_t(data[at])) << 24 | uint32_t(uint8_t(data[at + 1])) << 16 |
           uint32_t(uint8_t(data[at + 2])) << 8 | uint32_t(uint8_t(data[at + 3]));
}

// The pixel of an XWD screenshot (ZPixmap, true colour) as "r,g,b".
std::string xwdPixel(const std::string& xwd, int x, int y) {
    // The fixed part of an XWD header is 25 words of four bytes. The last one read here, word 19,
    // ends at byte 80.
    if (xwd.size() < 100) return "no screenshot";
    const uint32_t header = bigEndian(xwd, 0), msbFirst = bigEndian(xwd, 7 * 4);
    const uint32_t bitsPerPixel = bigEndian(xwd, 11 * 4), bytesPerLine = bigEndian(xwd, 12 * 4);
    const uint32_t masks[3] = {bigEndian(xwd, 14 * 4), bigEndian(xwd, 15 * 4), bigEndian(xwd, 16 * 4)};
    const uint32_t colours = bigEndian(xwd, 19 * 4);
    // The pixels follow the header and a colour map of 12 bytes an entry. With 32 bits a pixel and
    // 256 bytes a line, pixel (32, 16) lies 16 * 256 + 32 * 4 = 4224 bytes after them.
    const size_t at = header + colours * 12 + size_t(y) * bytesPerLine + size_t(x) * bitsPerPixel / 8;
    if (bitsPerPixel != 32 || at + 4 > xwd.size()) return "unexpected screenshot";
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const uint32_t byte = uint8_t(xwd[at + size_t(i)]);
        // The file names its own byte order for pixels. With the lowest byte first, 0, 0, 255, 0
        // becomes 0x00ff0000.
        value |= msbFirst ? byte << (8 * (3 - i)) : byte << (8 * i);
    }
    std::string text;
    for (uint32_t mask : masks) {
        // The lowest set bit of the mask is the channel's shift: 0xff0000 gives 16, so 0x00ff0000
        // yields 255 for red. A zero mask skips the search, which would otherwise find no bit to
        // stop at.
        int shift = 0;
        while (mask && !(mask >> shift & 1)) ++shift;
        text += (text.empty() ? "" : ",") + std::to_string((value & mask) >> shift);
    }
    return text;
}

class WindowPresent : public ::testing::Test {
protected:
    // Pixels of the upper and the lower half.
    struct Shown {
        std::string top, bottom;
    };

    // A server that doesn't start is only noted here, and SetUp then fails each test with the
    // reason. Qt is not started in that case.
    static void SetUpTestSuite() {
        std::string reason;
        server_ = new XvfbServer;
        if (!server_->start(reason)) {
            failure_ = reason;
            return;
        }
        // Both variables have to be set before QApplication is constructed, as it reads them when
        // it connects to the display.
        setenv("DISPLAY", server_->display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        // Static, because QApplication keeps references to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "window_present_tests";
        static char* argv[] = {name, nullptr};
        qt_ = new QApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        // Qt goes first, while the server it is connected to still runs. After a failed start qt_
        // is null, and deleting null does nothing.
        delete qt_;
        delete server_;
    }
    void SetUp() override {
        if (!failure_.empty()) FAIL() << failure_;
        if (!isOnPath("xwd")) FAIL() << "xwd is missing (scripts/setup installs x11-apps)";
    }

    // Shows a quad of the colour over the top half of the widget through the
    // present mode; answers the window's screenshot pixels and the engine's
    // frame pixels a quarter from the top and from the bottom.
    void show(Present mode, const vec4& colour, Shown& screen, Shown& frame) {
        RenderWidget widget;
        widget.show();
        // Lets Qt and the X server handle the showing of the window before anything is drawn on
        // it.
        for (int i = 0; i < 20; ++i) qt_->processEvents();
        TestHost host;
        host.handle = mode == Present::Headless ? nullptr : reinterpret_cast<void*>(widget.winId());
        // Window surfaces are allowed for the window mode alone. A real handle without them leads
        // to the read-back present, and the null handle to the headless one.
        CZKUNAppGL app(&host, std::make_unique<CZKUNEGLBackend>(mode == Present::Window));
        Driver driver(app);
        // Has to come before the engine is made, because its start reaches SetVideoMode, which
        // calls through this pointer.
        host.SetApp(&driver);
        LogCapture log;
        {
            // The block ends the engine before the last checks, so that they also cover its
            // shutdown; the application, host and widget outlive it.
            EnginePtr engine(ENGINE_VERSION, &app, 0, nullptr);
            ASSERT_TRUE(engine->isInitialized()) << ::testing::PrintToString(log.errors);
            EXPECT_EQ(app.GetPresent(), mode);
            // Brings the frame to the widget's 64x64 pixels, whatever size the engine started
            // with, so that one position means the same spot in both pictures.
            ASSERT_EQ(host.Resize(SIZE, SIZE), 1);
            host.Frame();  // sets up the startup world

            const Ptr<Material> material = Materials::get()->findMaterial("vir_base")->inherit("window_quad");
            material->setParameterFloat4(material->findParameter("albedo_color"), colour);
            const Ptr<ObjectMeshStatic> quad = ObjectMeshStatic::create(square());
            quad->setMaterial(material, "*");
            const Ptr<PlayerDummy> player = PlayerDummy::create();
            player->setWorldPosition(Math::dvec3(0, 0, 1));
            Game::get()->setPlayer(player);
            for (int i = 0; i < 2; ++i) host.Frame();
            EXPECT_EQ(host.swapResults.back(), 1);
            const Ptr<Image> image = Image::create();
            ASSERT_TRUE(app.getFrame(image));
            const auto text = [](const Image::Pixel& p) {
                return std::to_string(p.i[0]) + "," + std::to_string(p.i[1]) + "," + std::to_string(p.i[2]);
            };
            // Column 32 at rows 16 and 48: the middle of the upper and of the lower half, well
            // away from the quad's edge.
            frame = {text(image->get2D(SIZE / 2, SIZE / 4)), text(image->get2D(SIZE / 2, 3 * SIZE / 4))};

            TempDir temp("zkun-window");
            const std::string shot = (temp.path() / "window.xwd").string();
            const int code = runProgram({"xwd", "-silent", "-display", server_->display(), "-id",
                                         std::to_string(widget.winId()), "-out", shot},
                                        temp.path() / "xwd.log");
            ASSERT_EQ(code, 0) << fileText(temp.path() / "xwd.log");
            const std::string xwd = fileText(shot);
            screen = {xwdPixel(xwd, SIZE / 2, SIZE / 4), xwdPixel(xwd, SIZE / 2, 3 * SIZE / 4)};
            Game::get()->setPlayer({});
            Materials::get()->removeMaterial(material->getGUID());
        }
        EXPECT_EQ(host.calls.back(), "RestoreVideoMode");
        EXPECT_TRUE(log.errors.empty()) << ::testing::PrintToString(log.errors);
    }

    // A quad from y = 0 to y = 1 only, so that it fills the upper half of the view and a picture
    // turned upside down is noticed. The six indices make two triangles, 0-1-2 and 0-2-3, which
    // share the diagonal from 0 to 2. The bounds are computed last, from the finished vertices.
    static Ptr<Mesh> square() {
        const Ptr<Mesh> mesh = Mesh::create();
        const int s = mesh->addSurface("square");
        for (const Math::vec3& v :
             {Math::vec3(-1, 0, 0), Math::vec3(1, 0, 0), Math::vec3(1, 1, 0), Math::vec3(-1, 1, 0)})
            mesh->addVertex(v, s);
        for (int index : {0, 1, 2, 0, 2, 3}) mesh->addCIndex(index, s);
        mesh->createBounds();
        return mesh;
    }

    static XvfbServer* server_;
    static QApplication* qt_;
    static std::string failure_;
};

XvfbServer* WindowPresent::server_ = nullptr;
QApplication* WindowPresent::qt_ = nullptr;
std::string WindowPresent::failure_;

}  // namespace

// Every mode has its own colour. The frame must show it at the top and not at the bottom; on
// screen the same two pixels are expected, except in headless mode, where the colour must not
// appear.
TEST_F(WindowPresent, EachPresentModeShowsTheFrameWhereItShould) {
    struct Case {
        Present mode;
        vec4 colour;
        const char* shown;
        bool onScreen;
        const char* how;
    };
    const Case cases[] = {
        {Present::Window, vec4(1, 0, 0, 1), "255,0,0", true, "through an EGL window surface"},
        {Present::ReadBack, vec4(0, 1, 0, 1), "0,255,0", true, "read back and put with XPutImage"},
        {Present::Headless, vec4(0, 0, 1, 1), "0,0,255", false, "headless leaves the window alone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Shown screen, frame;
        // A failed ASSERT inside show leaves only that function; this stops the test too, before
        // the unset pixels are compared.
        ASSERT_NO_FATAL_FAILURE(show(c.mode, c.colour, screen, frame));
        EXPECT_EQ(frame.top, c.shown);
        EXPECT_NE(frame.bottom, c.shown);
        if (c.onScreen) {
            EXPECT_EQ(screen.top, c.shown) << "the right way up";
            // The background is compared with the engine's frame and not with a fixed colour, so
            // the test doesn't depend on what the engine clears to.
            EXPECT_EQ(screen.bottom, frame.bottom);
        } else {
            EXPECT_NE(screen.top, c.shown);
        }
    }
}
