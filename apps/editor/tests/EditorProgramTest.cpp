// The editor program as a user meets it: its command line; a start on a
// virtual X server to the login window, typed into and clicked, a login as
// "demo" against the local cloud service on its default seed, the home page,
// a second start refused while it runs, and the quit from the home page's
// close button, with exit code 0, no leak report and no QML warning; the quit
// from the login window, and a start whose SDK plug-in is missing; the
// user's journey through the home page: the seeded project downloaded and
// opened in an editor tab showing its city on the map and the terrain, listed in its GIS tree;
// a new project created in the seeded project's department, the service's published layers imported
// into it, a glTF model
// imported into it, selected in the scene and in the tree, moved with the
// gizmo, undone, redone and saved, the project uploaded, closed, deleted,
// downloaded and opened again; from its tab a new BIM project asked for,
// created in the home page's dialog and opened, the DWG fixture and the glTF
// model converted into it through the conversion panel and each shown where
// its BIM tree row flies the camera.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <memory>
#include <optional>
#include <vector>

#include "platform/cloud/testing/ServerProcess.h"
#include "testing/ProcessState.h"
#include "testing/TempDir.h"
#include "testing/XvfbServer.h"
#include "testing/qt/ChildProcess.h"
#include "testing/qt/QtTestApp.h"
#include "testing/qt/TestDesktop.h"
#include "testing/qt/X11Input.h"
#include "testing/qt/X11Windows.h"

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

constexpr int startTimeoutMs = 120000;

XvfbServer* g_xvfb = nullptr;
TestDesktop* g_desktop = nullptr;
LocalCloud::testing::ServerProcess* g_cloud = nullptr;
TempDir* g_userFolders = nullptr;  // the children's runtime and configuration folders
std::string g_failure;

class Screen : public ::testing::Environment {
public:
    void SetUp() override {
        g_xvfb = new XvfbServer;
        // A window manager shows the home page maximised: on a screen of the page's own size, as it is
        // laid out without one.
        const bool managed = TestDesktop::windowManagerChosen();
        if (!qtTestAppOnXvfb(*g_xvfb, g_failure, managed ? "1360x860x24" : "1600x1000x24")) return;
        // The tab's page is a window of its own over its engine's: the 3D view shows through where a
        // compositor blends them, and through the page's window's hole where none does.
        g_desktop = new TestDesktop;
        if (!g_desktop->start(g_failure)) return;
        g_cloud = new LocalCloud::testing::ServerProcess({}, {"--seed", ZK_DEFAULT_SEED});
        if (!g_cloud->Started()) g_failure = "LocalCloudServer: " + g_cloud->Error();
        g_userFolders = new TempDir("editor_user");
        QDir().mkpath(QString::fromStdString(g_userFolders->file("runtime")));
        QFile::setPermissions(QString::fromStdString(g_userFolders->file("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    void TearDown() override {
        delete g_userFolders;
        delete g_cloud;
        delete g_desktop;
        delete g_xvfb;
    }
};
const auto* const screenEnvironment = ::testing::AddGlobalTestEnvironment(new Screen);

QColor ScreenPixel(const QPoint& point) {
    return QGuiApplication::primaryScreen()->grabWindow(0, point.x(), point.y(), 1, 1).toImage().pixelColor(0, 0);
}

bool ShowsAt(const QPoint& point, const QColor& colour) {
    return waitUntil([&] { return ScreenPixel(point) == colour; });
}

QImage ScreenArea(const QRect& area) {
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

// Once the area shows something else than it did.
bool Changes(const QRect& area, const QImage& before, int timeoutMs = 60000) {
    return waitUntil([&] { return ScreenArea(area) != before; }, timeoutMs);
}

bool HasLightPixel(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 150) return true;
    return false;
}

// Once the area shows a light pixel (text on the dark pages).
bool ShowsLightPixelIn(const QRect& area, int timeoutMs = 30000) {
    return waitUntil([&] { return HasLightPixel(ScreenArea(area)); }, timeoutMs);
}

// The area once it has shown the same for a second and a half (a field whose
// program has taken all the input it was given).
QImage SteadyArea(const QRect& area) {
    QImage last = ScreenArea(area);
    QElapsedTimer unchanged;
    unchanged.start();
    waitUntil([&] {
        const QImage now = ScreenArea(area);
        if (now != last) unchanged.restart();
        last = now;
        return unchanged.elapsed() >= 1500;
    });
    return last;
}

// The imported box's faces, green while it is selected (not the sky's blue).
bool IsModelColour(QRgb colour) {
    return qGreen(colour) > 100 && qGreen(colour) > qRed(colour) + 40 && qGreen(colour) > qBlue(colour) + 40;
}

// The white lines of a drawing.
bool HasWhitePixel(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.red() > 220 && colour.green() > 220 && colour.blue() > 220) return true;
        }
    return false;
}

bool IsBlue(QRgb colour) { return qBlue(colour) > 180 && qRed(colour) < 80 && qGreen(colour) < 80; }

// The seeded map's one colour, (60, 120, 180) as served, in the proportions the light leaves it
// (not the sky's greyer blue).
bool IsMapColour(QRgb colour) {
    const double blue = qBlue(colour);
    return blue > 100 && std::fabs(qRed(colour) / blue - 1.0 / 3) < 0.12 && std::fabs(qGreen(colour) / blue - 2.0 / 3) < 0.12;
}

// A roof of the seeded city, lit from above (its walls are darker).
bool IsRoofColour(QRgb colour) { return qGray(colour) > 200; }

// A picked choice's text (the editor's selection blue).
bool IsPickedText(QRgb colour) { return qBlue(colour) > 170 && qRed(colour) < 80; }

// The pixel of the colour nearest to the middle of the area's pixels of that
// colour (on the shape even where it bends); none while the area shows none.
std::optional<QPoint> MiddleOf(const QRect& area, bool (*isColour)(QRgb)) {
    const QImage image = ScreenArea(area).convertToFormat(QImage::Format_RGB32);
    std::vector<QPoint> found;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (isColour(row[x])) found.emplace_back(x, y);
    }
    if (found.empty()) return std::nullopt;
    QPoint sum;
    for (const QPoint& point : found) sum += point;
    const QPoint middle = sum / int(found.size());
    const auto nearest = std::min_element(found.begin(), found.end(), [&](const QPoint& a, const QPoint& b) {
        return (a - middle).manhattanLength() < (b - middle).manhattanLength();
    });
    return area.topLeft() + *nearest;
}

// The editor's message box on the screen: a white title bar at least 300 wide
// inside its blue border, down to where its left border ends; none while none shows.
std::optional<QRect> MessageBoxShown() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QImage image = ScreenArea(screen).convertToFormat(QImage::Format_RGB32);
    const QRgb white = qRgb(255, 255, 255);
    const QRgb border = qRgb(0x14, 0x73, 0xe6);
    for (int y = 1; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 1; x < image.width(); ++x) {
            if (row[x] != white || row[x - 1] != border) continue;
            int end = x;
            while (end < image.width() && row[end] == white) ++end;
            if (end - x < 300 || end >= image.width() || row[end] != border) {
                x = end;
                continue;
            }
            int bottom = y;
            while (bottom + 1 < image.height() && image.pixel(x - 1, bottom + 1) == border) ++bottom;
            return QRect(QPoint(x - 1, y - 1), QPoint(end, bottom));
        }
    }
    return std::nullopt;
}

// Once a message box shows, its first button clicked (the only one of a tip): the box gone.
::testing::AssertionResult MessageBoxAnswered(int timeoutMs = 60000) {
    std::optional<QRect> box;
    if (!waitUntil([&] { return (box = MessageBoxShown()).has_value(); }, timeoutMs))
        return ::testing::AssertionFailure() << "no message box shows";
    // Its one button is centred 20 above its bottom, 32 high.
    if (!x11input::click(QPoint(box->center().x(), box->bottom() - 20 - 16)))
        return ::testing::AssertionFailure() << "the click on its button";
    if (!waitUntil([&] { return !MessageBoxShown(); })) return ::testing::AssertionFailure() << "the message box stays";
    return ::testing::AssertionSuccess();
}

// The area's point of the colour once it has stayed in one place for a second
// and a half (the camera's flight has ended, the gizmo is drawn); none when the
// colour never shows.
std::optional<QPoint> SteadyMiddleOf(const QRect& area, bool (*isColour)(QRgb), int timeoutMs) {
    std::optional<QPoint> last;
    QElapsedTimer unchanged;
    unchanged.start();
    const bool steady = waitUntil(
        [&] {
            const std::optional<QPoint> now = MiddleOf(area, isColour);
            if (now != last) unchanged.restart();
            last = now;
            return now && unchanged.elapsed() >= 1500;
        },
        timeoutMs);
    return steady ? last : std::nullopt;
}

// Two clicks at the point, as a double click.
bool DoubleClick(const QPoint& point) { return x11input::doubleClick(point); }

// The editor tab processes the editor started, oldest first.
std::vector<qint64> TabProcesses(qint64 editor) {
    std::vector<std::pair<qulonglong, qint64>> started;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromLatin1(stat.readAll());
        const int nameEnd = text.lastIndexOf(')');
        if (nameEnd < 0 || !text.left(nameEnd).endsWith(QLatin1String("(HalvoEditorTab"))) continue;
        // After the name: state, parent, ... the start time is the 20th field.
        const QStringList fields = text.mid(nameEnd + 2).split(' ');
        // A zombie has ended; it waits only for its parent to reap it.
        if (fields.size() > 19 && fields[0] != QLatin1String("Z") && fields[1].toLongLong() == editor)
            started.emplace_back(fields[19].toULongLong(), entry.toLongLong());
    }
    std::sort(started.begin(), started.end());
    std::vector<qint64> processes;
    for (const auto& process : started) processes.push_back(process.second);
    return processes;
}

// Closes the window as a user does through the window manager: a click on it to give it the keys, then
// Alt+F4; without a window manager, the close request a window manager sends.
bool CloseThroughWindowManager(unsigned long window, const QPoint& pointOnIt) {
    if (!g_desktop->hasWindowManager()) return x11windows::askToClose(window);
    if (!x11input::click(pointOnIt)) return false;
    if (!waitUntil([&] { return x11windows::focused() == window; }, 20000)) return false;
    return x11input::keyWith("Alt_L", "F4");
}

// The steps of a user's path: each names the failures that follow it until
// the next one. With ZK_SCREENSHOT_DIR set (scripts/run without a display),
// the screen at the end of each step is kept there as "<suite>-<n>-<step>.png".
class UserSteps {
public:
    ~UserSteps() { end(); }
    void begin(const char* step) {
        keepScreenshot();
        m_trace.reset();
        m_trace.emplace(__FILE__, __LINE__, std::string("step: ") + step);
        m_step = step;
    }
    // The last step ends: its screenshot while the program still shows it.
    void end() {
        keepScreenshot();
        m_step.clear();
    }

private:
    void keepScreenshot() {
        const QString folder = qEnvironmentVariable("ZK_SCREENSHOT_DIR");
        if (m_step.isEmpty() || folder.isEmpty() || !QDir().mkpath(folder)) return;
        const QString name = QStringLiteral("%1/%2-%3-%4.png")
                                 .arg(folder, m_test)
                                 .arg(++m_count, 2, 10, QLatin1Char('0'))
                                 .arg(m_step);
        QGuiApplication::primaryScreen()->grabWindow(0).save(name);
    }

    std::optional<::testing::ScopedTrace> m_trace;
    // The test's suite names its screenshots.
    const QString m_test = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
    QString m_step;
    int m_count = 0;
};

// The tab program's log folder: beside the program it resolves to.
QString TabLogFolder() { return QFileInfo(ZK_EDITOR_TAB).absolutePath() + "/Log/HalvoEditorTab"; }

// Everything the log files of the folder hold.
QString LogFolderText(const QString& folder) {
    QString text;
    QDirIterator logs(folder, QDir::Files);
    while (logs.hasNext()) {
        QFile file(logs.next());
        if (file.open(QIODevice::ReadOnly)) text += QString::fromUtf8(file.readAll());
    }
    return text;
}

QString TabLogText() { return LogFolderText(TabLogFolder()); }

// The projects a test adds to the tab's data folder in the build tree, removed at its end.
class NewTabProjectsRemoved {
public:
    ~NewTabProjectsRemoved() {
        for (const QString& project : projects())
            if (!m_before.contains(project)) QDir(m_data.filePath(project)).removeRecursively();
    }

private:
    QStringList projects() const { return m_data.entryList({"proj_*"}, QDir::Dirs); }

    const QDir m_data{QFileInfo(ZK_EDITOR_TAB).absolutePath() + "/data"};
    const QStringList m_before = projects();
};

// The outside libraries keep some allocations for the process's life: the
// D-Bus library, and Mesa's driver, which unloads before the leak check and is
// kept loaded so that its allocations can be told from ours.
const char* const kMesaDriver = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";

// The program copied into a folder of its own (its log, login cache and
// configuration live beside it) and its process there.
class EditorCopy {
public:
    EditorCopy() {
        EXPECT_TRUE(QFile::copy(ZK_EDITOR, at("HalvoEditor")));
        EXPECT_TRUE(QFile::link(ZK_BIMKIT_PLUGIN, at("libBimKitPlugin.so")));
        // The tab program of the build tree, with its configuration and engine data there.
        EXPECT_TRUE(QFile::link(ZK_EDITOR_TAB, at("HalvoEditorTab")));
        // The projects the home page keeps are those the tab opens: its data folder is the tab's.
        EXPECT_TRUE(QFile::link(QFileInfo(ZK_EDITOR_TAB).absolutePath() + "/data", at("data")));
        write("SDKConfig.json", R"({"dllName": "libBimKitPlugin.so"})");
        if (g_cloud) write("defaultServerAddress.json", "{\"defaultServer\": \"" + g_cloud->Url() + "\"}");
        QDir().mkpath(at("tmp"));
        write("leaks.supp", "leak:libdbus-1.so\nleak:swrast_dri.so\n");
    }
    QString at(const QString& relative) const {
        return QString::fromStdString(folder.path().string()) + QLatin1Char('/') + relative;
    }
    void write(const QString& relative, const std::string& text) const {
        QFile file(at(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.c_str());
    }
    // Starts the program with the arguments; leakCheck turns LeakSanitizer's report at its end on.
    ::testing::AssertionResult start(const QStringList& arguments, bool leakCheck = false) {
        QStringList environment{"XDG_RUNTIME_DIR=" + QString::fromStdString(g_userFolders->file("runtime")),
                                "XDG_CONFIG_HOME=" + QString::fromStdString(g_userFolders->file("config"))};
        if (leakCheck)
            environment << "ASAN_OPTIONS=detect_leaks=1"
                        << "LSAN_OPTIONS=suppressions=" + at("leaks.supp")
                        << "LD_PRELOAD=" + QString(kMesaDriver);
        process = std::make_unique<QProcess>();
        errors.clear();
        std::string reason;
        if (!startChildProcess(*process, at("HalvoEditor"), arguments, at("tmp"), reason, environment))
            return ::testing::AssertionFailure() << reason;
        return ::testing::AssertionSuccess();
    }
    int finished(int timeoutMs = startTimeoutMs) { return childExitCode(*process, timeoutMs); }
    QString standardOutput() { return QString::fromUtf8(process->readAllStandardOutput()); }
    QString standardError() {
        errors += QString::fromUtf8(process->readAllStandardError());
        return errors;
    }
    QString logText() const { return LogFolderText(at("Log/KelvarnEditor")); }
    // The process's one shown top-level window that is not `other`, once there is one.
    unsigned long window(unsigned long other = 0) {
        unsigned long found = 0;
        waitUntil(
            [&] {
                for (unsigned long shown : x11windows::ofProcess(process->processId()))
                    if (shown != other) found = shown;
                return found != 0 || process->state() == QProcess::NotRunning;
            },
            startTimeoutMs);
        return found;
    }

    TempDir folder{"editor_program"};
    std::unique_ptr<QProcess> process;
    QString errors;
};

struct CommandLineCase {
    QStringList arguments;
    int exitCode;
    const char* output;  // on standard output for 0, standard error otherwise
};

TEST(EditorCommandLine, PrintsItsUsageAndRefusesArgumentsItDoesNotTake) {
    ASSERT_TRUE(g_failure.empty()) << g_failure;
    const CommandLineCase cases[] = {
        {{"--help"}, 0, "Usage: HalvoEditor [LOGIN]"},
        {{"demo", "demo123"}, 2, "HalvoEditor: takes at most one argument, got 2"},
        {{"demo$$e10adc3949ba59abbe56e057f20f883e$$http://127.0.0.1:9"}, 2,
         "HalvoEditor: the login argument needs six fields joined by \"$$\", got 3"},
        // A password on the command line is one every local user reads.
        {{"demo$$e10adc3949ba59abbe56e057f20f883e$$http://127.0.0.1:9$$$$$$1001"}, 2,
         "HalvoEditor: the login argument's second field must be empty: the password's digest goes into "
         "HALVO_LOGIN_PASSWORD"},
    };
    EditorCopy editor;
    for (const CommandLineCase& example : cases) {
        SCOPED_TRACE(example.arguments.join(' ').toStdString());
        ASSERT_TRUE(editor.start(example.arguments));
        EXPECT_EQ(editor.finished(), example.exitCode);
        const QString output = example.exitCode == 0 ? editor.standardOutput() : editor.standardError();
        EXPECT_TRUE(output.contains(example.output)) << output.toStdString();
        EXPECT_FALSE(QDir(editor.at("Log")).exists());
    }
}

// The login form's places in its 420 x 520 window (a column of 340 at x 40,
// 64 below the top, the default style's 40-pixel controls 14 apart).
const QPoint kUserField(40 + 100, 64 + 20);
const QPoint kPasswordField(40 + 100, 64 + 54 + 20);
const QPoint kLoginButton(40 + 170, 64 + 4 * 54 + 20);
const QColor kLoginBackground("#1e2733");
const QColor kTitleColour("#1e1e1e");
const QColor kPageColour("#282828");

// The login window typed into and clicked as a user does, as "demo"; the home
// page's window once it shows, 0 (with the failure recorded) otherwise. The
// home page's look is checked unless a tip is to cover it first.
unsigned long LogInAsDemo(EditorCopy& editor, UserSteps& steps, bool tipFirst = false) {
    steps.begin("login-window");
    // The login window, its dark background and light fields.
    const unsigned long login = editor.window();
    EXPECT_NE(login, 0u) << editor.standardError().toStdString();
    if (login == 0) return 0;
    const QPoint origin = x11windows::geometry(login).topLeft();
    EXPECT_EQ(x11windows::geometry(login).size(), QSize(420, 520));
    EXPECT_TRUE(ShowsAt(origin + QPoint(5, 515), kLoginBackground));
    EXPECT_GT(qGray(ScreenPixel(origin + kPasswordField).rgb()), 128);

    steps.begin("login-typed");
    // The typed password shows as its dots.
    const QRect passwordArea(origin + kPasswordField - QPoint(90, 10), QSize(180, 20));
    const QImage emptyPassword = ScreenArea(passwordArea);
    EXPECT_TRUE(x11input::click(origin + kUserField));
    EXPECT_TRUE(x11input::type("demo"));
    EXPECT_TRUE(x11input::click(origin + kPasswordField));
    EXPECT_TRUE(x11input::type("demo123"));
    EXPECT_TRUE(Changes(passwordArea, emptyPassword));

    steps.begin("home-page");
    EXPECT_TRUE(x11input::click(origin + kLoginButton));
    // The home page: its title bar over the page.
    const unsigned long home = editor.window(login);
    EXPECT_NE(home, 0u) << editor.standardError().toStdString() << editor.logText().toStdString();
    if (home == 0 || tipFirst) return home;
    const QRect homeRect = x11windows::geometry(home);
    EXPECT_TRUE(ShowsAt(homeRect.topLeft() + QPoint(homeRect.width() / 2, 17), kTitleColour));
    EXPECT_TRUE(ShowsAt(homeRect.topLeft() + QPoint(homeRect.width() * 3 / 4, 34 + 200), kPageColour));
    return home;
}

TEST(EditorProgram, LogsInAsDemoShowsTheHomePageRefusesASecondStartAndQuitsFromTheHomePage) {
    ASSERT_TRUE(g_failure.empty()) << g_failure;
    EditorCopy editor;
    editor.write("attribute.json", R"(["AA_ShareOpenGLContexts", "AA_NoSuchAttribute"])");
    ASSERT_TRUE(editor.start({}, true));

    UserSteps steps;
    const unsigned long home = LogInAsDemo(editor, steps);
    ASSERT_NE(home, 0u);
    const QRect homeRect = x11windows::geometry(home);

    steps.begin("second-start");
    // A second start, from another folder, says that the editor runs and ends.
    EditorCopy second;
    ASSERT_TRUE(second.start({}));
    const unsigned long message = second.window();
    ASSERT_NE(message, 0u) << second.standardError().toStdString();
    // The message box's light face over the dark home page.
    const QRect messageRect = x11windows::geometry(message);
    EXPECT_TRUE(waitUntil([&] { return qGray(ScreenPixel(messageRect.center()).rgb()) > 128; }));
    EXPECT_TRUE(second.process->state() == QProcess::Running) << "the message waits for its answer";
    steps.begin("second-start-answered");
    ASSERT_TRUE(x11windows::askToClose(message));
    EXPECT_EQ(second.finished(), 0);
    EXPECT_FALSE(QDir(second.at("Log")).exists()) << "the refused start opens no log";
    EXPECT_TRUE(waitUntil([&] { return editor.logText().contains("another start of the editor was refused"); }));

    steps.begin("quit");
    ASSERT_TRUE(x11input::click(homeRect.topLeft() + QPoint(homeRect.width() - 23, 17)));
    EXPECT_EQ(editor.finished(), 0) << editor.standardError().toStdString();
    const QString errors = editor.standardError();
    // Read before the log opens, so its line is on standard error.
    EXPECT_TRUE(errors.contains("set attribute \"AA_ShareOpenGLContexts\"")) << errors.toStdString();
    EXPECT_FALSE(errors.contains("AA_NoSuchAttribute")) << errors.toStdString();
    EXPECT_FALSE(errors.contains("Sanitizer")) << errors.toStdString();
    const QString log = editor.logText();
    EXPECT_FALSE(log.contains(".qml:")) << log.toStdString();
    EXPECT_FALSE(errors.contains(".qml:")) << errors.toStdString();
}

// The login form's keep-password label right of its box, the user field's text and the error text under
// the login button.
const QRect kKeepPasswordLabel(QPoint(40 + 30, 64 + 3 * 54 + 8), QSize(80, 24));
const QRect kUserFieldText(QPoint(40 + 8, 64 + 10), QSize(120, 20));
const QRect kLoginErrorText(QPoint(40, 64 + 5 * 54), QSize(340, 40));

bool IsErrorRed(QRgb colour) { return qRed(colour) > 180 && qGreen(colour) < 140 && qBlue(colour) < 140; }

TEST(EditorProgram, TheLoginWindowSaysWhyALoginFailedAndEnterInThePasswordFieldLogsIn) {
    ASSERT_TRUE(g_failure.empty()) << g_failure;
    EditorCopy editor;
    ASSERT_TRUE(editor.start({}));
    UserSteps steps;
    steps.begin("login-form");
    const unsigned long login = editor.window();
    ASSERT_NE(login, 0u) << editor.standardError().toStdString();
    const QPoint origin = x11windows::geometry(login).topLeft();
    ASSERT_TRUE(ShowsAt(origin + QPoint(5, 515), kLoginBackground));
    // The keep-password label reads light on the dark window; the empty user field says what it takes.
    EXPECT_TRUE(ShowsLightPixelIn(kKeepPasswordLabel.translated(origin)));
    const QImage placeholder = ScreenArea(kUserFieldText.translated(origin));
    bool markedField = false;
    for (int y = 0; y < placeholder.height(); ++y)
        for (int x = 0; x < placeholder.width(); ++x) markedField = markedField || qGray(placeholder.pixel(x, y)) < 200;
    EXPECT_TRUE(markedField) << "the user field's placeholder";

    steps.begin("login-refused");
    // A wrong password, and Enter in the password field: the service's reason in the window.
    ASSERT_TRUE(x11input::click(origin + kUserField));
    ASSERT_TRUE(x11input::type("demo"));
    ASSERT_TRUE(x11input::click(origin + kPasswordField));
    ASSERT_TRUE(x11input::type("wrong"));
    ASSERT_TRUE(x11input::key("Return"));
    EXPECT_TRUE(waitUntil([&] { return MiddleOf(kLoginErrorText.translated(origin), IsErrorRed).has_value(); }))
        << "the error under the login button";
    EXPECT_TRUE(waitUntil([&] { return editor.logText().contains("login failed: 登录失败：invalid username or password"); }))
        << editor.logText().toStdString();

    steps.begin("login-by-enter");
    ASSERT_TRUE(x11input::click(origin + kPasswordField));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(x11input::key("BackSpace"));
    ASSERT_TRUE(x11input::type("demo123"));
    ASSERT_TRUE(x11input::key("Return"));
    const unsigned long home = editor.window(login);
    ASSERT_NE(home, 0u) << editor.logText().toStdString();

    steps.begin("home-closed-by-window-manager");
    // Nothing open: the window manager's close ends the editor as the title bar's close does.
    const QRect homeRect = x11windows::geometry(home);
    ASSERT_TRUE(ShowsAt(homeRect.topLeft() + QPoint(homeRect.width() / 2, 17), kTitleColour));
    ASSERT_TRUE(CloseThroughWindowManager(home, homeRect.topLeft() + QPoint(homeRect.width() / 2, 17)));
    EXPECT_EQ(editor.finished(), 0) << editor.standardError().toStdString();
    EXPECT_FALSE(editor.logText().contains(".qml:")) << editor.logText().toStdString();
}

TEST(EditorProgram, QuitsFromTheLoginWindowWithoutAHomePage) {
    ASSERT_TRUE(g_failure.empty()) << g_failure;
    EditorCopy editor;
    ASSERT_TRUE(editor.start({}, true));
    const unsigned long login = editor.window();
    ASSERT_NE(login, 0u) << editor.standardError().toStdString();
    const QPoint origin = x11windows::geometry(login).topLeft();
    ASSERT_TRUE(ShowsAt(origin + QPoint(5, 515), kLoginBackground));
    // The close button, 32 x 32 at 8 from the top right corner.
    ASSERT_TRUE(x11input::click(origin + QPoint(420 - 8 - 16, 8 + 16)));
    EXPECT_EQ(editor.finished(), 0);
    const QString errors = editor.standardError();
    EXPECT_FALSE(errors.contains("Sanitizer")) << errors.toStdString();
    EXPECT_FALSE(editor.logText().contains(".qml:"));
}

TEST(EditorProgram, EndsWithExitCodeZeroWhenTheSdkPluginCannotBeLoaded) {
    ASSERT_TRUE(g_failure.empty()) << g_failure;
    EditorCopy editor;
    editor.write("SDKConfig.json", R"({"dllName": "libMissingPlugin.so"})");
    ASSERT_TRUE(editor.start({}));
    EXPECT_EQ(editor.finished(), 0);
    EXPECT_TRUE(editor.logText().contains("SDK: load plugin failed"));
}

// The home page's places: the project tree 280 wide left of the cards, under the 34 high title bar;
// the seeded project's row (the fourth, under the enterprise and its departments, below the filters and
// the search box); the first card.
const QPoint kSeededProjectRow(100, 34 + 211);
const QRect kSeededProjectText(QPoint(70, 34 + 201), QSize(90, 20));
const QPoint kFirstCard(280 + 16 + 112, 34 + 16 + 60);
const QPoint kFirstCardFace(280 + 16 + 4, 34 + 16 + 150);
// The project type filters above the tree: all types, BIM projects.
const QPoint kAllTypesFilter(12 + 41, 34 + 46);
const QPoint kBimTypeFilter(12 + 2 * 88 + 41, 34 + 46);
const QColor kCardColour("#2d3345");
// The information card, centred on the page under the title bar (1360 x 826).
const QRect kInfoCard(QPoint((1360 - 420) / 2, 34 + (826 - 360) / 2), QSize(420, 360));
// A point of the page right of the cards, where an open tab shows its own page.
const QPoint kTabArea(1000, 500);
constexpr int kTabTimeoutMs = 120000;
// The editor's page in the tab: its tree panel at the lower left corner.
const QPoint kTabSidePanel(2, 860 - 3);
// The home page's tab button at the title bar's left; its new-project button over the tree and the
// dialog centred on the page under the title bar (1360 x 826); the second card and its name.
const QPoint kHomeTabButton(135, 16);
const QPoint kNewProjectButton(232, 52);
// The seeded project's department in the tree, over the seeded project's row; a point of its row right
// of its name; the new project's name in its row under the seeded project's.
const QPoint kDepartmentRow = kSeededProjectRow - QPoint(0, 32);
const QPoint kDepartmentRowMark = kDepartmentRow + QPoint(150, 0);
const QRect kNewProjectText = kSeededProjectText.translated(0, 32);
const QRect kNewProjectDialog(QPoint((1360 - 560) / 2, 34 + (826 - 300) / 2), QSize(560, 300));
const QPoint kSecondCardFace(280 + 16 + 240 + 4, 34 + 16 + 150);
const QRect kSecondCardName(QPoint(280 + 16 + 240 + 8, 34 + 16 + 124), QSize(80, 16));
// The terrain tool of the tool bar's second row; in its panel the rows of the service's map layer and
// 3D Tiles city, the delete buttons of the picked layers' addresses, the service's terrain offered for
// the picked map, and the import button then;
// the GIS tab of the tree panel and its terrain and photography groups.
const QPoint kTerrainTool(89, 109);
const QRect kMapLayerRow(QPoint(340, 217), QSize(80, 20));
const QRect kPickedMapLayerDelete(QPoint(545, 217), QSize(40, 20));
// The terrain list's add button: in the map layer row's place while the service's layers are asked
// for, one row lower once they are listed.
const QRect kMapAddButtonUnderLayers = kPickedMapLayerDelete.translated(0, 32);
const QRect kPickedMapLayerTerrain(QPoint(600, 217), QSize(32, 20));
const QRect kCityLayerRow(QPoint(340, 339), QSize(60, 20));
const QRect kPickedCityLayerDelete(QPoint(545, 338), QSize(40, 20));
const QPoint kImportLayers(354, 506);
const QPoint kGisTreeTab(75, 146);
const QPoint kCompTreeTab(25, 146);
const QRect kGisTerrainGroup(QPoint(20, 175), QSize(60, 20));
const QRect kGisPhotographyGroup(QPoint(20, 221), QSize(60, 20));
// The new project's card (the second).
const QPoint kSecondCard = kFirstCard + QPoint(240, 0);
// The tab's tools of the tool bar's first row, 56 wide: the model import, the move mode, undo, redo and
// save.
const QPoint kModelImportTool(4 + 8 * 56 + 28, 61);
const QPoint kMoveTool(4 + 1 * 56 + 28, 61);
const QPoint kUndoTool(4 + 5 * 56 + 28, 61);
const QPoint kRedoTool(4 + 6 * 56 + 28, 61);
const QPoint kSaveTool(4 + 7 * 56 + 28, 61);
// The new project's card buttons (upload, update, remove, information, web page), their colour when
// idle; the close button of its tab, the second.
QPoint kSecondCardButton(int index) { return QPoint(280 + 16 + 240 + 8 + 43 * index + 19, 34 + 16 + 152 + 12); }
const QColor kIdleButton("#3d7bf7");
// A point of a card button's face beside its label.
const QPoint kButtonFace(-16, -8);
// The information card's delete button.
const QPoint kInfoCardDelete(224 + 40, 360 - 40 + 14);
// The tab's question whether to save, centred on the 3D area: its light title bar and its "no" button;
// the second tab's title.
const QPoint kSaveQuestionTitle(700, 374);
const QPoint kSaveQuestionNo(680, 499);
const QRect kSecondTabTitle(QPoint(560, 4), QSize(230, 24));
const QPoint kSecondTabClose(795, 16);
// The 3D area; its middle, where the camera shows what it flew to.
const QRect kViewArea(QPoint(301, 132), QSize(776, 726));
const QPoint kViewCentre(690, 495);
// The middle of the 3D area, where the seeded city stands once the camera has flown to it.
const QRect kViewMiddle(kViewCentre - QPoint(150, 150), QSize(300, 300));
// The move gizmo's upward axis: its blue line in this band over the model.
const QRect kGizmoUpAxisOverModel(QPoint(-30, -55), QSize(60, 20));
// A point of the 3D area away from the model.
const QPoint kViewBeside = kViewCentre + QPoint(250, 150);
// The tab's tool bar and its tree panel's tab row, left of and above the 3D area.
const QRect kToolBarAndTree(QPoint(4, 40), QSize(290, 120));
// The height field of the component's card.
const QRect kCompCardZ(QPoint(1166, 270), QSize(170, 24));
// Its file dialog, centred on the tab: a point of its face and its name field.
const QPoint kFileDialogFace(400, 580);
const QPoint kFileDialogName(670, 560);
// The rows of the tab's component tree.
const QRect kCompTreeRows(QPoint(4, 166), QSize(290, 60));
// The project card's name beside its label, right of the 3D area.
const QRect kTabProjectName(QPoint(1170, 160), QSize(100, 20));

// The tab's tool asking the home for a new BIM project; the conversion panel's tool of the second row.
const QPoint kNewBimTool(4 + 12 * 56 + 28, 61);
const QPoint kConvertTool(4 + 4 * 56 + 28, 109);
// The new-project dialog's BIM type button, right of the scene project's in its title row.
const QPoint kBimTypeButton(560 - 16 - 80 + 4, 14);
// The conversion panel's file field and its DWG button; its model button once a conversion's row shows
// above it.
const QRect kConvertFileField(QPoint(410, 195), QSize(170, 20));
const QPoint kConvertDwgButton(500, 240);
const QPoint kConvertModelButtonBelowARow(563, 264);
// The BIM project's tree: the names of its first two rows; the part of the 3D area where the camera
// shows the drawing it flew to.
const QRect kBimTreeFirstRow(QPoint(20, 174), QSize(100, 20));
const QRect kBimTreeSecondRow = kBimTreeFirstRow.translated(0, 46);
const QRect kDrawingArea(QPoint(490, 375), QSize(400, 240));
// The BIM project's card (the third).
const QPoint kThirdCard = kFirstCard + QPoint(480, 0);
const QPoint kThirdCardFace = kFirstCardFace + QPoint(480, 0);

// From the open tab, the tool for a new BIM project: the home page's dialog in its BIM mode, the
// project created there and opened in a tab; the DWG fixture and the glTF model converted into it
// through the conversion panel, listed in its BIM tree, and each shown where its row flies the camera.
void BimProjectFromTheTabWithTheDwgAndTheGltfModelConverted(EditorCopy& editor, UserSteps& steps, unsigned long home) {
    const QPoint page = x11windows::geometry(home).topLeft();
    steps.begin("bim-project-dialog");
    ASSERT_TRUE(x11input::click(page + kNewBimTool));
    const auto dialogShows = [&] {
        return ScreenPixel(page + kNewProjectDialog.topLeft() + QPoint(8, 8)) == kCardColour;
    };
    // A click a busy tab lost is given again while the tab is still in front.
    if (!waitUntil(dialogShows, 20000) && ScreenPixel(page + kTabArea) != kPageColour)
        ASSERT_TRUE(x11input::click(page + kNewBimTool));
    ASSERT_TRUE(waitUntil(dialogShows)) << "the 3D area's place shows " << ScreenPixel(page + kTabArea).name().toStdString()
                                        << "; the home's log:\n" << editor.logText().toStdString();
    EXPECT_TRUE(ShowsAt(page + kNewProjectDialog.topLeft() + kBimTypeButton, kIdleButton)) << "in its BIM mode";
    // The tab hides its panels once it hears that the page is in front; until then they lie over the page
    // and, on a compositor, take its clicks.
    ASSERT_TRUE(waitUntil([&] { return ScreenPixel(page + kTabSidePanel) != kPageColour; }, kTabTimeoutMs))
        << "the tab's panels stay over the page";
    // The click on its name field gives the home window the keys the tab's window had.
    const QRect nameField(page + kNewProjectDialog.topLeft() + QPoint(16, 44), QSize(200, 28));
    const QImage emptyName = ScreenArea(nameField);
    ASSERT_TRUE(x11input::click(nameField.center()));
    ASSERT_TRUE(waitUntil([&] { return x11windows::focused() == home; }));
    ASSERT_TRUE(x11input::type("JourneyBIM"));
    EXPECT_TRUE(Changes(nameField, emptyName)) << "the typed name shows";

    steps.begin("bim-project-created");
    ASSERT_TRUE(x11input::click(page + kNewProjectDialog.topLeft() + QPoint(kNewProjectDialog.width() - 56, 274)));
    EXPECT_TRUE(waitUntil([&] { return ScreenPixel(page + kThirdCardFace) == kCardColour; }, kTabTimeoutMs))
        << editor.logText().toStdString();

    steps.begin("bim-project-open");
    // A double click on its card opens it in a third tab over the page: the 3D area and the project's card.
    ASSERT_TRUE(DoubleClick(page + kThirdCard));
    ASSERT_TRUE(waitUntil([&] { return ScreenPixel(page + kTabArea) != kPageColour; }, kTabTimeoutMs))
        << TabLogText().toStdString();
    // The tab's own page, not the light box it shows over it while it opens the project.
    ASSERT_TRUE(waitUntil([&] { return qGray(ScreenPixel(page + kViewCentre).rgb()) < 200; }, kTabTimeoutMs))
        << ScreenPixel(page + kViewCentre).name().toStdString();
    ASSERT_TRUE(ShowsLightPixelIn(kTabProjectName.translated(page), kTabTimeoutMs));

    steps.begin("dwg-converted");
    // The conversion panel converts the DWG fixture into the BIM project: its model in the BIM tree,
    // which the side panel shows without a click on its tab.
    ASSERT_TRUE(x11input::click(page + kConvertTool));
    ASSERT_TRUE(ShowsLightPixelIn(kConvertFileField.translated(page)));
    ASSERT_TRUE(x11input::click(page + kConvertFileField.center()));
    ASSERT_TRUE(x11input::type(ZK_DWG_DRAWING));
    ASSERT_TRUE(x11input::click(page + kConvertDwgButton));
    ASSERT_TRUE(ShowsLightPixelIn(kBimTreeFirstRow.translated(page), kTabTimeoutMs)) << TabLogText().toStdString();

    steps.begin("dwg-model-shown");
    // A double click on its row flies the camera to it: the drawing's white lines in the 3D area.
    const QRect drawing = kDrawingArea.translated(page);
    const QImage beforeFlight = ScreenArea(drawing);
    ASSERT_TRUE(DoubleClick(page + kBimTreeFirstRow.center()));
    EXPECT_TRUE(Changes(drawing, beforeFlight));
    EXPECT_TRUE(waitUntil([&] { return HasWhitePixel(ScreenArea(drawing)); }, kTabTimeoutMs));

    steps.begin("gltf-converted");
    // The glTF model through the panel's model button (below the drawing's row now): a second row.
    ASSERT_TRUE(x11input::click(page + kConvertFileField.center()));
    ASSERT_TRUE(x11input::key("End"));
    for (int i = QString(ZK_DWG_DRAWING).size(); i > 0; --i) ASSERT_TRUE(x11input::key("BackSpace"));
    ASSERT_TRUE(x11input::type(ZK_GLTF_MODEL));
    ASSERT_TRUE(x11input::click(page + kConvertModelButtonBelowARow));
    ASSERT_TRUE(ShowsLightPixelIn(kBimTreeSecondRow.translated(page), kTabTimeoutMs)) << TabLogText().toStdString();

    steps.begin("gltf-model-shown");
    // Its row's double click flies the camera to it: the box in the 3D area.
    ASSERT_TRUE(DoubleClick(page + kBimTreeSecondRow.center()));
    EXPECT_TRUE(SteadyMiddleOf(kViewArea.translated(page), IsModelColour, kTabTimeoutMs)) << TabLogText().toStdString();
}

// The home page's question before it ends the open tabs, centred on its window: its light title bar and
// its "no" button.
const QPoint kHomeQuestionTitle(0, -120 + 15);
const QPoint kHomeQuestionNo(0, 120 - 20 - 16);
// A question's yes button, left of its no button.
const QPoint kHomeQuestionYes(-36, 120 - 20 - 16);

// Once the home page shows a message box (its light title bar in the window's middle).
bool HomeTipShows(unsigned long home, int timeoutMs = 60000) {
    const QPoint centre = x11windows::geometry(home).center();
    return waitUntil([&] { return qGray(ScreenPixel(centre + kHomeQuestionTitle).rgb()) > 240; }, timeoutMs);
}

// Once the home page shows a tip, its one button clicked: the tip gone.
::testing::AssertionResult HomeTipAnswered(unsigned long home, int timeoutMs = 60000) {
    const QPoint centre = x11windows::geometry(home).center();
    if (!HomeTipShows(home, timeoutMs)) return ::testing::AssertionFailure() << "the home page shows no tip";
    if (!x11input::click(centre + kHomeQuestionNo)) return ::testing::AssertionFailure() << "the click on its button";
    if (!waitUntil([&] { return qGray(ScreenPixel(centre + kHomeQuestionTitle).rgb()) < 100; }))
        return ::testing::AssertionFailure() << "the tip stays";
    return ::testing::AssertionSuccess();
}
// The first tab's title button in the home page's title bar: right of its name, left of its close button.
const QRect kFirstTabTitleEnd(QPoint(270 + 180, 8), QSize(50, 18));

// With three tabs open: the window manager's close of the BIM tab's panels asks whether to save and ends
// the tab; a tab killed meanwhile is said to have ended, the other tab keeps its title; the window
// manager's close of the home window asks whether to save the open projects, and the editor ends.
void WindowManagerClosesAndAKilledTab(EditorCopy& editor, UserSteps& steps, unsigned long home) {
    const QRect homeRect = x11windows::geometry(home);
    const QPoint page = homeRect.topLeft();
    const QPoint centre = homeRect.center();
    const qint64 editorProcess = editor.process->processId();
    steps.begin("tab-closed-by-window-manager");
    std::vector<qint64> tabs = TabProcesses(editorProcess);
    ASSERT_EQ(tabs.size(), 3u) << editor.logText().toStdString();
    const std::vector<unsigned long> panels = x11windows::ofProcess(tabs.back());
    ASSERT_EQ(panels.size(), 1u) << "the BIM tab's panels";
    ASSERT_TRUE(CloseThroughWindowManager(panels.front(), page + kTabSidePanel));
    ASSERT_TRUE(waitUntil([&] { return qGray(ScreenPixel(page + kSaveQuestionTitle).rgb()) > 240; }))
        << "the tab asks whether to save; shows " << ScreenPixel(page + kSaveQuestionTitle).name().toStdString();
    ASSERT_TRUE(x11input::click(page + kSaveQuestionNo));
    ASSERT_TRUE(processEnds(pid_t(tabs.back()), std::chrono::milliseconds(kTabTimeoutMs)));
    ASSERT_TRUE(waitUntil([&] { return ScreenPixel(page + kThirdCardFace) == kCardColour; }, kTabTimeoutMs))
        << "the home page in front again";

    steps.begin("tab-killed");
    // The newest tab left (the downloaded project's) ends without a word of the home page's.
    tabs = TabProcesses(editorProcess);
    ASSERT_EQ(tabs.size(), 2u);
    ASSERT_EQ(::kill(pid_t(tabs.back()), SIGKILL), 0);
    EXPECT_TRUE(waitUntil([&] { return qGray(ScreenPixel(centre + kHomeQuestionTitle).rgb()) > 240; }, kTabTimeoutMs))
        << "the home page says the tab ended";
    EXPECT_TRUE(processEnds(pid_t(tabs.back())));
    ASSERT_TRUE(x11input::click(centre + QPoint(0, 120 - 20 - 16)));
    ASSERT_TRUE(waitUntil([&] { return qGray(ScreenPixel(centre + kHomeQuestionTitle).rgb()) < 100; }));
    // The seeded project's tab keeps its name as its title (a GUID would reach its close button).
    EXPECT_TRUE(ShowsLightPixelIn(QRect(page + QPoint(280, 8), QSize(170, 18))));
    EXPECT_FALSE(HasLightPixel(ScreenArea(kFirstTabTitleEnd.translated(page))));

    steps.begin("home-closed-by-window-manager");
    // With the seeded project's tab open, the close asks first; "no" ends the editor and its tab.
    ASSERT_TRUE(CloseThroughWindowManager(home, page + QPoint(homeRect.width() / 2, 17)));
    ASSERT_TRUE(waitUntil([&] { return qGray(ScreenPixel(centre + kHomeQuestionTitle).rgb()) > 240; }))
        << "the home page asks whether to save the open projects";
    EXPECT_EQ(editor.process->state(), QProcess::Running) << "the question waits for its answer";
    ASSERT_TRUE(x11input::click(centre + kHomeQuestionNo));
    EXPECT_EQ(editor.finished(), 0) << editor.standardError().toStdString();
    EXPECT_TRUE(processEnds(pid_t(tabs.front()))) << "the seeded project's tab ends with the editor";
}

// The program started in its own folder and logged in as "demo" on the home page; the projects it
// adds to the tab's data folder go at the end.
struct LoggedInAsDemo {
    // serverUrl: the service the login window offers, the test's shared one when empty.
    bool started(const std::string& serverUrl = {}, bool tipFirst = false) {
        if (!serverUrl.empty()) editor.write("defaultServerAddress.json", "{\"defaultServer\": \"" + serverUrl + "\"}");
        if (!editor.start({})) return false;
        home = LogInAsDemo(editor, steps, tipFirst);
        return home != 0;
    }

    NewTabProjectsRemoved newProjectsRemoved;
    EditorCopy editor;
    UserSteps steps;
    unsigned long home = 0;
};

// With the service killed after the login, a new project is said to be kept on this computer only,
// with the reason, and its card's upload says the service cannot be reached.
TEST(EditorProgram, AKilledServiceIsSaidToBeUnreachableAndANewProjectStaysLocalOnly) {
    ASSERT_TRUE(g_failure.empty()) << g_failure;
    // A service of its own, which the test kills.
    LocalCloud::testing::ServerProcess cloud({}, {"--seed", ZK_DEFAULT_SEED});
    ASSERT_TRUE(cloud.Started()) << cloud.Error();
    LoggedInAsDemo run;
    ASSERT_TRUE(run.started(cloud.Url()));
    EditorCopy& editor = run.editor;
    UserSteps& steps = run.steps;
    const unsigned long home = run.home;
    const QPoint page = x11windows::geometry(home).topLeft();

    steps.begin("new-project-dialog");
    ASSERT_TRUE(x11input::click(page + kDepartmentRow));
    ASSERT_TRUE(ShowsAt(page + kDepartmentRowMark, kCardColour));
    ASSERT_TRUE(x11input::click(page + kNewProjectButton));
    ASSERT_TRUE(waitUntil([&] { return ScreenPixel(page + kNewProjectDialog.topLeft() + QPoint(8, 8)) == kCardColour; }));
    const QRect nameField(page + kNewProjectDialog.topLeft() + QPoint(16, 44), QSize(200, 28));
    ASSERT_TRUE(x11input::click(nameField.center()));
    ASSERT_TRUE(x11input::type("Offline"));
    ASSERT_TRUE(ShowsLightPixelIn(QRect(page + kNewProjectDialog.topLeft() + QPoint(16, 84), QSize(200, 26))));
    ASSERT_TRUE(x11input::click(page + kNewProjectDialog.topLeft() + QPoint(80, 97)));

    steps.begin("service-killed");
    ASSERT_EQ(::kill(cloud.Pid(), SIGKILL), 0);
    EXPECT_TRUE(processEnds(cloud.Pid()));

    steps.begin("new-project-local-only");
    ASSERT_TRUE(x11input::click(page + kNewProjectDialog.topLeft() + QPoint(kNewProjectDialog.width() - 56, 274)));
    EXPECT_TRUE(waitUntil([&] { return editor.logText().contains(" is kept local only: "); }, kTabTimeoutMs))
        << editor.logText().toStdString();
    EXPECT_TRUE(HomeTipShows(home));
    steps.begin("local-only-tip-answered");
    ASSERT_TRUE(HomeTipAnswered(home));
    // Its card, the first, all the same.
    EXPECT_TRUE(ShowsAt(page + kFirstCardFace, kCardColour));

    steps.begin("upload-unreachable");
    ASSERT_TRUE(x11input::click(page + kSecondCardButton(0) - QPoint(240, 0)));
    EXPECT_TRUE(waitUntil([&] { return editor.logText().contains(" not uploaded: "); }, kTabTimeoutMs))
        << editor.logText().toStdString();
    EXPECT_TRUE(HomeTipShows(home));
    steps.begin("unreachable-tip-answered");
    ASSERT_TRUE(HomeTipAnswered(home));

    steps.begin("home-closed-by-window-manager");
    ASSERT_TRUE(CloseThroughWindowManager(home, page + QPoint(x11windows::geometry(home).width() / 2, 17)));
    EXPECT_EQ(editor.finished(), 0) << editor.standardError().toStdString();
}

// An organisation tree the service refuses at the login: the home page shows all the same, with a tip
// saying why.
TEST(EditorProgram, AnOrganisationTreeTheServiceRefusesIsSaidToHaveFailedOnTheHomePage) {
    ASSERT_TRUE(g_failure.empty()) << g_failure;
    LocalCloud::testing::ServerProcess cloud({}, {"--seed", ZK_DEFAULT_SEED});
    ASSERT_TRUE(cloud.Started()) << cloud.Error();
    ASSERT_EQ(cloud.Admin("POST", "/_admin/faults", R"({"method":"GET","pathPrefix":"/org/tree","count":1,"status":503})")
                  .status,
              200);
    LoggedInAsDemo run;
    ASSERT_TRUE(run.started(cloud.Url(), true));
    EXPECT_TRUE(waitUntil([&] { return run.editor.logText().contains("the organisation tree could not be fetched:"); }))
        << run.editor.logText().toStdString();
    run.steps.begin("tree-failure-tip");
    ASSERT_TRUE(HomeTipAnswered(run.home));
    const QRect homeRect = x11windows::geometry(run.home);
    EXPECT_TRUE(ShowsAt(homeRect.topLeft() + QPoint(homeRect.width() / 2, 17), kTitleColour)) << "the page under the tip";
    run.steps.begin("home-closed");
    ASSERT_TRUE(x11input::click(homeRect.topLeft() + QPoint(homeRect.width() - 23, 17)));
    EXPECT_EQ(run.editor.finished(), 0) << run.editor.standardError().toStdString();
}

// The user's path through the whole editor against the default seed, one
// step after another in one run of the program.
TEST(EditorJourney, FromTheLoginThroughTheSeededProjectToANewProjectsModelMovedUploadedAndDownloadedAgain) {
    ASSERT_TRUE(g_failure.empty()) << g_failure;
    // The tab logs beside its program in the build tree: this run's log only.
    QDir(TabLogFolder()).removeRecursively();
    const NewTabProjectsRemoved newProjectsRemoved;
    EditorCopy editor;
    ASSERT_TRUE(editor.start({}));
    UserSteps steps;
    const unsigned long home = LogInAsDemo(editor, steps);
    ASSERT_NE(home, 0u);
    const QPoint page = x11windows::geometry(home).topLeft();

    steps.begin("seeded-project-listed");
    // The seeded project's name in the tree, under the enterprise and its departments.
    ASSERT_TRUE(ShowsLightPixelIn(kSeededProjectText.translated(page)));

    steps.begin("seeded-project-downloaded");
    // A double click on the tree row downloads the project: its card shows.
    ASSERT_TRUE(DoubleClick(page + kSeededProjectRow));
    ASSERT_TRUE(waitUntil([&] { return ScreenPixel(page + kFirstCardFace) == kCardColour; }, kTabTimeoutMs))
        << editor.logText().toStdString();

    steps.begin("cards-filtered-by-type");
    // The BIM filter above the tree hides the scene project's card too; the filter of all types shows it.
    ASSERT_TRUE(x11input::click(page + kBimTypeFilter));
    EXPECT_TRUE(waitUntil([&] { return ScreenPixel(page + kFirstCardFace) == kPageColour; }));
    ASSERT_TRUE(x11input::click(page + kAllTypesFilter));
    ASSERT_TRUE(waitUntil([&] { return ScreenPixel(page + kFirstCardFace) == kCardColour; }));

    steps.begin("seeded-project-information");
    // The row's single click shows the project's information card (the double click did not), confirmed as it is.
    ASSERT_TRUE(ShowsAt(page + kInfoCard.topLeft() + QPoint(30, 130), kPageColour));
    ASSERT_TRUE(x11input::click(page + kSeededProjectRow));
    ASSERT_TRUE(ShowsAt(page + kInfoCard.topLeft() + QPoint(30, 130), kCardColour));
    ASSERT_TRUE(x11input::click(page + kInfoCard.topLeft() + QPoint(363, 333)));
    ASSERT_TRUE(ShowsAt(page + kInfoCard.topLeft() + QPoint(30, 130), kPageColour));

    steps.begin("seeded-project-open");
    // A double click on the card opens it in an editor tab, which covers the page.
    ASSERT_TRUE(DoubleClick(page + kFirstCard));
    EXPECT_TRUE(waitUntil([&] { return ScreenPixel(page + kTabArea) != kPageColour; }, kTabTimeoutMs))
        << editor.logText().toStdString();
    steps.begin("seeded-project-tab");
    // The tab's own page: its tree panel, and the project's card with its name.
    ASSERT_TRUE(waitUntil([&] { return ScreenPixel(page + kTabSidePanel) == kPageColour; }, kTabTimeoutMs))
        << ScreenPixel(page + kTabSidePanel).name().toStdString() << TabLogText().toStdString();
    EXPECT_TRUE(ShowsLightPixelIn(kTabProjectName.translated(page)));

    steps.begin("seeded-city-shown");
    // The project holds its layers: the camera looks down on the seeded city, its light buildings and
    // between them the map on the terrain the city stands on.
    EXPECT_TRUE(ShowsLightPixelIn(kViewArea.translated(page), kTabTimeoutMs)) << TabLogText().toStdString();
    EXPECT_TRUE(waitUntil([&] { return MiddleOf(kViewMiddle.translated(page), IsMapColour).has_value(); }, kTabTimeoutMs))
        << "the map under the city";
    // The city's finer tiles have come in once the view stays as it is.
    SteadyArea(kViewArea.translated(page));

    steps.begin("seeded-building-clicked");
    // A click on a building's roof selects nothing: the buildings are batches of the city's tiles, not
    // components; the property card stays the project's.
    const std::optional<QPoint> roof = MiddleOf(kViewMiddle.translated(page), IsRoofColour);
    ASSERT_TRUE(roof) << "a roof in the middle of the 3D area";
    const QImage projectCardBeforeClick = SteadyArea(kTabProjectName.translated(page));
    ASSERT_TRUE(x11input::click(*roof));
    EXPECT_FALSE(waitUntil([&] { return ScreenArea(kTabProjectName.translated(page)) != projectCardBeforeClick; }, 3000));
    EXPECT_FALSE(MiddleOf(kViewArea.translated(page), IsModelColour)) << "nothing marked";

    steps.begin("seeded-gis-tree");
    // The GIS tree lists the project's map layer and 3D Tiles city in its terrain and photography groups.
    ASSERT_TRUE(x11input::click(page + kGisTreeTab));
    EXPECT_TRUE(ShowsLightPixelIn(kGisTerrainGroup.translated(page), kTabTimeoutMs)) << TabLogText().toStdString();
    EXPECT_TRUE(ShowsLightPixelIn(kGisPhotographyGroup.translated(page), kTabTimeoutMs));

    steps.begin("panels-over-the-3d-view");
    // A click and a drag in the 3D area leave the panels around it shown (a window manager that raises
    // the window the 3D area lies in raises the panels with it).
    const QImage panels = ScreenArea(kToolBarAndTree.translated(page));
    ASSERT_TRUE(x11input::click(page + kViewBeside));
    ASSERT_TRUE(x11input::drag(page + kViewBeside, page + kViewBeside - QPoint(80, 40)));
    EXPECT_TRUE(ShowsAt(page + kTabSidePanel, kPageColour)) << ScreenPixel(page + kTabSidePanel).name().toStdString();
    EXPECT_FALSE(waitUntil([&] { return ScreenArea(kToolBarAndTree.translated(page)) != panels; }, 3000))
        << "the tool bar and the tree stay as they were";

    steps.begin("home-tab");
    // The home page's tab shows the page with the tree and the seeded project's card again.
    ASSERT_TRUE(x11input::click(page + kHomeTabButton));
    ASSERT_TRUE(waitUntil([&] { return ScreenPixel(page + kFirstCardFace) == kCardColour; }));

    steps.begin("department-chosen");
    // The department row clicked, marked, takes the projects created next.
    ASSERT_TRUE(x11input::click(page + kDepartmentRow));
    ASSERT_TRUE(ShowsAt(page + kDepartmentRowMark, kCardColour));

    steps.begin("new-project-dialog");
    ASSERT_TRUE(x11input::click(page + kNewProjectButton));
    ASSERT_TRUE(waitUntil([&] { return ScreenPixel(page + kNewProjectDialog.topLeft() + QPoint(8, 8)) == kCardColour; }));
    const QRect nameField(page + kNewProjectDialog.topLeft() + QPoint(16, 44), QSize(200, 28));
    const QImage emptyName = ScreenArea(nameField);
    ASSERT_TRUE(x11input::click(nameField.center()));
    ASSERT_TRUE(x11input::type("Journey"));
    EXPECT_TRUE(Changes(nameField, emptyName)) << "the typed name shows";
    ASSERT_TRUE(ShowsLightPixelIn(QRect(page + kNewProjectDialog.topLeft() + QPoint(16, 84), QSize(200, 26))))
        << "the service's first region";
    ASSERT_TRUE(x11input::click(page + kNewProjectDialog.topLeft() + QPoint(80, 97)));

    steps.begin("new-project-created");
    ASSERT_TRUE(x11input::click(page + kNewProjectDialog.topLeft() + QPoint(kNewProjectDialog.width() - 56, 274)));
    // Its card beside the seeded project's.
    EXPECT_TRUE(waitUntil([&] { return ScreenPixel(page + kSecondCardFace) == kCardColour; }, kTabTimeoutMs))
        << editor.logText().toStdString();
    EXPECT_TRUE(ShowsLightPixelIn(kSecondCardName.translated(page)));
    // Its row in the tree, under the department after the seeded project, once the department, collapsed by
    // the click that chose it, is opened again.
    ASSERT_TRUE(x11input::click(page + kDepartmentRow));
    EXPECT_TRUE(ShowsLightPixelIn(kNewProjectText.translated(page)));

    steps.begin("new-project-open");
    // A double click on its card opens it in a second tab over the page.
    ASSERT_TRUE(DoubleClick(page + kSecondCard));
    ASSERT_TRUE(waitUntil([&] { return ScreenPixel(page + kTabSidePanel) == kPageColour; }, kTabTimeoutMs))
        << TabLogText().toStdString();
    EXPECT_TRUE(ShowsLightPixelIn(kTabProjectName.translated(page)));

    steps.begin("layers-picked");
    // The terrain panel lists the service's published layers; a picked one is listed above them by its
    // address, with a button that deletes it again.
    ASSERT_TRUE(x11input::click(page + kTerrainTool));
    ASSERT_TRUE(ShowsLightPixelIn(kMapAddButtonUnderLayers.translated(page))) << TabLogText().toStdString();
    ASSERT_TRUE(ShowsLightPixelIn(kMapLayerRow.translated(page)));
    ASSERT_TRUE(x11input::click(page + kMapLayerRow.center()));
    ASSERT_TRUE(ShowsLightPixelIn(kPickedMapLayerDelete.translated(page)));
    // The map's terrain picked beside it, marked.
    ASSERT_TRUE(ShowsLightPixelIn(kPickedMapLayerTerrain.translated(page)));
    ASSERT_TRUE(x11input::click(page + kPickedMapLayerTerrain.center()));
    ASSERT_TRUE(waitUntil([&] { return MiddleOf(kPickedMapLayerTerrain.translated(page), IsPickedText).has_value(); }));
    ASSERT_TRUE(x11input::click(page + kCityLayerRow.center()));
    ASSERT_TRUE(ShowsLightPixelIn(kPickedCityLayerDelete.translated(page)));

    steps.begin("layers-imported");
    // Imported, the map layer and the 3D Tiles city are the project's GIS tree's terrain and photography
    // groups; the component tree is shown again.
    ASSERT_TRUE(x11input::click(page + kImportLayers));
    ASSERT_TRUE(x11input::click(page + kGisTreeTab));
    EXPECT_TRUE(ShowsLightPixelIn(kGisTerrainGroup.translated(page), kTabTimeoutMs)) << TabLogText().toStdString();
    EXPECT_TRUE(ShowsLightPixelIn(kGisPhotographyGroup.translated(page), kTabTimeoutMs));
    ASSERT_TRUE(x11input::click(page + kCompTreeTab));
    ASSERT_TRUE(waitUntil([&] { return !HasLightPixel(ScreenArea(kGisTerrainGroup.translated(page))); }))
        << "the component tree in the GIS tree's place";

    steps.begin("damaged-model-refused");
    // A text file named as a model: the import says it failed, why, in a box its button closes.
    const QImage emptyTree = ScreenArea(kCompTreeRows.translated(page));
    QTemporaryDir damaged;
    const QString damagedModel = damaged.filePath("notamodel.fbx");
    {
        QFile text(damagedModel);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly) && text.write("just text, not a model\n") > 0);
    }
    ASSERT_TRUE(x11input::click(page + kModelImportTool));
    ASSERT_TRUE(waitUntil([&] { return qGray(ScreenPixel(page + kFileDialogFace).rgb()) > 200; }, kTabTimeoutMs));
    ASSERT_TRUE(x11input::click(page + kFileDialogName));
    ASSERT_TRUE(x11input::type(damagedModel));
    ASSERT_TRUE(x11input::key("Return"));
    EXPECT_TRUE(waitUntil([&] { return TabLogText().contains("import of " + damagedModel + " failed: "); }, kTabTimeoutMs))
        << TabLogText().toStdString();
    ASSERT_TRUE(MessageBoxAnswered(kTabTimeoutMs));
    EXPECT_EQ(ScreenArea(kCompTreeRows.translated(page)), emptyTree) << "nothing imported";

    steps.begin("model-file-dialog");
    // The tool's file dialog over the tab, its light face; the model's path typed into its name field.
    ASSERT_TRUE(x11input::click(page + kModelImportTool));
    ASSERT_TRUE(waitUntil([&] { return qGray(ScreenPixel(page + kFileDialogFace).rgb()) > 200; }, kTabTimeoutMs));
    ASSERT_TRUE(x11input::click(page + kFileDialogName));
    ASSERT_TRUE(x11input::type(ZK_GLTF_MODEL));

    steps.begin("model-imported");
    ASSERT_TRUE(x11input::key("Return"));
    // Its component in the tree, and the camera flown to it: the model near the middle of the 3D area.
    EXPECT_TRUE(Changes(kCompTreeRows.translated(page), emptyTree)) << TabLogText().toStdString();
    const std::optional<QPoint> shownModel = SteadyMiddleOf(kViewArea.translated(page), IsModelColour, kTabTimeoutMs);
    ASSERT_TRUE(shownModel) << "the model shows in the 3D area";
    const QPoint model = *shownModel;
    EXPECT_LT((model - (page + kViewCentre)).manhattanLength(), 100) << model.x() << "," << model.y();

    steps.begin("model-deselected-in-scene");
    // Imported, the model is selected: its card with the position fields. A click beside it in the 3D
    // area selects nothing: the project's card.
    const QRect heightField = kCompCardZ.translated(page);
    const QImage modelCard = SteadyArea(heightField);
    ASSERT_TRUE(x11input::click(page + kViewBeside));
    ASSERT_TRUE(Changes(heightField, modelCard));
    const QImage projectCard = SteadyArea(heightField);

    steps.begin("model-selected-in-scene");
    // A click on the model selects it again.
    ASSERT_TRUE(x11input::click(model));
    ASSERT_TRUE(waitUntil([&] { return ScreenArea(heightField) == modelCard; }))
        << "the model's card after a click on it";
    ASSERT_TRUE(x11input::click(page + kViewBeside));
    ASSERT_TRUE(waitUntil([&] { return ScreenArea(heightField) == projectCard; }));

    steps.begin("model-selected-in-tree");
    // The tree's row selects the component: its card with the position fields.
    ASSERT_TRUE(x11input::click(page + kCompTreeRows.topLeft() + QPoint(60, 20)));
    ASSERT_TRUE(Changes(heightField, projectCard));
    const QImage placed = SteadyArea(heightField);

    steps.begin("move-gizmo");
    // The move gizmo on the model, its upward axis blue.
    ASSERT_TRUE(x11input::click(page + kMoveTool));
    const std::optional<QPoint> upAxis = SteadyMiddleOf(kGizmoUpAxisOverModel.translated(model), IsBlue, 30000);
    ASSERT_TRUE(upAxis) << "the gizmo's upward axis over the model";
    const QPoint gizmoUpAxis = *upAxis;

    steps.begin("model-moved");
    // Dragged up by its upward axis, the card's height changes.
    ASSERT_TRUE(x11input::drag(gizmoUpAxis, gizmoUpAxis - QPoint(0, 60)));
    ASSERT_TRUE(Changes(heightField, placed));
    const QImage moved = SteadyArea(heightField);

    steps.begin("move-undone");
    ASSERT_TRUE(x11input::click(page + kUndoTool));
    EXPECT_TRUE(waitUntil([&] { return ScreenArea(heightField) == placed; }));

    steps.begin("move-redone");
    ASSERT_TRUE(x11input::click(page + kRedoTool));
    EXPECT_TRUE(waitUntil([&] { return ScreenArea(heightField) == moved; }));

    steps.begin("project-saved");
    // Saved, the edits are no longer undone: the model stays where it was moved.
    ASSERT_TRUE(x11input::click(page + kSaveTool));
    ASSERT_TRUE(x11input::click(page + kUndoTool));
    EXPECT_FALSE(waitUntil([&] { return ScreenArea(heightField) != moved; }, 3000));

    steps.begin("project-uploaded");
    // On the home page the new project's card uploads it: its buttons wait meanwhile.
    ASSERT_TRUE(x11input::click(page + kHomeTabButton));
    ASSERT_TRUE(waitUntil([&] { return ScreenPixel(page + kSecondCardFace) == kCardColour; }));
    const QPoint uploadFace = page + kSecondCardButton(0) + kButtonFace;
    ASSERT_TRUE(ShowsAt(uploadFace, kIdleButton));
    ASSERT_TRUE(x11input::click(page + kSecondCardButton(0)));
    EXPECT_TRUE(waitUntil([&] { return editor.logText().contains("start UploadProject proj success, projName:Journey"); },
                          kTabTimeoutMs))
        << editor.logText().toStdString();
    // The home page says the project was uploaded; its one button closes the tip.
    ASSERT_TRUE(HomeTipAnswered(home, kTabTimeoutMs)) << "the home page says the project was uploaded";
    EXPECT_TRUE(waitUntil([&] { return ScreenPixel(uploadFace) == kIdleButton; }, kTabTimeoutMs));

    steps.begin("tab-closed");
    // Its tab closes after the question whether to save, answered no: what was uploaded was saved.
    ASSERT_TRUE(x11input::click(page + kSecondTabClose));
    ASSERT_TRUE(waitUntil([&] { return qGray(ScreenPixel(page + kSaveQuestionTitle).rgb()) > 240; }))
        << ScreenPixel(page + kSaveQuestionTitle).name().toStdString();
    ASSERT_TRUE(x11input::click(page + kSaveQuestionNo));
    // The home page again, without the tab's title.
    ASSERT_TRUE(waitUntil([&] { return ScreenPixel(page + kSecondCardFace) == kCardColour; }, kTabTimeoutMs));
    EXPECT_TRUE(waitUntil([&] { return !HasLightPixel(ScreenArea(kSecondTabTitle.translated(page))); }));

    steps.begin("local-copy-deleted");
    // Its information card deletes the local copy once the question is answered: the card goes, the row
    // of the service's project stays.
    ASSERT_TRUE(x11input::click(page + kHomeTabButton));
    ASSERT_TRUE(waitUntil([&] { return ScreenPixel(page + kSecondCardFace) == kCardColour; }));
    ASSERT_TRUE(x11input::click(page + kSecondCardButton(3)));
    ASSERT_TRUE(ShowsAt(page + kInfoCard.topLeft() + QPoint(30, 130), kCardColour));
    ASSERT_TRUE(x11input::click(page + kInfoCard.topLeft() + kInfoCardDelete));
    ASSERT_TRUE(HomeTipShows(home));
    ASSERT_TRUE(x11input::click(x11windows::geometry(home).center() + kHomeQuestionYes));
    ASSERT_TRUE(waitUntil([&] { return ScreenPixel(page + kSecondCardFace) == kPageColour; }));
    ASSERT_TRUE(ShowsLightPixelIn(kNewProjectText.translated(page)));

    steps.begin("project-downloaded");
    // A double click on its row downloads it again: its card shows.
    ASSERT_TRUE(DoubleClick(page + kNewProjectText.center()));
    ASSERT_TRUE(waitUntil([&] { return ScreenPixel(page + kSecondCardFace) == kCardColour; }, kTabTimeoutMs))
        << editor.logText().toStdString();
    // The information card the row's single click shows, confirmed as it is.
    ASSERT_TRUE(x11input::click(page + kNewProjectText.center()));
    ASSERT_TRUE(ShowsAt(page + kInfoCard.topLeft() + QPoint(30, 130), kCardColour));
    ASSERT_TRUE(x11input::click(page + kInfoCard.topLeft() + QPoint(363, 333)));
    ASSERT_TRUE(ShowsAt(page + kInfoCard.topLeft() + QPoint(30, 130), kPageColour));

    steps.begin("downloaded-project-open");
    // Opened again, its component is where it was moved.
    ASSERT_TRUE(DoubleClick(page + kSecondCard));
    ASSERT_TRUE(waitUntil([&] { return ScreenPixel(page + kTabSidePanel) == kPageColour; }, kTabTimeoutMs))
        << TabLogText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return ShowsLightPixelIn(kCompTreeRows.translated(page), 1000); }, kTabTimeoutMs));
    ASSERT_TRUE(x11input::click(page + kCompTreeRows.topLeft() + QPoint(60, 20)));
    EXPECT_TRUE(waitUntil([&] { return ScreenArea(heightField) == moved; }))
        << "the height the model was moved to";

    BimProjectFromTheTabWithTheDwgAndTheGltfModelConverted(editor, steps, home);
    WindowManagerClosesAndAKilledTab(editor, steps, home);
    steps.end();
    // No QML warning of the home page or the tab.
    EXPECT_FALSE(editor.logText().contains(".qml:")) << editor.logText().toStdString();
    EXPECT_FALSE(editor.standardError().contains(".qml:")) << editor.standardError().toStdString();
    EXPECT_FALSE(TabLogText().contains(".qml:")) << TabLogText().toStdString();
}

}  // namespace
