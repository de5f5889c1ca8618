// The editor tab as the home page starts it, with the engine scene plug-in and
// a plug-in hosting the engine in its window, on a virtual X server: the
// engine's frame of the startup world shows in the window, and the tab ends
// cleanly, also when its window closes while a project is loading.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

#include <filesystem>
#include <fstream>
#include <memory>

#include "testing/TempDir.h"
#include "testing/engine/BoxWorld.h"
#include "testing/engine/EngineData.h"
#include "testing/qt/ChildProcess.h"
#include "testing/qt/QtTestApp.h"
#include "testing/qt/TabHomeChannel.h"
#include "testing/qt/XvfbAppTest.h"

namespace {

constexpr int kTimeoutMs = 90000;
constexpr int kX = 40, kY = 30, kWidth = 240, kHeight = 180;

class EngineTab : public XvfbAppTest {
protected:
    // The tab program in a folder of its own, with the engine data beside it
    // and a red box as the startup world.
    void SetUp() override {
        const QString tab = At("HalvoEditorTab");
        ASSERT_TRUE(QFile::copy(ZK_EDITOR_TAB, tab));
        std::string output;
        ASSERT_TRUE(installEngineData(folder.path() / "data", output)) << output;
        ASSERT_TRUE(writeBoxWorld(folder.path() / "data", "default", "1 0 0"));
        std::ofstream(folder.path() / "data" / "engine.cfg")
            << "<config><item name=\"video_width\">" << kWidth << "</item><item name=\"video_height\">" << kHeight
            << "</item></config>";
        QFile config(At("appConfig.json"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QJsonDocument(QJsonObject{{"plugDll", QJsonArray{ZK_ENGINE_PLUG, ZK_ENGINE_HOST_PLUG}}}).toJson());
        ASSERT_TRUE(home.listening());
    }
    QString At(const QString& relative) const {
        return QString::fromStdString(folder.path().string()) + QLatin1Char('/') + relative;
    }
    void Start(const QString& tabName) {
        const QJsonObject argument{{"tabName", tabName}, {"ipcServer", home.name()},
                                   {"x", kX}, {"y", kY}, {"w", kWidth}, {"h", kHeight}};
        process = std::make_unique<QProcess>();
        std::string reason;
        ASSERT_TRUE(startChildProcess(*process, At("HalvoEditorTab"),
                                      {QString::fromUtf8(QJsonDocument(argument).toJson(QJsonDocument::Compact))},
                                      folder.file("").c_str(), reason))
            << reason;
    }
    // The next report of the host plug-in, empty when none came in time.
    QJsonObject Report() { return home.report(kTimeoutMs); }
    // The exit code, or -1 when the tab crashed or did not end.
    int Finished() { return childExitCode(*process, kTimeoutMs); }
    std::string StandardError() { return process->readAllStandardError().toStdString(); }

    TempDir folder{"enginetab"};
    TabHomeChannel home{"zk-enginetab-"};
    std::unique_ptr<QProcess> process;
};

QColor ScreenPixel(int x, int y) {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(x, y);
}

}  // namespace

TEST_F(EngineTab, ShowsTheEnginesFrameInTheHostWindowAndEndsOnQuit) {
    Start("Project A");
    const QJsonObject ready = Report();
    ASSERT_EQ(ready.value("ready"), 1) << StandardError();
    EXPECT_TRUE(waitUntil([] { return ScreenPixel(kX + kWidth / 2, kY + kHeight / 2) == QColor(255, 0, 0); },
                          kTimeoutMs))
        << ScreenPixel(kX + kWidth / 2, kY + kHeight / 2).name().toStdString();
    home.quit();
    EXPECT_EQ(Finished(), 0) << StandardError();
}

TEST_F(EngineTab, ClosingTheWindowWhileAProjectLoadsStopsTheLoadAndEndsCleanly) {
    Start("close mid-load");
    ASSERT_EQ(Report().value("ready"), 1) << StandardError();
    EXPECT_EQ(Report().value("loading"), true);
    EXPECT_EQ(Finished(), 0) << StandardError();
}
