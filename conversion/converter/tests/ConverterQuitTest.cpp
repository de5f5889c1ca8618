#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <sys/prctl.h>
#include <sys/wait.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <future>
#include <string>

#include "conversion/protocol/ConvertMessages.h"
#include "testing/LoopbackHttpServer.h"
#include "testing/conversion/ConversionFixtures.h"
#include "testing/conversion/ConverterPeer.h"
#include "testing/conversion/ConverterProgram.h"
#include "platform/os/RuntimePaths.h"
#include "testing/qt/QtTestApp.h"

using ConvertProtocol::ConvertRequest;

namespace {

// A converter that listens, with its peer connected.
struct Running
{
    Running() {
        qtTestApp();
        converter.start({launchArgument(session)});
        EXPECT_TRUE(peer.connectTo(ConverterProgram::serverName(session)));
    }

    QString session = freshSessionName();
    ConverterProgram converter{ZK_VXMCONVERTER};
    ConverterPeer peer;
};

// A converter with its peer connected and a local BIM project to convert,
// whose native-model job's download its service holds until the test lets it go.
struct HeldDownload
{
    HeldDownload() {
        qtTestApp();
        EXPECT_TRUE(service.isOpen());
        std::string reason;
        EXPECT_TRUE(MakeLocalProject(converter.dataRoot(), bim, "BIM", reason)) << reason;
        converter.start({launchArgument(session, QString::fromStdWString(service.baseUri()), "tok")});
        EXPECT_TRUE(peer.connectTo(ConverterProgram::serverName(session)));
    }
    ~HeldDownload() { Release(); }

    void Release() {
        if (!releasedOnce) release.set_value();
        releasedOnce = true;
    }

    std::promise<void> release;
    bool releasedOnce = false;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> held{0};
    LoopbackHttpServer service{[gate = released, this](web::http::http_request request) {
        if (request.relative_uri().path().find("project/find") != std::string::npos) {
            ++held;
            gate.wait();
        }
        request.reply(web::http::status_codes::NotFound);
    }};
    const QString session = freshSessionName();
    ConverterProgram converter{ZK_VXMCONVERTER};
    const QString bim = freshSessionName();
    ConverterPeer peer;
};

// While it lives, the test process adopts the processes its children leave
// behind, so that it can wait for one's end and read how it ended.
struct AdoptingOrphans
{
    AdoptingOrphans() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~AdoptingOrphans() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
    AdoptingOrphans(const AdoptingOrphans&) = delete;
    AdoptingOrphans& operator=(const AdoptingOrphans&) = delete;
};

bool processGone(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    // A zombie has ended; only its parent's reaping is left.
    const QByteArray fields = stat.readAll();
    return fields.mid(fields.lastIndexOf(')') + 2, 1) == "Z";
}

}  // namespace

TEST(ConverterQuit, EndsAtOnceWhenItsLastClientLeavesIdle) {
    Running run;
    run.peer.disconnectFromServer();
    ASSERT_TRUE(run.converter.waitForExit(10000));
    EXPECT_EQ(run.converter.process().exitCode(), 0);
    EXPECT_TRUE(run.converter.logText().contains("Last socket disconnect, Convert process quit."));
}

TEST(ConverterQuit, ARequestWithoutMarkerLeavesItIdle) {
    Running run;
    run.peer.send({{"uid", "u"}, {"vxmFile", "/no/such.vxm"}});
    run.peer.disconnectFromServer();
    ASSERT_TRUE(run.converter.waitForExit(10000));
    EXPECT_TRUE(run.converter.logText().contains("Last socket disconnect"));
    EXPECT_FALSE(run.converter.logText().contains("file not exist"));
}

TEST(ConverterQuit, AnUnreadablePayloadIsLoggedAndItGoesOnWaiting) {
    Running run;
    run.peer.sendBytes(ConvertProtocol::makeFrame("{not json"));
    run.peer.send(ConvertRequest::vxm(freshSessionName(), "/no/such.vxm", 0).toJson());
    ASSERT_TRUE(run.peer.waitForReplies(1));
    EXPECT_EQ(run.peer.replies().front().state, 3);
    EXPECT_TRUE(run.converter.logText().contains("parseError "));
}

TEST(ConverterQuit, EndsTwoSecondsAfterItsFinalReplyAlsoWhenTheClientLeftWhileBusy) {
    HeldDownload run;
    auto& converter = run.converter;
    run.peer.send(ConvertRequest::zkg(run.session, run.bim, {freshSessionName()}, false).toJson());
    ASSERT_TRUE(run.peer.waitForReplies(1)) << converter.logText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return run.held > 0; }, 30000));
    run.peer.disconnectFromServer();

    const bool left = waitUntil([&] { return converter.logText().contains("socket disconnected"); }, 30000);
    EXPECT_TRUE(left);
    EXPECT_EQ(converter.process().state(), QProcess::Running);
    run.Release();
    ASSERT_TRUE(left);
    ASSERT_TRUE(waitUntil([&] { return converter.logText().contains("download bim proj failed"); }, 30000));
    // The final reply starts a quit timer of 2000 ms; the process is still there meanwhile.
    EXPECT_FALSE(converter.waitForExit(500));
    ASSERT_TRUE(converter.waitForExit(10000));
    EXPECT_EQ(converter.process().exitCode(), 0);
    EXPECT_FALSE(converter.logText().contains("Last socket disconnect"));
}

TEST(ConverterQuit, ARequestAfterAFinalReplyRunsAndTheQuitWaitsForItsFinalReply) {
    HeldDownload run;
    auto& converter = run.converter;
    auto& peer = run.peer;
    peer.send(ConvertRequest::vxm(freshSessionName(), "/no/such.vxm", 0).toJson());
    ASSERT_TRUE(peer.waitForReplies(1));
    EXPECT_EQ(peer.replies().front().state, 3);
    peer.send(ConvertRequest::zkg(run.session, run.bim, {freshSessionName()}, false).toJson());
    ASSERT_TRUE(waitUntil([&] { return run.held > 0; }, 30000)) << converter.logText().toStdString();
    // Past the first reply's quit time the second conversion still runs.
    EXPECT_FALSE(converter.waitForExit(3000));
    run.Release();
    ASSERT_TRUE(peer.waitForReplies(3)) << converter.logText().toStdString();
    EXPECT_EQ(peer.replies().back().state, 3);
    ASSERT_TRUE(converter.waitForExit(10000));
    EXPECT_EQ(converter.process().exitCode(), 0);
}

TEST(ConverterQuit, WithoutClientItRunsUntilAskedToQuit) {
    qtTestApp();
    ConverterProgram converter(ZK_VXMCONVERTER);
    converter.start({launchArgument(freshSessionName())});
    ASSERT_TRUE(waitUntil([&] { return converter.logText().contains("App construct"); }, 30000));
    EXPECT_FALSE(converter.waitForExit(1500));
    ASSERT_EQ(kill(pid_t(converter.process().processId()), SIGTERM), 0);
    ASSERT_TRUE(converter.waitForExit(10000));
    EXPECT_EQ(converter.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(converter.process().exitCode(), 0);
    EXPECT_TRUE(converter.logText().contains("Quit requested, Convert process quit."));
    EXPECT_TRUE(converter.logText().contains("App destruct"));
}

TEST(ConverterQuit, EndsWhenTheProcessThatStartedItIsGone) {
    qtTestApp();
    ConverterProgram converter(ZK_VXMCONVERTER);
    // The converter, once its shell has ended, is the test's own to wait for.
    AdoptingOrphans adopting;
    // A shell starts the converter in the background (its standard error kept
    // in its folder), prints its process id, and ends once the converter's log
    // shows it has read who its parent is (at most 30 s), printing "started"
    // when it did.
    const char* script =
        "\"$0\" \"$1\" </dev/null >/dev/null 2>\"$2\"/stderr & echo $!; n=0; "
        "while [ $n -lt 300 ] && ! grep -qs 'App construct' \"$2\"/Log/VXMConvert/*; do sleep 0.1; n=$((n+1)); done; "
        "grep -qs 'App construct' \"$2\"/Log/VXMConvert/* && echo started";
    QProcess shell;
    shell.start("/bin/sh", {"-c", script, converter.folder() + "/VXMConverter", launchArgument(freshSessionName()),
                            converter.folder()});
    ASSERT_TRUE(shell.waitForFinished(40000));
    const QList<QByteArray> printed = shell.readAllStandardOutput().split('\n');
    const pid_t pid = pid_t(printed.value(0).trimmed().toLongLong());
    ASSERT_GT(pid, 0);
    int status = 0;
    const bool ended = waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 30000);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    // The log and standard error of a converter that has ended are complete.
    QFile stderrFile(converter.folder() + "/stderr");
    const QByteArray standardError = stderrFile.open(QIODevice::ReadOnly) ? stderrFile.readAll() : QByteArray();
    const QString log = converter.logText();
    const std::string report = log.toStdString() + "\nstandard error:\n" + standardError.toStdString();
    ASSERT_EQ(printed.value(1).trimmed(), "started") << report;
    ASSERT_TRUE(ended) << report;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << report;
    EXPECT_EQ(WEXITSTATUS(status), 0) << report;
    EXPECT_TRUE(log.contains("Parent process gone, Convert process quit.")) << report;
    EXPECT_TRUE(log.contains("App destruct")) << report;
}

TEST(ConverterQuit, EndsWhenTheProcessThatStartedItEndedBeforeItsStart) {
    qtTestApp();
    ConverterProgram converter(ZK_VXMCONVERTER);
    // The shell's background child waits until the shell has ended, and only
    // then becomes the converter: it starts already adopted.
    const char* script =
        "p=$$; ( while kill -0 $p 2>/dev/null; do :; done; exec \"$0\" \"$1\" </dev/null >/dev/null 2>&1 ) & "
        "echo $!";
    QProcess shell;
    shell.start("/bin/sh", {"-c", script, converter.folder() + "/VXMConverter", launchArgument(freshSessionName())});
    ASSERT_TRUE(shell.waitForFinished(40000));
    const qint64 pid = shell.readAllStandardOutput().trimmed().toLongLong();
    ASSERT_GT(pid, 0);
    const bool gone = waitUntil([&] { return processGone(pid); }, 30000);
    if (!gone) kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(gone);
    ASSERT_TRUE(waitUntil([&] { return converter.logText().contains("App destruct"); }, 10000));
    EXPECT_TRUE(converter.logText().contains("Parent process gone, Convert process quit."));
}

TEST(ConverterQuit, ASecondOfARunningSessionNameDoesNotStartAndOneAfterAKilledOneDoes) {
    qtTestApp();
    const QString session = freshSessionName();
    ConverterProgram first(ZK_VXMCONVERTER);
    first.start({launchArgument(session)});
    ConverterPeer firstPeer;
    ASSERT_TRUE(firstPeer.connectTo(ConverterProgram::serverName(session)));
    // The socket carries the session name in the user's own runtime folder.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString((zkos::runtimeDir() / session.toStdString()).string())));

    // A second of the same session name leaves the first its socket.
    ConverterProgram second(ZK_VXMCONVERTER);
    second.start({launchArgument(session)});
    ASSERT_TRUE(second.waitForExit(30000)) << second.logText().toStdString();
    EXPECT_EQ(second.process().exitCode(), 1);
    EXPECT_TRUE(second.logText().contains("a converter of the session " + session + " is running"))
        << second.logText().toStdString();
    ConverterPeer peer;
    ASSERT_TRUE(peer.connectTo(ConverterProgram::serverName(session), 10000))
        << peer.socket().errorString().toStdString();
    const QString uid = freshSessionName();
    peer.send(ConvertRequest::vxm(uid, "/no/such.vxm", 0).toJson());
    ASSERT_TRUE(peer.waitForReplies(1));
    EXPECT_EQ(peer.replies().front().uid, uid);

    // One killed leaves its socket file; the next of the name takes it over.
    first.process().kill();
    ASSERT_TRUE(first.waitForExit(10000));
    ConverterProgram third(ZK_VXMCONVERTER);
    third.start({launchArgument(session)});
    ConverterPeer thirdPeer;
    ASSERT_TRUE(thirdPeer.connectTo(ConverterProgram::serverName(session), 30000))
        << third.logText().toStdString();
    thirdPeer.send(ConvertRequest::vxm(uid, "/no/such.vxm", 0).toJson());
    ASSERT_TRUE(thirdPeer.waitForReplies(1));
    EXPECT_EQ(thirdPeer.replies().front().state, 3);
    // Ending, it leaves neither its socket nor the session's lock behind.
    thirdPeer.disconnectFromServer();
    ASSERT_TRUE(third.waitForExit(10000));
    EXPECT_FALSE(QFileInfo::exists(ConverterProgram::serverName(session)));
    EXPECT_FALSE(std::filesystem::exists(zkos::runtimeDir() / ("VXMConverter-" + session.toStdString() + ".lock")));
}
