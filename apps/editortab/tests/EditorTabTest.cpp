// The editor tab as the home page starts it: a process with its JSON argument,
// beside its appConfig.json, on a virtual X server, with test plug-ins.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>

#include <memory>

#include "framework/utility/TabSecrets.h"
#include "testing/TempDir.h"
#include "testing/qt/ChildProcess.h"
#include "testing/qt/QtTestApp.h"
#include "testing/qt/TabHomeChannel.h"
#include "testing/qt/XvfbAppTest.h"

// GoogleTest finds this by argument-dependent lookup, so it stands in the global namespace beside
// QString; failed comparisons then print readable text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

constexpr int startTimeoutMs = 60000;

// A file that cannot be opened reads as empty, so a missing journal or log fails the comparison
// that expects content.
QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The tab program copied into a folder of its own, where its appConfig.json,
// resources, journal and log go.
class EditorTab : public XvfbAppTest {
protected:
    void SetUp() override {
        // A copy and not a link: on Linux Qt finds the application folder through /proc/self/exe,
        // which resolves links, so a linked program would look for appConfig.json beside the built
        // one.
        ASSERT_TRUE(QFile::copy(ZK_EDITOR_TAB, at("HalvoEditorTab")));
        ASSERT_TRUE(QFile::copy(ZK_TAB_RCC, at("tab.rcc")));
        ASSERT_TRUE(QDir().mkpath(at("tmp")));
    }
    QString at(const QString& relative) const {
        return QString::fromStdString(folder.path().string()) + QLatin1Char('/') + relative;
    }
    void configure(const QJsonObject& appConfig) {
        // Opening for writing truncates, so a test may configure again between starts. The file is
        // flushed and closed when it goes out of scope, before the tab is started.
        QFile file(at("appConfig.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(appConfig).toJson());
    }
    // Starts the tab with these arguments after its program path, in the
    // environment changed as startChildProcess takes it.
    void start(const QStringList& arguments, const QStringList& environmentChanges = {}) {
        // Replacing the old QProcess destroys it, which kills a tab still running and loses output
        // not yet read.
        process = std::make_unique<QProcess>();
        std::string reason;
        ASSERT_TRUE(
            startChildProcess(*process, at("HalvoEditorTab"), arguments, at("tmp"), reason, environmentChanges))
            << reason;
    }
    // Waits for the end; the exit code, or -1 when it crashed or did not end.
    int finished() { return childExitCode(*process, startTimeoutMs); }
    // Reading drains the channel: a second call gives only what came since. Tests that check the
    // text more than once keep it in a variable, and read it after the end to have all of it.
    QString standardError() { return QString::fromUtf8(process->readAllStandardError()); }
    QString logText() const {
        QString text;
        // Joins every log found, in whatever order the iterator yields them, so the text may also
        // hold the logs of earlier starts in the same test.
        QDirIterator logs(at("Log/HalvoEditorTab"), {"*.html"});
        while (logs.hasNext()) text += fileText(logs.next());
        return text;
    }
    static QString argumentText(const QJsonObject& argument) {
        return QString::fromUtf8(QJsonDocument(argument).toJson(QJsonDocument::Compact));
    }

    // Declared before the process: members are destroyed in reverse order, so the tab is gone
    // before its folder object is.
    TempDir folder{"editortab"};
    std::unique_ptr<QProcess> process;
};

// Leaves out "vxmServerAddr", "user" and "tabKey", so a tab started with it shows what missing
// keys become: "" for the first two, unset for the last.
QJsonObject fullArgument(const QString& ipcServer) {
    return QJsonObject{{"tabName", "Project A"},
                       {"ipcServer", ipcServer},
                       {"token", "tok-demo"},
                       {"serverAddr", "http://127.0.0.1:18080/s/key"},
                       {"sdkAddr", "http://127.0.0.1:18080"},
                       {"loginName", "demo"},
                       {"projMode", "BIM"},
                       {"cookies", "LC_SID=abc"},
                       {"x", 20},
                       {"y", 30},
                       {"w", 120},
                       {"h", 80},
                       {"subProj", QJsonArray{"p1", "p2"}},
                       {"epId", "1001"},
                       {"epName", "Demo"},
                       {"iotUrl", "http://iot"},
                       {"iotToken", "iot-token"}};
}

TEST_F(EditorTab, CopiesItsArgumentLoadsItsPluginsShowsTheirWindowAndQuitsWhenTheyEndIt) {
    // The channel must exist before the start, because its name travels in the argument as
    // "ipcServer".
    TabHomeChannel home{"zk-editortab-"};
    // One resource file exists and the other does not; the tab has to pass over the second and
    // still load its plug-in.
    configure({{"quickRes", QJsonArray{"tab.rcc", "missing.rcc"}},
               {"plugDll", QJsonArray{ZK_TAB_PLUG_WINDOW}},
               {"FullScreen", true},
               {"Margins", 4}});
    start({argumentText(fullArgument(home.name()))});
    const QJsonObject report = home.report(startTimeoutMs);
    ASSERT_FALSE(report.isEmpty()) << standardError().toStdString();
    // Every key of the argument but "epName", the two the home page never writes, and the tab's own.
    QJsonObject expected = fullArgument(home.name());
    expected.remove("epName");
    const QJsonObject added{{"vxmServerAddr", ""}, {"user", ""},   {"ShowLatter", "true"},
                            {"FullScreen", true},  {"Margins", 4}, {"resource", "hello from a quick resource"}};
    // 17 keys of the argument, less "epName", plus these 6 make 22 expected values. Only expected
    // keys are looked up below, so further keys in the report do not matter.
    for (auto entry = added.begin(); entry != added.end(); ++entry) expected.insert(entry.key(), entry.value());
    for (auto entry = expected.begin(); entry != expected.end(); ++entry)
        EXPECT_EQ(report.value(entry.key()), entry.value()) << entry.key().toStdString();

    // The plug-in's window, on the screen where the argument puts it.
    EXPECT_TRUE(waitUntil([] {
        // The middle of the window: x 20 + 120 / 2 = 80, y 30 + 80 / 2 = 70. Window 0 is the whole
        // screen, so these are screen coordinates. The grab is repeated because the report may
        // come before the window is painted.
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(20 + 60, 30 + 40) ==
               QColor("#3366cc");
    }));
    // Closing windows does not end the tab, so its end has to be asked for before the exit code is
    // awaited.
    home.quit();
    EXPECT_EQ(finished(), 0);
    const QString log = logText();
    EXPECT_TRUE(log.contains("register quick resource failed " + at("missing.rcc")));
    EXPECT_FALSE(log.contains("register quick resource failed " + at("tab.rcc")));
    // The prefix comes from the tabName property, which main hands to the logger before any
    // plug-in loads.
    EXPECT_TRUE(log.contains(QString("[Project A] load plugin ") + ZK_TAB_PLUG_WINDOW)) << "lines name their tab";
}

// As the home page starts it: the secrets of the session on standard input,
// the rest on the command line, which every local user can read.
TEST_F(EditorTab, TakesTheSecretsOfItsSessionFromStandardInput) {
    TabHomeChannel home{"zk-editortab-"};
    configure({{"plugDll", QJsonArray{ZK_TAB_PLUG_WINDOW}}});
    QJsonObject argument = fullArgument(home.name());
    argument.insert("tabKey", "key-of-tab");
    // From here on the argument goes on the command line and the secrets to standard input; the
    // look at /proc below shows that none of the listed ones stayed behind.
    const QJsonObject secrets = NWUTILITY::TakeTabSecrets(argument);
    start({argumentText(argument)});
    process->write(NWUTILITY::TabSecretsInput(secrets));
    // Takes effect once the data written before it has gone out, and gives the tab the end of its
    // input.
    process->closeWriteChannel();
    const QJsonObject report = home.report(startTimeoutMs);
    ASSERT_FALSE(report.isEmpty()) << standardError().toStdString();
    for (auto secret = secrets.begin(); secret != secrets.end(); ++secret)
        EXPECT_EQ(report.value(secret.key()), secret.value()) << secret.key().toStdString();
    EXPECT_EQ(report.value("tabName"), "Project A");
    // Has to be read while the tab still runs, thus before quit(): the entry is of no use once the
    // process has ended.
    QFile commandLine(QString("/proc/%1/cmdline").arg(process->processId()));
    ASSERT_TRUE(commandLine.open(QIODevice::ReadOnly));
    const QByteArray readable = commandLine.readAll();
    // "/s/key" stands for "serverAddr", whose host and port also appear in "sdkAddr" and so prove
    // nothing.
    for (const char* secret : {"tok-demo", "LC_SID", "/s/key", "iot-token", "key-of-tab"})
        EXPECT_FALSE(readable.contains(secret)) << secret;
    home.quit();
    EXPECT_EQ(finished(), 0);

    struct Case {
        QByteArray input;
        const char* reason;
    };
    // The last input is one byte over the limit, 65537 against 65536. Blanks alone are no JSON
    // object either, so the reason expected there also shows that the length is judged first.
    const Case cases[] = {
        {"", "the session on standard input is no JSON object"},
        {R"({"token": 7})", "the session's \"token\" is no text"},
        {QByteArray(NWUTILITY::kMaxTabSecretsBytes + 1, ' '), "longer than 65536 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        start({argumentText(argument)});
        process->write(c.input);
        process->closeWriteChannel();
        // main returns -1, of which the system keeps the low eight bits: 255.
        EXPECT_EQ(finished(), 255);
        const QString error = standardError();
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
    }
}

TEST_F(EditorTab, KeysGivenAmissReadAsEmptyAndOptionalOnesStayUnset) {
    TabHomeChannel home{"zk-editortab-"};
    configure({{"plugDll", QJsonArray{ZK_TAB_PLUG_WINDOW}}});
    // 10.5 is no whole number and "30" is a text, so both give 0. The 2 in "subProj" empties the
    // whole list instead of leaving "p1". "ShowLatter" is not read from the argument at all.
    start({argumentText({{"ipcServer", home.name()},
                         {"tabName", 7},
                         {"x", 10.5},
                         {"y", "30"},
                         {"w", 100},
                         {"h", 60},
                         {"subProj", QJsonArray{"p1", 2}},
                         {"ShowLatter", "false"}})});
    const QJsonObject report = home.report(startTimeoutMs);
    ASSERT_FALSE(report.isEmpty()) << standardError().toStdString();
    EXPECT_EQ(report.value("tabName"), "");
    EXPECT_EQ(report.value("token"), "");
    EXPECT_EQ(report.value("x"), 0);
    EXPECT_EQ(report.value("y"), 0);
    EXPECT_EQ(report.value("w"), 100);
    EXPECT_EQ(report.value("subProj"), QJsonArray());
    EXPECT_EQ(report.value("ShowLatter"), "true");
    // isNull() is false for a key the report lacks, which would be undefined, so the plug-in has
    // to name each key and give null for it.
    for (const char* key : {"epId", "iotUrl", "iotToken", "tabKey"}) EXPECT_TRUE(report.value(key).isNull()) << key;
    // The configuration here holds only "plugDll": the absent settings convert to false and 0, and
    // no resource file is registered.
    EXPECT_EQ(report.value("FullScreen"), false);
    EXPECT_EQ(report.value("Margins"), 0);
    EXPECT_EQ(report.value("resource"), "");
    home.quit();
    EXPECT_EQ(finished(), 0);
}

TEST_F(EditorTab, PluginThatFailsToLoadOrStartStopsTheRestAndEndsTheTabSayingWhy) {
    struct Case {
        QString plugin;
        QString reason;  // after "cannot load plug-in <file>: "
    };
    // The loader's own words for a missing file are not pinned down, so the first reason is empty.
    // In the second, the text after the last colon is the plug-in's own warning, caught by
    // LastWarning and appended to the manager's reason.
    const Case cases[] = {
        {at("missing-plugin.so"), ""},
        {ZK_TAB_PLUG_REFUSES, "the plug-in did not start: no licence for this machine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plugin.toStdString());
        // Both cases share one folder; a journal left by the first could otherwise show up in the
        // second comparison.
        QFile::remove(at("journal.txt"));
        configure({{"plugDll", QJsonArray{ZK_TAB_PLUG_A, c.plugin, ZK_TAB_PLUG_C}}});
        start({argumentText({{"tabName", "t"}})});
        // A refused plug-in ends the tab with 0, unlike a bad argument or configuration, which
        // give 255.
        EXPECT_EQ(finished(), 0);
        // The failing plug-in stands between A and C, so A's single line shows that loading went
        // in order and stopped before C.
        EXPECT_EQ(fileText(at("journal.txt")), "tab_test_plug_a.Init\n");
        const QString said = "cannot load plug-in " + c.plugin + ": " + c.reason;
        const QString error = standardError();
        EXPECT_TRUE(error.contains("HalvoEditorTab: " + said)) << error.toStdString();
        EXPECT_TRUE(logText().contains(said)) << logText().toStdString();
    }
}

TEST_F(EditorTab, AConfigurationThatCannotDriveTheTabEndsItWithTheReason) {
    struct Case {
        const char* content;  // null: no file
        const char* reason;
    };
    const Case cases[] = {
        {nullptr, "cannot read "},
        {"{\"plugDll\": [", " is no JSON: "},
        {"[\"plugDll\"]", " holds no JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Makes the case without a file hold wherever it stands in the table.
        QFile::remove(at("appConfig.json"));
        // No file differs from an empty one, which would open and then fail as no JSON.
        if (c.content) {
            QFile file(at("appConfig.json"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        start({argumentText({{"tabName", "t"}})});
        EXPECT_EQ(finished(), 255);
        const QString error = standardError();
        EXPECT_TRUE(error.contains(at("appConfig.json")) && error.contains(c.reason)) << error.toStdString();
        EXPECT_TRUE(logText().contains(c.reason));
    }
}

TEST_F(EditorTab, WithoutADisplayItSaysSoAndEndsWithoutACrashReport) {
    configure({{"plugDll", QJsonArray{ZK_TAB_PLUG_WINDOW}}});
    struct Case {
        QStringList environment;
        const char* reason;
    };
    // A bare name takes the variable out of the environment, NAME=value sets it. QT_QPA_PLATFORM
    // has to go in both cases, since a platform other than xcb would skip the check.
    const Case cases[] = {
        {{"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY"}, "no display: DISPLAY is not set"},
        {{"DISPLAY=:4711", "QT_QPA_PLATFORM"}, "no display: cannot connect to :4711"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        start({argumentText({{"tabName", "t"}})}, c.environment);
        // The log is not looked at here: it is opened by the application object, which is not yet
        // created when main returns 1.
        EXPECT_EQ(finished(), 1);
        const QString error = standardError();
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        // The crash reporter is already installed at this point, so a toolkit abort for want of a
        // display would leave a dump here.
        EXPECT_TRUE(QDir(at("tmp")).entryList({"*.dmp"}, QDir::Files).isEmpty());
    }
}

TEST_F(EditorTab, MalformedArgumentIsRefusedWithItsReason) {
    struct Case {
        QStringList arguments;
        const char* reason;
    };
    // The count includes the program path: no argument makes 1 and two make 3, where 2 is needed.
    // The other two cases pass the count and fail at parsing and at the object check.
    const Case cases[] = {
        {{}, "args count not equal 2"},
        {{"{}", "{}"}, "args count not equal 2"},
        {{"{\"tabName\":"}, "args json parse error "},
        {{"[1, 2]"}, "args json is not an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Needs no appConfig.json, because the argument is judged before the configuration is
        // opened.
        start(c.arguments);
        EXPECT_EQ(finished(), 255);
        const QString error = standardError();
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        EXPECT_TRUE(error.contains("Usage: HalvoEditorTab")) << error.toStdString();
        EXPECT_TRUE(logText().contains(c.reason));
    }
    // Help is answered before the display check and goes to standard output, while a refusal
    // prints the usage on standard error.
    start({"--help"});
    EXPECT_EQ(finished(), 0);
    EXPECT_TRUE(process->readAllStandardOutput().startsWith("Usage: HalvoEditorTab ARGUMENT"));
}

TEST_F(EditorTab, CrashLeavesItsReportInTheTemporaryFolder) {
    configure({{"plugDll", QJsonArray{ZK_TAB_PLUG_CRASH}}});
    start({argumentText({{"tabName", "t"}})});
    EXPECT_EQ(finished(), -1);
    // finished() gives -1 for a timeout as well; the exit status tells a real crash from a tab
    // that hung.
    EXPECT_EQ(process->exitStatus(), QProcess::CrashExit);
    const QStringList reports = QDir(at("tmp")).entryList({"*_HalvoEditorTab.dmp"}, QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    // The time in the name differs from run to run, so only the length is compared: 14 digits and
    // the 19 characters of "_HalvoEditorTab.dmp" make 33.
    EXPECT_EQ(reports[0].size(), QString("20220203090507_HalvoEditorTab.dmp").size());
    // Signal 11 is SIGSEGV on Linux.
    EXPECT_TRUE(fileText(at("tmp/" + reports[0])).contains("signal 11"));
}

}  // namespace
