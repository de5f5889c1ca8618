// The queue running the real converter, started from the test program's folder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QUuid>

#include <csignal>
#include <vector>

#include "conversion/client/CVXMConvertMgr.h"
#include "conversion/protocol/ConvertProtocol.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"
#include "testing/TempDir.h"

using VXMConvertCommon::CVXMConvertMgr;

namespace {

struct State
{
    QString uid;
    QString file;
    int state;
};

QString freshUid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The process id of the converter whose launch argument names the session; 0
// when none runs.
pid_t converterOf(const QString& session) {
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number) continue;
        QFile cmdline("/proc/" + entry + "/cmdline");
        if (!cmdline.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = cmdline.readAll();
        if (text.contains("VXMConverter") && text.contains(session.toUtf8())) return pid;
    }
    return 0;
}

// Stops the session's converter once it listens, so that the client connects
// and hands it the request it will never answer; 0 when that did not happen.
pid_t stopWhenListening(const QString& session) {
    pid_t pid = 0;
    QString reason;
    const QString socketFile = ConvertProtocol::converterServerName(session, reason);
    const auto listening = [&] {
        pid = converterOf(session);
        return pid != 0 && QFileInfo::exists(socketFile);
    };
    if (!waitUntil(listening, 60000)) return 0;
    kill(pid, SIGSTOP);
    return pid;
}

class ConvertMgr : public ::testing::Test
{
protected:
    void SetUp() override {
        qtTestApp();
        mgr.Init();
        QObject::connect(&mgr, &CVXMConvertMgr::sigConvertVxmStateNty,
                         [this](const QString& uid, const QString& file, int state) {
                             states.push_back({uid, file, state});
                         });
    }
    void TearDown() override { mgr.UnInit(); }

    // Until the session of the uid ended: its converter is gone and its
    // trailing failure arrived.
    bool waitForEnd(const QString& uid, int timeoutMs = 60000) {
        return waitUntil([&] { return trailing(uid) > 0 && converterOf(uid) == 0; }, timeoutMs);
    }
    int trailing(const QString& uid) const {
        int count = 0;
        for (const State& state : states) count += state.uid == uid && state.file.isEmpty() && state.state == 3;
        return count;
    }
    // The states of the uid that carry its file, in order.
    std::vector<int> statesOf(const QString& uid) const {
        std::vector<int> result;
        for (const State& state : states)
            if (state.uid == uid && !state.file.isEmpty()) result.push_back(state.state);
        return result;
    }
    // A converter stopped once it listens may have said it was converting
    // before the stop came, but never a final state.
    bool endedUnfinished(const QString& uid) const {
        const std::vector<int> got = statesOf(uid);
        return got.empty() || got == std::vector<int>{1};
    }
    size_t firstIndexOf(const QString& uid) const {
        for (size_t i = 0; i < states.size(); ++i)
            if (states[i].uid == uid) return i;
        return states.size();
    }

    CVXMConvertMgr mgr;
    std::vector<State> states;
    TempDir inputs{"zk-convert-client"};
};

}  // namespace

TEST_F(ConvertMgr, AConversionReportsItsStatesThenTheSessionEnd) {
    const QString uid = freshUid();
    mgr.ConvertFBX(uid, ZK_FBX_MODEL);
    ASSERT_TRUE(waitForEnd(uid));
    // Converted, or failed in the import itself while the model database has
    // no importer of the format registered.
    const std::vector<int> got = statesOf(uid);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], 1);
    EXPECT_TRUE(got[1] == 2 || got[1] == 3) << got[1];
    EXPECT_EQ(states.front().file, ZK_FBX_MODEL);
    // The socket's end and the process's end are one session end.
    EXPECT_EQ(trailing(uid), 1);
}

TEST_F(ConvertMgr, QueuedConversionsRunOneAfterTheOther) {
    const QStringList uids = {freshUid(), freshUid(), freshUid()};
    mgr.ConvertDwg(uids[0], QString::fromStdString(inputs.file("none.dwg")));
    mgr.ConvertVxm(uids[1], QString::fromStdString(inputs.file("none.vxm")), 3);
    mgr.ConvertFBX(uids[2], QString::fromStdString(inputs.file("none.fbx")));
    QMap<QString, QString> reasons;
    QObject::connect(&mgr, &CVXMConvertMgr::sigConvertFailReason,
                     [&](const QString& uid, const QString& reason) { reasons.insert(uid, reason); });
    EXPECT_TRUE(mgr.isVxmConverting());
    for (const QString& uid : uids) ASSERT_TRUE(waitForEnd(uid)) << uid.toStdString();
    EXPECT_EQ(reasons.value(uids[0]), "onConvertDwg file not exist. file: " + QString::fromStdString(inputs.file("none.dwg")));
    EXPECT_TRUE(reasons.value(uids[2]).startsWith("onConvertFBX file not exist. file: "));
    for (const QString& uid : uids) EXPECT_EQ(statesOf(uid), std::vector<int>{3});
    // Each one was heard of only after the final state of the one before.
    EXPECT_LT(firstIndexOf(uids[0]), firstIndexOf(uids[1]));
    EXPECT_LT(firstIndexOf(uids[1]), firstIndexOf(uids[2]));
    EXPECT_FALSE(mgr.isVxmConverting());
}

TEST_F(ConvertMgr, TwoConversionsOfOneUidEachReachTheirOwnConverterOneAfterTheOther) {
    const QString uid = freshUid();
    const QString file = QString::fromStdString(inputs.file("none.dwg"));
    QStringList reasons;
    QObject::connect(&mgr, &CVXMConvertMgr::sigConvertFailReason, [&](const QString& from, const QString& reason) {
        if (from == uid) reasons.append(reason);
    });
    mgr.ConvertDwg(uid, file);
    mgr.ConvertDwg(uid, file);
    // Converters of one session name share its socket and its lock: the
    // second starts once the first is done, and both requests are served.
    ASSERT_TRUE(waitUntil([&] { return statesOf(uid).size() >= 2 && converterOf(uid) == 0; }, 60000))
        << statesOf(uid).size();
    EXPECT_EQ(statesOf(uid), (std::vector<int>{3, 3}));
    // Both requests reached a converter, which named the missing file.
    ASSERT_EQ(reasons.size(), 2);
    for (const QString& reason : reasons) EXPECT_EQ(reason, "onConvertDwg file not exist. file: " + file);
}

TEST_F(ConvertMgr, AConverterThatDiesMidJobFailsItAndTheQueueGoesOn) {
    QtMessageCapture messages;
    const QString killed = freshUid();
    const QString next = freshUid();
    mgr.ConvertFBX(killed, ZK_FBX_MODEL);
    mgr.ConvertDwg(next, QString::fromStdString(inputs.file("none.dwg")));
    const pid_t pid = stopWhenListening(killed);
    ASSERT_NE(pid, 0);
    ASSERT_TRUE(waitUntil([&] { return messages.count("连接成功") > 0; }, 60000));
    kill(pid, SIGKILL);
    ASSERT_TRUE(waitForEnd(killed));
    ASSERT_TRUE(waitForEnd(next));
    EXPECT_TRUE(endedUnfinished(killed));
    EXPECT_EQ(trailing(killed), 1);
    EXPECT_LT(firstIndexOf(killed), firstIndexOf(next));
    EXPECT_EQ(statesOf(next), std::vector<int>{3});
}

TEST_F(ConvertMgr, CancellingEndsTheRunningConverterAndLaterRequestsRun) {
    QtMessageCapture messages;
    const QString cancelled = freshUid();
    const QString waiting = freshUid();
    mgr.ConvertFBX(cancelled, ZK_FBX_MODEL);
    mgr.ConvertVxm(waiting, QString::fromStdString(inputs.file("none.vxm")), 0);
    const pid_t pid = stopWhenListening(cancelled);
    ASSERT_NE(pid, 0);
    ASSERT_TRUE(waitUntil([&] { return messages.count("连接成功") > 0; }, 60000));
    mgr.CancleAllConvert();
    EXPECT_FALSE(mgr.isVxmConverting());
    // The ended session's converter, stopped, does not answer the request to
    // quit and is killed.
    ASSERT_TRUE(waitUntil([&] { return converterOf(cancelled) == 0; }, 30000));

    const QString later = freshUid();
    mgr.ConvertDwg(later, QString::fromStdString(inputs.file("none.dwg")));
    ASSERT_TRUE(waitForEnd(later));
    EXPECT_EQ(statesOf(later), std::vector<int>{3});
    EXPECT_TRUE(endedUnfinished(cancelled));
    EXPECT_EQ(firstIndexOf(waiting), states.size());
}
