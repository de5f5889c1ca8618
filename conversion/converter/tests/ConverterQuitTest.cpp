#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>

#include "conversion/protocol/ConvertMessages.h"
#include "testing/conversion/ConverterPeer.h"
#include "testing/conversion/ConverterProgram.h"
#include "testing/qt/QtTestApp.h"

using ConvertProtocol::ConvertRequest;

namespace {

// A converter that listens, with its peer connected.
struct Running
{
    Running() {
        qtTestApp();
        converter.start({launchArgument(session)});
        EXPECT_TRUE(peer.connectTo(session));
    }

    QString session = freshSessionName();
    ConverterProgram converter{ZK_VXMCONVERTER};
    ConverterPeer peer;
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
    Running run;
    const QString uid = freshSessionName();
    run.peer.send(ConvertRequest::vxm(uid, "/no/such.vxm", 0).toJson());
    run.peer.disconnectFromServer();
    // The final reply starts a quit timer of 2000 ms; the process is still there meanwhile.
    ASSERT_TRUE(waitUntil([&] { return run.converter.logText().contains("file not exist. file: /no/such.vxm"); }, 30000));
    EXPECT_FALSE(run.converter.waitForExit(500));
    ASSERT_TRUE(run.converter.waitForExit(10000));
    EXPECT_EQ(run.converter.process().exitCode(), 0);
    EXPECT_FALSE(run.converter.logText().contains("Last socket disconnect"));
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
    // A shell starts the converter in the background and ends at once.
    QProcess shell;
    shell.start("/bin/sh", {"-c", "\"$0\" \"$1\" </dev/null >/dev/null 2>&1 & echo $!",
                            converter.folder() + "/VXMConverter", launchArgument(freshSessionName())});
    ASSERT_TRUE(shell.waitForFinished(10000));
    const qint64 pid = shell.readAllStandardOutput().trimmed().toLongLong();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(waitUntil([&] { return processGone(pid); }, 30000));
    ASSERT_TRUE(waitUntil([&] { return converter.logText().contains("App destruct"); }, 10000));
    EXPECT_TRUE(converter.logText().contains("Parent process gone, Convert process quit."));
}
