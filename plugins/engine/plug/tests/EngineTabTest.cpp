// The editor tab as the home page starts it, with the engine scene plug-in and
// a plug-in hosting the engine in its window, on a virtual X server: the
// engine's frame of the startup world shows in the window at the argument's
// rectangle, an unchanged view draws next to nothing, and the tab ends
// cleanly, also when its window closes while a project is loading, or is
// closed with no home page holding the tab.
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
#include <sstream>
#include <string>

#include <unistd.h>

#include "testing/TempDir.h"
#include "testing/engine/BoxWorld.h"
#include "testing/engine/EngineData.h"
#include "testing/qt/ChildProcess.h"
#include "testing/qt/QtTestApp.h"
#include "testing/qt/TabHomeChannel.h"
#include "testing/qt/X11Windows.h"
#include "testing/qt/XvfbAppTest.h"

namespace {

constexpr int kTimeoutMs = 90000;
constexpr int kX = 40, kY = 30, kWidth = 240, kHeight = 180;
// The engine's own video mode, which the window does not follow.
constexpr int kEngineWidth = 320, kEngineHeight = 240;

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
            << "<config><item name=\"video_width\">" << kEngineWidth << "</item><item name=\"video_height\">"
            << kEngineHeight << "</item></config>";
        QFile config(At("appConfig.json"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QJsonDocument(QJsonObject{{"plugDll", QJsonArray{ZK_ENGINE_PLUG, ZK_ENGINE_HOST_PLUG}}}).toJson());
        ASSERT_TRUE(home.listening());
    }
    QString At(const QString& relative) const {
        return QString::fromStdString(folder.path().string()) + QLatin1Char('/') + relative;
    }
    QJsonObject Argument(const QString& tabName) const {
        return {{"tabName", tabName}, {"ipcServer", home.name()}, {"x", kX}, {"y", kY}, {"w", kWidth}, {"h", kHeight}};
    }
    void Start(const QString& tabName) { Start(Argument(tabName)); }
    void Start(const QJsonObject& argument) {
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
    // The tab's one window, once it is shown; 0 when none came in time.
    unsigned long Window() {
        std::vector<unsigned long> windows;
        waitUntil([&] { return (windows = x11windows::ofProcess(process->processId())).size() == 1; }, kTimeoutMs);
        return windows.size() == 1 ? windows[0] : 0;
    }
    // The frames the tab has drawn, as its host plug-in reports them.
    int Frames() {
        home.say("frames");
        return Report().value("frames").toInt(-1);
    }
    // The CPU time the tab has used, in seconds.
    double CpuSeconds() const {
        std::ifstream stat("/proc/" + std::to_string(process->processId()) + "/stat");
        std::string line;
        std::getline(stat, line);
        // The fields after the program's name, which ends with the last ')'; utime and stime are the 12th and 13th.
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::string field;
        double ticks = 0;
        for (int i = 1; i <= 13 && fields >> field; ++i)
            if (i >= 12) ticks += std::stod(field);
        return ticks / double(sysconf(_SC_CLK_TCK));
    }

    TempDir folder{"enginetab"};
    TabHomeChannel home{"zk-enginetab-"};
    std::unique_ptr<QProcess> process;
};

QColor ScreenPixel(int x, int y) {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(x, y);
}

}  // namespace

TEST_F(EngineTab, ShowsTheEnginesFrameAtTheArgumentsRectangleIdlesAndEndsOnQuit) {
    Start("Project A");
    const QJsonObject ready = Report();
    ASSERT_EQ(ready.value("ready"), 1) << StandardError();
    EXPECT_TRUE(waitUntil([] { return ScreenPixel(kX + kWidth / 2, kY + kHeight / 2) == QColor(255, 0, 0); },
                          kTimeoutMs))
        << ScreenPixel(kX + kWidth / 2, kY + kHeight / 2).name().toStdString();
    EXPECT_EQ(x11windows::geometry(Window()), QRect(kX, kY, kWidth, kHeight)) << "not the engine's video mode";

    // An unchanged view over one second: at most the refresh frame.
    const int framesFrom = Frames();
    const double cpuFrom = CpuSeconds();
    runEventsFor(1000);
    const double cpu = CpuSeconds() - cpuFrom;
    const int idleFrames = Frames() - framesFrom;
    RecordProperty("idle_frames_per_second", idleFrames);
    RecordProperty("idle_cpu_percent", int(cpu * 100));
    EXPECT_GE(framesFrom, 1);
    EXPECT_LE(idleFrames, 2);
    EXPECT_LT(cpu, 0.5) << "CPU seconds of an idle second";

    home.quit();
    EXPECT_EQ(Finished(), 0) << StandardError();
}

TEST_F(EngineTab, AWindowNoHomePageHoldsFitsTheScreenAndClosingItEndsTheTab) {
    Start(QJsonObject{{"tabName", "alone"}, {"w", 100000}, {"h", 100000}});
    const unsigned long window = Window();
    ASSERT_NE(window, 0u) << StandardError();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(x11windows::geometry(window), screen);
    EXPECT_TRUE(waitUntil([&] { return ScreenPixel(screen.center().x(), screen.center().y()) == QColor(255, 0, 0); },
                          kTimeoutMs));
    ASSERT_TRUE(x11windows::askToClose(window));
    EXPECT_EQ(Finished(), 0);
    EXPECT_EQ(StandardError().find("QLocalSocket"), std::string::npos) << "no channel without a home page";
}

TEST_F(EngineTab, ClosingTheWindowAfterTheHomePageHasGoneEndsTheTab) {
    Start("home gone");
    ASSERT_EQ(Report().value("ready"), 1) << StandardError();
    const unsigned long window = Window();
    ASSERT_NE(window, 0u);
    home.leave();
    ASSERT_TRUE(x11windows::askToClose(window));
    EXPECT_EQ(Finished(), 0) << StandardError();
}

TEST_F(EngineTab, WithoutADataFolderTheTabSaysWhyAndEnds) {
    std::filesystem::remove_all(folder.path() / "data");
    Start("no data");
    EXPECT_EQ(Finished(), 0);
    const std::string error = StandardError();
    EXPECT_NE(error.find(std::string("cannot load plug-in ") + ZK_ENGINE_HOST_PLUG), std::string::npos) << error;
    EXPECT_NE(error.find("no engine data folder " + At("data").toStdString()), std::string::npos) << error;
}

TEST_F(EngineTab, ClosingTheWindowWhileAProjectLoadsStopsTheLoadAndEndsCleanly) {
    Start("close mid-load");
    ASSERT_EQ(Report().value("ready"), 1) << StandardError();
    EXPECT_EQ(Report().value("loading"), true);
    EXPECT_EQ(Finished(), 0) << StandardError();
}
