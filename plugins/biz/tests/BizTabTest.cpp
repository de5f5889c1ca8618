// The editor tab as the home page starts it, with the engine scene plug-in,
// the business plug-in and a plug-in that sets the title-bar frame, on a
// virtual X server: the business main window shows the engine's box under
// its title bar, and closing it ends the tab cleanly.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

#include <memory>

#include "testing/TempDir.h"
#include "testing/XvfbServer.h"
#include "testing/engine/BoxWorld.h"
#include "testing/engine/EngineData.h"
#include "testing/qt/ChildProcess.h"
#include "testing/qt/QtTestApp.h"
#include "testing/qt/X11Windows.h"

namespace {

constexpr int kTabTimeoutMs = 90000;

// The main window is at least 1280 x 768: a screen that holds it.
class BizTab : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        xvfb = new XvfbServer;
        if (!qtTestAppOnXvfb(*xvfb, failure, "1600x1000x24")) return;
    }
    static void TearDownTestSuite() { delete xvfb; }
    void SetUp() override {
        ASSERT_TRUE(failure.empty()) << failure;
        const QString tab = At("HalvoEditorTab");
        ASSERT_TRUE(QFile::copy(ZK_EDITOR_TAB, tab));
        std::string output;
        ASSERT_TRUE(installEngineData(folder.path() / "data", output)) << output;
        ASSERT_TRUE(writeBoxWorld(folder.path() / "data", "default", "1 0 0"));
        QFile config(At("appConfig.json"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QJsonDocument(
                         QJsonObject{{"plugDll", QJsonArray{ZK_ENGINE_PLUG, ZK_BIZ_PLUG, ZK_BIZ_FRAME_PLUG}}})
                         .toJson());
    }
    QString At(const QString& relative) const {
        return QString::fromStdString(folder.path().string()) + QLatin1Char('/') + relative;
    }

    static XvfbServer* xvfb;
    static std::string failure;
    TempDir folder{"biztab"};
    QProcess process;
};
XvfbServer* BizTab::xvfb = nullptr;
std::string BizTab::failure;

QColor ScreenPixel(int x, int y) {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(x, y);
}

}  // namespace

TEST_F(BizTab, ShowsTheBusinessWindowWithTheEnginesBoxAndClosingItEndsTheTab) {
    const QJsonObject argument{{"tabName", "biz"}, {"x", 20}, {"y", 10}, {"w", 1300}, {"h", 800}};
    std::string reason;
    ASSERT_TRUE(startChildProcess(process, At("HalvoEditorTab"),
                                  {QString::fromUtf8(QJsonDocument(argument).toJson(QJsonDocument::Compact))},
                                  folder.file("").c_str(), reason))
        << reason;
    std::vector<unsigned long> windows;
    ASSERT_TRUE(waitUntil([&] { return (windows = x11windows::ofProcess(process.processId())).size() == 1; },
                          kTabTimeoutMs))
        << process.readAllStandardError().toStdString();
    EXPECT_EQ(x11windows::geometry(windows[0]), QRect(20, 10, 1300, 800));
    EXPECT_TRUE(
        waitUntil([] { return ScreenPixel(20 + 650, 10 + 400) == QColor(255, 0, 0); }, kTabTimeoutMs));
    EXPECT_TRUE(waitUntil([] { return ScreenPixel(20 + 400, 10 + 20) == QColor(40, 44, 70); }, kTabTimeoutMs))
        << "the title bar";
    ASSERT_TRUE(x11windows::askToClose(windows[0]));
    EXPECT_EQ(childExitCode(process, kTabTimeoutMs), 0) << process.readAllStandardError().toStdString();
}
