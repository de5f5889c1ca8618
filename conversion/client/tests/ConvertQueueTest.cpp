// The queue without a worker: requests are seen as the signals to the worker,
// states are fed to the manager's slots as the worker would send them.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "conversion/client/CVXMConvertMgr.h"
#include "testing/qt/QtTestApp.h"

using VXMConvertCommon::CVXMConvertMgr;

namespace {

// Init is not called, so no converter starts and the spies are the only receivers of the request
// signals.
struct Queue
{
    Queue() { qtTestApp(); }

    // Calls the private slot by name through the meta-object system. The manager lives on the
    // calling thread, so the slot has run when this returns; a misspelt name fails the assertion.
    void state(const char* slot, const QString& uid, const QString& file, int state) {
        ASSERT_TRUE(QMetaObject::invokeMethod(&mgr, slot, Q_ARG(QString, uid), Q_ARG(QString, file), Q_ARG(int, state)));
    }
    void sessionEnded(const QString& uid) {
        ASSERT_TRUE(QMetaObject::invokeMethod(&mgr, "onSessionDisonnected", Q_ARG(QString, uid)));
    }
    // The uids handed to the worker, in order, of every kind.
    QStringList started() const {
        // Grouped by kind, project data first, then DWG, then FBX, and in order only within a
        // kind: an FBX "a" started before a DWG "c" gives {c, a}.
        QStringList uids;
        for (const QSignalSpy* spy : {&vxm, &dwg, &fbx})
            for (const QList<QVariant>& call : *spy) uids.append(call.at(0).toString());
        return uids;
    }

    // Declared before the spies, which attach to it as they are constructed.
    CVXMConvertMgr mgr;
    QSignalSpy vxm{&mgr, &CVXMConvertMgr::sigConvertVxm};
    QSignalSpy dwg{&mgr, &CVXMConvertMgr::sigConvertDwg};
    QSignalSpy fbx{&mgr, &CVXMConvertMgr::sigConvertFBX};
    QSignalSpy cancel{&mgr, &CVXMConvertMgr::sigCancleConvert};
    QSignalSpy states{&mgr, &CVXMConvertMgr::sigConvertVxmStateNty};
};

}  // namespace

TEST(ConvertQueue, RunsOneAtATimeAndMovesOnAtAFinalStateOrSessionEnd) {
    Queue queue;
    queue.mgr.ConvertVxm("a", "/a.vxm", 3);
    queue.mgr.ConvertVxm("b", "/b.vxm", 0);
    queue.mgr.ConvertVxm("c", "/c.vxm", 1);
    ASSERT_EQ(queue.vxm.count(), 1);
    EXPECT_EQ(queue.vxm.at(0), (QList<QVariant>{"a", "/a.vxm", 3}));

    // State 1 is not final, so "a" keeps its place and "b" waits; state 2 below removes "a" and
    // starts "b".
    queue.state("onConvertVxmNty", "a", "/a.vxm", 1);
    EXPECT_EQ(queue.vxm.count(), 1);
    queue.state("onConvertVxmNty", "a", "/a.vxm", 2);
    ASSERT_EQ(queue.vxm.count(), 2);
    EXPECT_EQ(queue.vxm.at(1), (QList<QVariant>{"b", "/b.vxm", 0}));
    // The next one is requested before the users hear of the final state.
    EXPECT_EQ(queue.states.count(), 2);

    // No final state came for "b", so the session end itself removes it, starts "c" and is
    // reported as state 3 with an empty file.
    queue.sessionEnded("b");
    ASSERT_EQ(queue.vxm.count(), 3);
    EXPECT_EQ(queue.vxm.at(2).at(0), "c");
    EXPECT_EQ(queue.states.last(), (QList<QVariant>{"b", "", 3}));
}

TEST(ConvertQueue, AStateOfAnUnknownUidIsPassedOnAndLeavesTheQueue) {
    Queue queue;
    queue.mgr.ConvertDwg("a", "/a.dwg");
    queue.mgr.ConvertFBX("b", "/b.fbx");
    // State 3 is final, but no entry matches "gone", so the running flag stays set and "a" is not
    // requested a second time.
    queue.state("onConvertFBXNty", "gone", "", 3);
    queue.sessionEnded("gone");
    EXPECT_EQ(queue.started(), QStringList{"a"});
    ASSERT_EQ(queue.states.count(), 2);
    EXPECT_EQ(queue.states.at(0), (QList<QVariant>{"gone", "", 3}));

    // A failure moves the queue on just as a success does.
    queue.state("onConvertDwgNty", "a", "/a.dwg", 3);
    EXPECT_EQ(queue.started(), (QStringList{"a", "b"}));
}

TEST(ConvertQueue, IsVxmConvertingWhileAnyQueuedItemIsProjectData) {
    Queue queue;
    queue.mgr.ConvertDwg("a", "/a.dwg");
    queue.mgr.ConvertFBX("b", "/b.fbx");
    EXPECT_FALSE(queue.mgr.isVxmConverting());
    queue.mgr.ConvertVxm("c", "/c.vxm", 0);
    EXPECT_TRUE(queue.mgr.isVxmConverting());
    // These two final states bring "c" to the front. It is now running rather than waiting, and
    // still counts until its own final state.
    queue.state("onConvertDwgNty", "a", "/a.dwg", 2);
    queue.state("onConvertFBXNty", "b", "/b.fbx", 2);
    EXPECT_TRUE(queue.mgr.isVxmConverting());
    queue.state("onConvertVxmNty", "c", "/c.vxm", 3);
    EXPECT_FALSE(queue.mgr.isVxmConverting());
}

TEST(ConvertQueue, CancellingEndsTheRunningSessionAndEmptiesTheQueue) {
    Queue queue;
    // With nothing queued there is no session to name, so no cancel signal is sent.
    queue.mgr.CancleAllConvert();
    EXPECT_EQ(queue.cancel.count(), 0);

    queue.mgr.ConvertFBX("a", "/a.fbx");
    queue.mgr.ConvertVxm("b", "/b.vxm", 0);
    queue.mgr.CancleAllConvert();
    ASSERT_EQ(queue.cancel.count(), 1);
    EXPECT_EQ(queue.cancel.at(0).at(0), "a");
    EXPECT_FALSE(queue.mgr.isVxmConverting());
    // Neither the running "a" nor the waiting "b" is reported; the session end that would follow
    // for "a" comes from a worker, and none is connected.
    EXPECT_EQ(queue.states.count(), 0);

    // The running flag is clear: the next request starts at once.
    queue.mgr.ConvertDwg("c", "/c.dwg");
    ASSERT_EQ(queue.dwg.count(), 1);
    EXPECT_EQ(queue.dwg.at(0).at(0), "c");
}

TEST(ConvertQueue, CancellingOneConversionLeavesTheOthersQueued) {
    Queue queue;
    queue.mgr.ConvertFBX("a", "/a.fbx");
    queue.mgr.ConvertVxm("b", "/b.vxm", 0);
    queue.mgr.ConvertDwg("c", "/c.dwg");
    EXPECT_FALSE(queue.mgr.CancelConvert("unknown"));

    // A waiting one leaves without touching the running session.
    ASSERT_TRUE(queue.mgr.CancelConvert("b"));
    // "b" was at index 1 behind the running "a", so no session is told to quit, but its failure is
    // still reported.
    EXPECT_EQ(queue.cancel.count(), 0);
    EXPECT_FALSE(queue.mgr.isVxmConverting());
    ASSERT_EQ(queue.states.count(), 1);
    EXPECT_EQ(queue.states.at(0), (QList<QVariant>{"b", QString(), 3}));
    EXPECT_EQ(queue.started(), QStringList({"a"}));

    // The running one has its session ended, and the next starts.
    ASSERT_TRUE(queue.mgr.CancelConvert("a"));
    ASSERT_EQ(queue.cancel.count(), 1);
    EXPECT_EQ(queue.cancel.at(0).at(0), "a");
    ASSERT_EQ(queue.dwg.count(), 1);
    EXPECT_EQ(queue.dwg.at(0).at(0), "c");
    // Only the size is compared, since started() would list the DWG "c" ahead of the FBX "a" that
    // ran first.
    EXPECT_EQ(queue.started().size(), 2);
    // "a" left the queue when it was cancelled, so a second cancel finds no entry.
    EXPECT_FALSE(queue.mgr.CancelConvert("a"));
}
