// The editor tab as the home page starts it, with the engine scene plug-in,
// the business framework, a plug-in standing in for the business framework's
// project opening and message-box answers, and the editor plug-in, on a
// virtual X server with a compositor, talking to a home-page stand-in over the local channel:
// the tab names itself and hands over its window, shows the engine under
// the editor's QML once its project is open, with the compositor and without, runs the home page's
// operators and ends cleanly in every way a tab ends.
#include <gtest/gtest.h>

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QUuid>
#include <QtEndian>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/cloud/testing/ServerProcess.h"
#include "testing/TempDir.h"
#include "testing/XvfbServer.h"
#include "testing/engine/BoxWorld.h"
#include "testing/engine/EngineData.h"
#include "testing/qt/ChildProcess.h"
#include "testing/qt/HomePageStandIn.h"
#include "testing/qt/QtTestApp.h"
#include "testing/qt/X11Windows.h"

namespace {

constexpr int kTimeoutMs = 30000;
constexpr int kWidth = 1280, kHeight = 800;
// The editor's page: the trees 300 wide on the left, the cards 280 wide on
// the right, the 3D area between them, and the tip box 20 in from the 3D
// area's lower right corner, 260 x 60.
constexpr int kTreesWidth = 300, kCardsWidth = 280;
// The tree panel at its lower left corner, beside the tree's edit buttons, in the panel's background.
const QPoint kSidePanel(2, kHeight - 2);
const QColor kSidePanelColour("#282828");
const QPoint kEngineCentre(kTreesWidth + (kWidth - kTreesWidth - kCardsWidth) / 2, kHeight / 2);
const QPoint kTipBox(kWidth - kCardsWidth - 20 - 256, kHeight - 20 - 56);
const QColor kTipColour("#323232");
// The service's demo login of its test seed.
const char* const kDemoToken = "tok-demo-0123456789";

QColor ScreenPixel(const QPoint& at) {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(at);
}

// The startup world's box, which the engine shows under the 3D area of the QML.
const QColor kEngineBox(0, 0, 255);

bool EngineShows() {
    return ScreenPixel(kEngineCentre) == kEngineBox;
}

class EditorTab : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        xvfb = new XvfbServer;
        if (!qtTestAppOnXvfb(*xvfb, failure, "1600x1000x24")) return;
        // The frame is a translucent window over the engine's: it shows through where a compositor blends them.
        compositor = new QProcess;
        compositor->start(QStringLiteral("xcompmgr"), QStringList());
        if (!compositor->waitForStarted()) {
            failure = "xcompmgr does not start (scripts/setup installs it)";
            return;
        }
        cloud = new LocalCloud::testing::ServerProcess(LocalCloud::testing::TestSeed());
        if (!cloud->Started()) failure = cloud->Error();
    }
    static void TearDownTestSuite() {
        if (compositor) {
            compositor->terminate();
            compositor->waitForFinished();
        }
        delete compositor;
        delete cloud;
        delete xvfb;
    }
    void SetUp() override {
        ASSERT_TRUE(failure.empty()) << failure;
        ASSERT_TRUE(QFile::copy(ZK_EDITOR_TAB, At("HalvoEditorTab")));
        ASSERT_TRUE(QFile::copy(ZK_EDITOR_RCC, At("EditorAddin.rcc")));
        std::string output;
        ASSERT_TRUE(installEngineData(folder.path() / "data", output)) << output;
        ASSERT_TRUE(writeBoxWorld(folder.path() / "data", "default", "0 0 1"));
        QFile config(At("appConfig.json"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        const QJsonArray plugins{ZK_ENGINE_PLUG, ZK_BIZ_PLUG, ZK_PROJECT_OPEN_PLUG, ZK_EDITOR_PLUG};
        config.write(QJsonDocument(QJsonObject{{"plugDll", plugins}, {"quickRes", QJsonArray{"EditorAddin.rcc"}}})
                         .toJson());
        ASSERT_TRUE(home.listening());
    }
    QString At(const QString& relative) const {
        return QString::fromStdString(folder.path().string()) + QLatin1Char('/') + relative;
    }
    void Start(const QString& boxAnswers = QString(), const QString& click = QString()) {
        project = QUuid::createUuid().toString(QUuid::WithoutBraces);
        standardOutput.clear();
        const QJsonObject argument{{"tabName", project},
                                   {"ipcServer", home.name()},
                                   {"token", kDemoToken},
                                   {"serverAddr", QString::fromStdString(cloud->Url())},
                                   {"projMode", "CIM"},
                                   {"x", 0},
                                   {"y", 0},
                                   {"w", kWidth},
                                   {"h", kHeight}};
        std::string reason;
        ASSERT_TRUE(startChildProcess(process, At("HalvoEditorTab"),
                                      {QString::fromUtf8(QJsonDocument(argument).toJson(QJsonDocument::Compact))},
                                      folder.file("").c_str(), reason, {"ZK_TEST_BOX_ANSWERS=" + boxAnswers, "ZK_TEST_CLICK=" + click}))
            << reason;
    }
    // Started, named and showing its project.
    void StartShown(const QString& boxAnswers = QString(), const QString& click = QString()) {
        Start(boxAnswers, click);
        ASSERT_EQ(home.messageWith("processName", kTimeoutMs).value("processName"), project) << Output();
        ASSERT_TRUE(waitUntil(EngineShows, kTimeoutMs)) << ScreenPixel(kEngineCentre).name().toStdString() << Output();
    }
    bool WaitForTip() {
        return waitUntil([&] { return ScreenPixel(kTipBox) == kTipColour; }, kTimeoutMs);
    }
    // The QML draws its frame in its own time after the engine shows beneath it.
    static ::testing::AssertionResult SidePanelShows() {
        if (waitUntil([] { return ScreenPixel(kSidePanel) == kSidePanelColour; }, kTimeoutMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the side panel is " << ScreenPixel(kSidePanel).name().toStdString()
                                             << " after " << kTimeoutMs / 1000 << " s";
    }
    // Everything the tab wrote to its log.
    QString LogText() const {
        QString text;
        QDirIterator files(At("Log"), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly)) text += QString::fromUtf8(file.readAll());
        }
        return text;
    }
    // The files of the tab's project in its data folder, with the time each was last written.
    QMap<QString, QDateTime> ProjectFiles() const {
        QMap<QString, QDateTime> files;
        QDirIterator found(At("data"), QDir::Files, QDirIterator::Subdirectories);
        while (found.hasNext()) {
            const QString path = found.next();
            if (path.contains(project)) files.insert(path, found.fileInfo().lastModified());
        }
        return files;
    }
    size_t Windows() const { return x11windows::ofProcess(process.processId()).size(); }
    // The files mapped into the tab's process.
    std::string MappedFiles() const {
        std::ifstream maps("/proc/" + std::to_string(process.processId()) + "/maps");
        return std::string(std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>());
    }
    int Finished() { return childExitCode(process, kTimeoutMs); }
    std::string Output() {
        standardOutput += process.readAllStandardOutput().toStdString();
        return standardOutput + process.readAllStandardError().toStdString();
    }

    static XvfbServer* xvfb;
    static LocalCloud::testing::ServerProcess* cloud;
    static QProcess* compositor;
    static std::string failure;
    TempDir folder{"editortab"};
    HomePageStandIn home{"zk-editortab-"};
    QProcess process;
    // A new project for every start.
    QString project;
    std::string standardOutput;
};
XvfbServer* EditorTab::xvfb = nullptr;
LocalCloud::testing::ServerProcess* EditorTab::cloud = nullptr;
QProcess* EditorTab::compositor = nullptr;
std::string EditorTab::failure;

}  // namespace

TEST_F(EditorTab, NamesItselfShowsTheEngineUnderTheQmlAndRunsTheHomePagesOperators) {
    Start();
    EXPECT_EQ(home.message(kTimeoutMs), QJsonObject({{"processName", project}})) << Output();
    const QJsonValue winid = home.message(kTimeoutMs).value("winid");
    ASSERT_TRUE(winid.isString()) << "decimal text, never a number";
    bool decimal = false;
    const unsigned long window = winid.toString().toULong(&decimal);
    EXPECT_TRUE(decimal);
    ASSERT_TRUE(waitUntil(EngineShows, kTimeoutMs))
        << "the engine under the QML's 3D area: " << ScreenPixel(kEngineCentre).name().toStdString() << Output();
    EXPECT_EQ(x11windows::geometry(window), QRect(0, 0, kWidth, kHeight));
    EXPECT_TRUE(SidePanelShows());
    // GDAL, PROJ, FreeImage, Assimp and the web engine come with the first operation that
    // needs them, not with the tab's start.
    const std::string mapped = MappedFiles();
    ASSERT_NE(mapped.find("/libZKSmartTool.so"), std::string::npos) << mapped;
    for (const char* library : {"/libgdal.so", "/libproj.so", "/libZKSmartToolGdal.so", "/libPlatformEngineVector.so",
                                "/libfreeimage.so", "/libZKSmartToolDds.so", "/libassimp.so",
                                "/libZKSmartTransAssimp.so", "/libQt5WebEngineCore.so"})
        EXPECT_EQ(mapped.find(library), std::string::npos) << library;
    EXPECT_NE(ScreenPixel(kTipBox), kTipColour);

    // A message of the home page, in a frame that arrives in two pieces, shows the tip box.
    const QByteArray frame =
        ConvertProtocol::makeFrame(ConvertProtocol::encodePayload(QJsonObject{{"operator", "info"}, {"value", "i"}}));
    home.sendRaw(frame.left(7));
    home.sendRaw(frame.mid(7));
    EXPECT_TRUE(WaitForTip()) << ScreenPixel(kTipBox).name().toStdString();

    // Window operators, answered by the main window and the frame together.
    const size_t shown = Windows();
    ASSERT_GE(shown, 2u) << "the main window and the frame";
    const struct {
        const char* name;
        bool visible;
    } windowCases[] = {{"showMaximized", true}, {"hide", false}, {"show", true},
                       {"showMinimized", false}, {"showNormal", true}, {"move", true}};
    for (const auto& windowCase : windowCases) {
        home.send({{"operator", windowCase.name}});
        EXPECT_TRUE(waitUntil([&] { return Windows() == (windowCase.visible ? shown : 0u); }, kTimeoutMs))
            << windowCase.name;
    }
    EXPECT_TRUE(waitUntil(EngineShows, kTimeoutMs)) << "shown again";
    home.send({{"operator", "resize"}, {"w", 900}, {"h", 600}});
    EXPECT_TRUE(waitUntil(
        [&] {
            for (unsigned long each : x11windows::ofProcess(process.processId()))
                if (x11windows::geometry(each).size() == QSize(900, 600)) return true;
            return false;
        },
        kTimeoutMs))
        << "the frame takes the home page's size";

    home.send({{"operator", "mainQuit"}});
    EXPECT_EQ(Finished(), 0) << Output();
    const std::string output = Output();
    for (const char* line : {"send processName ", "send winid", "\nhide\n", "\nshowMinimized\n"})
        EXPECT_NE(output.find(line), std::string::npos) << line;
    EXPECT_EQ(LogText().count(QStringLiteral("qrc:/EditorAddin")), 0) << "a QML warning";
}

// As on a plain X display: the engine shows in the 3D area, and the tip box over it.
TEST_F(EditorTab, ShowsTheEngineUnderTheQmlOnAScreenWithoutACompositor) {
    compositor->terminate();
    ASSERT_TRUE(compositor->waitForFinished(kTimeoutMs));
    StartShown();
    EXPECT_TRUE(SidePanelShows());
    home.send({{"operator", "info"}, {"value", "i"}});
    EXPECT_TRUE(WaitForTip()) << ScreenPixel(kTipBox).name().toStdString();
    EXPECT_TRUE(EngineShows()) << "beside the tip box";
    home.send({{"operator", "mainQuit"}});
    EXPECT_EQ(Finished(), 0) << Output();
    compositor->start();
    EXPECT_TRUE(compositor->waitForStarted());
}

TEST_F(EditorTab, TheToolBarsSaveButtonSavesTheProjectAndTellsTheHomePage) {
    StartShown(QString(), QStringLiteral("tool_保存"));
    EXPECT_EQ(home.messageWith("ReOpenProj", kTimeoutMs), QJsonObject({{"ReOpenProj", project}})) << Output();
    // Its standard output arrives in its own time beside the message.
    EXPECT_TRUE(waitUntil([&] { return Output().find("clicked tool_保存") != std::string::npos; }, kTimeoutMs))
        << "not said within " << kTimeoutMs / 1000 << " s: " << Output();
    home.send({{"operator", "mainQuit"}});
    EXPECT_EQ(Finished(), 0) << Output();
}

TEST_F(EditorTab, TheSaveQuestionOfAQuitRequestIsAnsweredAsTheUserChooses) {
    StartShown("cancel,no,yes");
    // Cancelled: the question is answered, and no answer goes to the home page.
    home.send({{"operator", "quitRequest"}});
    ASSERT_TRUE(waitUntil([&] { return Output().find("answered cancel") != std::string::npos; }, kTimeoutMs))
        << Output();
    // No: the answer without saving.
    home.send({{"operator", "quitRequest"}});
    EXPECT_EQ(home.messageWith("quitResponse", kTimeoutMs), QJsonObject({{"quitResponse", project}})) << Output();
    home.send({{"operator", "quitRequest"}});
    EXPECT_EQ(home.messageWith("ReOpenProj", kTimeoutMs), QJsonObject({{"ReOpenProj", project}}))
        << "yes saves first";
    EXPECT_EQ(home.message(kTimeoutMs), QJsonObject({{"quitResponse", project}}));
    home.send({{"operator", "mainQuit"}});
    EXPECT_EQ(Finished(), 0) << Output();
    EXPECT_NE(Output().find("mainQuit bSaveProj0"), std::string::npos);
}

// The home page says "quit" once the tab answered its quit request; a "quit"
// before that, from wherever it came, leaves the user the choice to save.
TEST_F(EditorTab, AQuitItDidNotAnswerForAsksToSaveFirst) {
    StartShown("cancel,yes");
    home.send({{"operator", "quit"}});
    ASSERT_TRUE(waitUntil([&] { return Output().find("answered cancel") != std::string::npos; }, kTimeoutMs))
        << Output();
    EXPECT_EQ(process.state(), QProcess::Running) << "cancelled, the tab stays";
    home.send({{"operator", "quit"}});
    EXPECT_EQ(home.messageWith("ReOpenProj", kTimeoutMs), QJsonObject({{"ReOpenProj", project}}))
        << "yes saves first" << Output();
    EXPECT_EQ(home.message(kTimeoutMs), QJsonObject({{"quitResponse", project}}));
    home.send({{"operator", "quit"}});
    EXPECT_EQ(Finished(), 0) << Output();
}

// A lost channel ends the tab too, but only after the user chose whether to save.
TEST_F(EditorTab, EndsCleanlyWhenItsHomePageGoesOrSendsAFrameTooLargeAfterAskingToSave) {
    const struct {
        const char* name;
        bool homeLeaves;
        const char* answer;
    } cases[] = {{"frame of 16 MiB + 1, not saved", false, "no"}, {"home page gone, saved", true, "yes"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartShown(QString::fromLatin1(c.answer));
        const QMap<QString, QDateTime> before = ProjectFiles();
        if (c.homeLeaves) {
            home.leave();
        } else {
            QByteArray header(4, '\0');
            qToBigEndian<quint32>(16 * 1024 * 1024 + 1, header.data());
            home.sendRaw(header + QByteArray(64 * 1024, '{'));
        }
        EXPECT_EQ(Finished(), 0) << Output();
        EXPECT_NE(Output().find(std::string("answered ") + c.answer), std::string::npos) << Output();
        const QMap<QString, QDateTime> after = ProjectFiles();
        QStringList written;
        for (auto file = after.constBegin(); file != after.constEnd(); ++file)
            if (before.value(file.key()) != file.value()) written << file.key();
        if (c.answer == std::string("yes"))
            EXPECT_FALSE(written.isEmpty()) << "saved before the tab ended";
        else
            EXPECT_TRUE(written.isEmpty()) << written.join(' ').toStdString();
    }
}
