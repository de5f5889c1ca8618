// A tab's start to its first QML frame: the editor tab program, started as the
// home page starts it, with the engine scene, business framework and editor
// plug-ins on a new project of the local cloud service, timed from its start
// until the editor's side panel shows on the screen, against a program that
// shows one bare QQuickWidget of the same size and colour on the same virtual
// X server (no compositor). Each start ends its program before the next.
#include <benchmark/benchmark.h>

#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QUuid>

#include <string>

#include "platform/cloud/testing/ServerProcess.h"
#include "testing/TempDir.h"
#include "testing/XvfbServer.h"
#include "testing/engine/BoxWorld.h"
#include "testing/engine/EngineData.h"
#include "testing/qt/ChildProcess.h"
#include "testing/qt/HomePageStandIn.h"
#include "testing/qt/QtTestApp.h"

namespace {

constexpr int kTimeoutMs = 60000;
constexpr int kWidth = 1280, kHeight = 800;
// The editor's side panel at its lower left corner, in the panel's background.
const QPoint kSidePanel(2, kHeight - 2);
const QColor kSidePanelColour("#282828");
// The service's demo login of its test seed.
const char* const kDemoToken = "tok-demo-0123456789";

bool SidePanelShows() {
    return QGuiApplication::primaryScreen()->grabWindow(0, kSidePanel.x(), kSidePanel.y(), 1, 1).toImage().pixelColor(0, 0) ==
           kSidePanelColour;
}

struct Display {
    XvfbServer xvfb;
    std::string failure;
    Display() { qtTestAppOnXvfb(xvfb, failure, "1600x1000x24"); }
};

Display& display() {
    static Display* shown = new Display;
    return *shown;
}

// Starts the program, times it until the side panel's colour shows, then ends
// it with end(), which says whether it ended as it should, and waits until its
// window is gone.
template <class End>
void TimeFirstFrame(benchmark::State& state, const QString& program, const QStringList& arguments, const QString& tmp,
                    End end) {
    QProcess process;
    std::string reason;
    QElapsedTimer timer;
    timer.start();
    if (!startChildProcess(process, program, arguments, tmp, reason))
        return state.SkipWithError(reason.c_str());
    if (!waitUntil(SidePanelShows, kTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        const std::string output = (process.readAllStandardOutput() + process.readAllStandardError()).toStdString();
        return state.SkipWithError(("no side panel shown: " + output).c_str());
    }
    state.SetIterationTime(double(timer.nsecsElapsed()) * 1e-9);
    if (!end(process)) return state.SkipWithError("the program did not end cleanly");
    if (!waitUntil([] { return !SidePanelShows(); }, kTimeoutMs)) state.SkipWithError("its window stays");
}

// The tab's folder as the editor lays it beside its program, and the service.
struct Tab {
    LocalCloud::testing::ServerProcess cloud{LocalCloud::testing::TestSeed()};
    TempDir folder{"tab-start-bench"};
    HomePageStandIn home{"zk-tab-start-"};
    std::string failure;

    Tab() {
        if (!cloud.Started()) {
            failure = cloud.Error();
            return;
        }
        if (!QFile::copy(ZK_EDITOR_TAB, At("HalvoEditorTab")) || !QFile::copy(ZK_EDITOR_RCC, At("EditorAddin.rcc"))) {
            failure = "cannot copy the tab program and its resources to " + folder.path().string();
            return;
        }
        if (!installEngineData(folder.path() / "data", failure) ||
            !writeBoxWorld(folder.path() / "data", "default", "0 0 1")) {
            failure = "no engine data: " + failure;
            return;
        }
        failure.clear();
        QFile config(At("appConfig.json"));
        config.open(QIODevice::WriteOnly);
        const QJsonArray plugins{ZK_ENGINE_PLUG, ZK_BIZ_PLUG, ZK_PROJECT_OPEN_PLUG, ZK_EDITOR_PLUG};
        config.write(
            QJsonDocument(QJsonObject{{"plugDll", plugins}, {"quickRes", QJsonArray{"EditorAddin.rcc"}}}).toJson());
    }
    QString At(const QString& relative) const {
        return QString::fromStdString(folder.path().string()) + QLatin1Char('/') + relative;
    }
    // The home page's argument for a new project of the service.
    QStringList Argument() const {
        const QJsonObject argument{{"tabName", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                   {"ipcServer", home.name()},
                                   {"token", kDemoToken},
                                   {"serverAddr", QString::fromStdString(cloud.Url())},
                                   {"projMode", "CIM"},
                                   {"x", 0},
                                   {"y", 0},
                                   {"w", kWidth},
                                   {"h", kHeight}};
        return {QString::fromUtf8(QJsonDocument(argument).toJson(QJsonDocument::Compact))};
    }
};

void BM_TabStartToFirstQmlFrame(benchmark::State& state) {
    if (!display().failure.empty()) return state.SkipWithError(display().failure.c_str());
    Tab tab;
    if (!tab.failure.empty()) return state.SkipWithError(tab.failure.c_str());
    for (auto _ : state)
        TimeFirstFrame(state, tab.At("HalvoEditorTab"), tab.Argument(), tab.At(""), [&](QProcess& process) {
            // Its name comes first; the home page's quit then ends it without a question.
            tab.home.messageWith("processName", kTimeoutMs);
            tab.home.send({{"operator", "mainQuit"}});
            return childExitCode(process, kTimeoutMs) == 0;
        });
}
BENCHMARK(BM_TabStartToFirstQmlFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_BareQuickWidgetFirstFrame(benchmark::State& state) {
    if (!display().failure.empty()) return state.SkipWithError(display().failure.c_str());
    TempDir tmp("bare-quick-widget");
    const QStringList geometry{"0", "0", QString::number(kWidth), QString::number(kHeight)};
    for (auto _ : state)
        TimeFirstFrame(state, ZK_BARE_QUICK_WIDGET, geometry, QString::fromStdString(tmp.path().string()),
                       [](QProcess& process) {
                           process.kill();
                           return process.waitForFinished(kTimeoutMs);
                       });
}
BENCHMARK(BM_BareQuickWidgetFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
