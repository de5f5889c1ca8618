/*
 * Drives the framework's command manager with small commands, jobs and observers that write what
 * they do into shared logs, and compares those logs with the expected order. The suite registers
 * its factories once, after the application object and the framework are set up. The manager lives
 * on from test to test, so SetUp clears the logs and TearDown takes the observers and jobs away
 * again. Direct calls and sent events take effect at once, while queued commands need a turn of
 * the event loop before their log can be checked.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QTimerEvent>
#include <QWidget>

#include <memory>
#include <vector>

#include "framework/kernel/CCommandEvent.h"
#include "framework/kernel/CCommandException.h"
#include "framework/kernel/CJobWork.h"
#include "framework/kernel/IBizMgr.h"
#include "framework/kernel/ICommand.h"
#include "framework/kernel/IFramework.h"
#include "framework/kernel/IJobHandler.h"
#include "framework/kernel/IPlugObserver.h"
#include "testing/qt/QtTestApp.h"

using namespace QORA;

namespace {

// What the commands of this test did, in order.
QStringList runs;
// Lets a running modal command ask for another one, then abort or finish.
struct ModalScript {
    // Empty means that the modal command asks for nothing while it runs.
    QString requestName;
    QVariant requestParam;
    // What the nested Exec answered; it starts as true so that a refusal shows as a change.
    bool requestResult = true;
    bool abort = false;
} script;
// Goes up and down with the Counted base, so 0 after a command means that its object has been
// destroyed.
int liveCommands = 0;

class Counted {
public:
    Counted() { ++liveCommands; }
    ~Counted() { --liveCommands; }
};

// Fails just for the parameter text "false", which lets a test choose the result; the run is
// logged either way.
class EchoCommand : public CModelCmdBase, Counted {
public:
    bool Execute() override {
        runs << "echo " + m_param.toString();
        return m_param.toString() != "false";
    }
};

// Logs before it throws, so the log proves that the command was entered. The text "inner" and the
// code 7 differ from what the manager throws on, which shows whose exception arrives.
class ThrowingCommand : public CModelCmdBase {
public:
    bool Execute() override {
        runs << "throw";
        throw CCommandException("inner", 7);
    }
};

// Reports a command type that the manager is expected to refuse; an "odd" entry in the log would
// show that it ran after all.
class OddTypeCommand : public CModelCmdBase {
public:
    int GetCmdType() override { return 2; }
    bool Execute() override {
        runs << "odd";
        return true;
    }
};

// Can be created by name like the commands, but is no command, so the refusal has to come from the
// type of the object.
class NotACommand : public IIReflectBase {};

// A modal command that follows `script` while it runs.
template <int Tag>
class ModalCommand : public CModelCmdBase {
public:
    int GetCmdType() override { return Modal; }
    // Logs its run, then, for Tag 1, follows the script: first the nested request, then the abort.
    // Tag 2 ignores the script and finishes, and so serves as the other command to ask for.
    bool Execute() override {
        const QString me = QString("modal%1").arg(Tag);
        runs << me + " " + m_param.toString();
        if (Tag == 1 && !script.requestName.isEmpty()) {
            const QString request = script.requestName;
            // Cleared before the nested call, so that a later run of the same command does not ask
            // again; the name is copied first for that reason.
            script.requestName.clear();
            script.requestResult = GetFramework()->GetCommandMgr()->Exec(request, script.requestParam);
        }
        if (Tag == 1 && script.abort) {
            // Works once: a run that follows the abort finds the flag down and ends normally.
            script.abort = false;
            throw CCommandException("abort", 1);
        }
        return true;
    }
};

// These factories are static because the registry borrows the pointers and the suite leaves them
// registered.
CReflectObject<EchoCommand> echo("ECHO");
CReflectObject<ThrowingCommand> throwing("THROW");
CReflectObject<OddTypeCommand> odd("ODD");
CReflectObject<NotACommand> notACommand("NOTACOMMAND");
CReflectObject<ModalCommand<1>> modal1("MODAL1");
CReflectObject<ModalCommand<2>> modal2("MODAL2");

class Handler : public IJobHandler {
public:
    // Keeps a reference to the list, so the list must outlive the handler; the fixture declares
    // heard before its handlers.
    Handler(QString name, QStringList& heard) : m_name(std::move(name)), m_heard(heard) {}
    void HandleEvent(QObject* watched, QEvent* event) override {
        // Other events that Qt sends are left out, so they cannot disturb the expected lists.
        // Timer events are recorded so that a test can show they did not arrive. A user event has
        // type 1000, hence entries such as "onX:X:1000".
        if (event->type() == QEvent::User || event->type() == QEvent::Timer)
            m_heard << m_name + ":" + watched->objectName() + ":" + QString::number(event->type());
    }

private:
    QString m_name;
    QStringList& m_heard;
};

QStringList jobLog;

// A job that finishes on its second user event.
class CountingJob : public CJobWork {
public:
    void Start(const QVariant& param) override {
        m_name = param.toString();
        jobLog << m_name + ".Start";
    }
    // The manager calls this for a finished job; together with the destructor's entry the log
    // tells an ended job from one that was dropped.
    void End() override { jobLog << m_name + ".End"; }
    void HandleEvent(QObject*, QEvent* event) override {
        if (event->type() != QEvent::User) return;
        jobLog << m_name + ".event";
        // Sets the flag and does no more: the job is not ended from inside its own event.
        if (++m_events == 2) m_bFinished = true;
    }
    ~CountingJob() override { jobLog << m_name + ".dtor"; }

private:
    QString m_name;
    int m_events = 0;
};

CReflectObject<CountingJob> countingJob("COUNTINGJOB");

class CommandMgr : public ::testing::Test {
protected:
    // Runs once for the suite. The application object comes first, as the framework is initialised
    // on top of it, and each factory is registered as version 1.0.
    static void SetUpTestSuite() {
        qtTestApp();
        GetFramework()->Init();
        for (IReflectObject* factory : std::vector<IReflectObject*>{&echo, &throwing, &odd, &notACommand, &modal1,
                                                                    &modal2, &countingJob})
            RegisterReflectObject(factory, 1, 0);
    }
    void SetUp() override {
        runs.clear();
        jobLog.clear();
        script = ModalScript();
        watchedX.setObjectName("X");
        watchedY.setObjectName("Y");
    }
    // Reset keeps the exclusive set, so the exclusive handler is removed by itself; left in, it
    // would silence the observers of the next test. The handlers are members of the fixture and
    // are about to be destroyed, so the manager must let go of them here. Processing events runs
    // what is still queued before the next test begins.
    void TearDown() override {
        commands->Reset();
        commands->RemoveExclusiveObserver(&exclusive);
        QCoreApplication::processEvents();
    }
    // sendEvent delivers before it returns, so the logs can be compared right after this call.
    void sendUser(QObject& to) {
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&to, &event);
    }

    ICommandMgr* commands = GetFramework()->GetCommandMgr();
    QObject watchedX;
    QObject watchedY;
    QStringList heard;
    Handler onX{"onX", heard};
    Handler onAll{"onAll", heard};
    Handler exclusive{"exclusive", heard};
};

// A false result comes from the command itself here, not from a refusal, as both runs are in the
// log.
TEST_F(CommandMgr, PlainCommandsGiveTheirResultAndAreDestroyedAfterwards) {
    EXPECT_TRUE(commands->Exec("ECHO", "a"));
    EXPECT_FALSE(commands->Exec("ECHO", "false"));
    EXPECT_EQ(liveCommands, 0);
    EXPECT_EQ(runs, QStringList({"echo a", "echo false"}));
}

TEST_F(CommandMgr, UnknownNamesOtherObjectsAndOtherTypesAreRefused) {
    // Four ways to fail with one message: no factory, a name that differs from "ECHO" in case, an
    // object that is no command, and a command of an unknown type.
    for (const char* name : {"NOSUCH", "echo", "NOTACOMMAND", "ODD"}) {
        EXPECT_FALSE(commands->Exec(name, {}));
        EXPECT_EQ(commands->LastError(), QString("no command ") + name);
    }
    EXPECT_TRUE(runs.isEmpty());
}

TEST_F(CommandMgr, AnAbortedPlainCommandThrowsTheStopException) {
    try {
        commands->Exec("THROW", {});
        FAIL() << "no exception";
    } catch (const CCommandException& stopped) {
        // The caller gets the manager's fixed text and code 0, not the "inner" and 7 that the
        // command threw.
        EXPECT_EQ(stopped.message(), "命令已经停止");
        EXPECT_EQ(stopped.code(), 0);
        EXPECT_STREQ(stopped.what(), "命令已经停止");
    }
    // The command's own reason is kept beside the fixed one.
    EXPECT_EQ(commands->LastError(), "THROW: inner");
}

TEST_F(CommandMgr, AsynExecRunsFromTheEventLoopAndSurvivesAnAbort) {
    EXPECT_TRUE(commands->AsynExec("ECHO", "later"));
    // True even for an unknown name: the answer tells that the request was taken, not that a
    // command exists for it.
    EXPECT_TRUE(commands->AsynExec("NOSUCH", {}));
    EXPECT_TRUE(commands->AsynExec("THROW", {}));
    // Still empty, so none of the three ran inside its AsynExec call.
    EXPECT_TRUE(runs.isEmpty());
    // Two entries are enough to wait for, as "NOSUCH" adds none. The abort of "THROW" must not
    // leave the event loop, where nobody could catch it.
    EXPECT_TRUE(waitUntil([] { return runs.size() == 2; }));
    EXPECT_EQ(runs, QStringList({"echo later", "throw"}));
}

// While modal command 1 runs it asks for another command; then it aborts or ends.
TEST_F(CommandMgr, ModalCommandsRecordTheNextRequestAndRunItAfterAnAbort) {
    // expectedLater lists the runs that follow the first "modal1 p1" once the event loop has
    // turned.
    struct Case {
        const char* name;
        QString request;
        bool abort;
        QStringList expectedLater;
    };
    // An abort decides what comes next: a different request runs, the running command asked for
    // again does not, and with no request the aborted command itself runs once more. After a
    // normal end the recorded request is dropped.
    const Case cases[] = {
        {"other request, abort", "MODAL2", true, {"modal2 p2"}},
        {"same again, abort", "MODAL1", true, {}},
        {"nothing asked, abort", "", true, {"modal1 p1"}},
        {"other request, normal end", "MODAL2", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runs.clear();
        script.requestName = c.request;
        // For "MODAL1" the parameter equals that of the running command, so the request repeats it
        // exactly.
        script.requestParam = c.request == "MODAL1" ? "p1" : "p2";
        script.abort = c.abort;
        // True even when the command aborts: for a modal command the abort does not reach the
        // caller as an exception, unlike that of a plain one.
        EXPECT_TRUE(commands->Exec("MODAL1", "p1"));
        if (!c.request.isEmpty()) {
            EXPECT_FALSE(script.requestResult);
        }
        // The abort comes after the nested refusal and replaces its message; without an abort the
        // refusal's message is what remains.
        if (c.abort)
            EXPECT_EQ(commands->LastError(), "MODAL1: abort");
        else if (!c.request.isEmpty())
            EXPECT_EQ(commands->LastError(), "a modal command runs");
        // Two turns, so that a run which queues a further one would show up in the log as well.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QStringList expected{"modal1 p1"};
        expected += c.expectedLater;
        EXPECT_EQ(runs, expected);
    }
}

// Registering the same pair twice counts once, a null observer is ignored, and a null object
// stands for every object. The event to Y therefore reaches onAll alone.
TEST_F(CommandMgr, EventObserversHearTheirObjectThenEveryObject) {
    commands->AddEventObserver(&onX, &watchedX);
    commands->AddEventObserver(&onX, &watchedX);
    commands->AddEventObserver(&onAll, nullptr);
    commands->AddEventObserver(nullptr, &watchedX);
    sendUser(watchedX);
    sendUser(watchedY);
    EXPECT_EQ(heard, QStringList({"onX:X:1000", "onAll:X:1000", "onAll:Y:1000"}));
    heard.clear();
    // Names no object, yet ends the observation of X that was set up with one.
    commands->RemoveEventObserver(&onX);
    sendUser(watchedX);
    EXPECT_EQ(heard, QStringList({"onAll:X:1000"}));
}

TEST_F(CommandMgr, TimerEventsReachNoObserverAndNoJob) {
    commands->AddEventObserver(&onAll, nullptr);
    commands->StartJob("COUNTINGJOB", "job", false);
    QTimerEvent tick(1);
    QCoreApplication::sendEvent(&watchedX, &tick);
    // The handler would have recorded a timer event, so the empty list shows that the manager held
    // it back.
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_EQ(jobLog, QStringList({"job.Start"}));
}

TEST_F(CommandMgr, ExclusiveObserversAloneHearEventsAndJobsWait) {
    commands->AddEventObserver(&onX, &watchedX);
    // Being exclusive does not make a handler an observer: it is registered for X here, and so the
    // event to Y is heard by nobody.
    commands->AddEventObserver(&exclusive, &watchedX);
    commands->StartJob("COUNTINGJOB", "job", false);
    commands->AddExclusiveObserver(&exclusive);
    sendUser(watchedX);
    sendUser(watchedY);
    EXPECT_EQ(heard, QStringList({"exclusive:X:1000"}));
    EXPECT_EQ(jobLog, QStringList({"job.Start"}));
    commands->RemoveExclusiveObserver(&exclusive);
    heard.clear();
    sendUser(watchedY);
    // One "job.event" and not three: the events sent while the exclusive handler was active are
    // lost to the job, not saved up.
    EXPECT_EQ(jobLog, QStringList({"job.Start", "job.event"}));
}

TEST_F(CommandMgr, AFinishedJobEndsAtTheNextEventAndIsDropped) {
    commands->StartJob("COUNTINGJOB", "a", false);
    // Neither an unknown name nor a class that is no job starts anything, and the empty runs list
    // at the end shows that the command was not executed instead.
    commands->StartJob("NOSUCH", "x", false);
    commands->StartJob("ECHO", "x", false);
    sendUser(watchedX);
    sendUser(watchedX);
    EXPECT_EQ(jobLog, QStringList({"a.Start", "a.event", "a.event"}));
    // The job ignores mouse events, so this one adds no "a.event"; it merely gives the manager the
    // occasion to call End and destroy the finished job.
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&watchedX, &move);
    EXPECT_EQ(jobLog, QStringList({"a.Start", "a.event", "a.event", "a.End", "a.dtor"}));
    EXPECT_EQ(runs, QStringList());
}

TEST_F(CommandMgr, StartingWithStopOthersDropsTheRunningJobsWithoutEnd) {
    commands->StartJob("COUNTINGJOB", "a", false);
    // The true asks for the other jobs to be stopped: a is destroyed before b starts, and there is
    // no "a.End" because it had not finished.
    commands->StartJob("COUNTINGJOB", "b", true);
    EXPECT_EQ(jobLog, QStringList({"a.Start", "a.dtor", "b.Start"}));
    commands->StopAllJobs();
    EXPECT_EQ(jobLog.last(), "b.dtor");
}

TEST_F(CommandMgr, ResetDropsObserversAndJobsButKeepsTheExclusiveSet) {
    commands->AddEventObserver(&exclusive, nullptr);
    commands->AddExclusiveObserver(&exclusive);
    commands->StartJob("COUNTINGJOB", "a", false);
    commands->Reset();
    EXPECT_EQ(jobLog, QStringList({"a.Start", "a.dtor"}));
    commands->AddEventObserver(&onAll, nullptr);
    sendUser(watchedX);
    EXPECT_TRUE(heard.isEmpty());  // onAll is not exclusive, exclusive is no longer observing
    // Observing again is enough to be heard, which shows that Reset left the handler in the
    // exclusive set.
    commands->AddEventObserver(&exclusive, nullptr);
    sendUser(watchedX);
    EXPECT_EQ(heard, QStringList({"exclusive:X:1000"}));
}

// The business framework's manager as the command manager sees it.
class BizManager : public IMgrObject, public BIZHUB::IBizMgr, public BIZHUB::IBizViewContext {
public:
    // The window is borrowed; the test keeps it on its stack and unregisters this manager before
    // the window goes.
    explicit BizManager(QWidget* window) : m_window(window) {}
    QString GetName() const override { return "BIZHOST_MGR"; }
    BIZHUB::IBizHub* CreateVistrelFrame() override { return nullptr; }
    // One object plays both the manager and its view context, so the way to the main window starts
    // and ends here.
    BIZHUB::IBizViewContext* GetViewContext() override { return this; }
    BIZHUB::IBizUtil* GetBizUtil() override { return nullptr; }
    bool CreateMainWindow() override { return true; }
    QWidget* GetMainWindow() override { return m_window; }
    QWidget* GetCentralWidget() override { return nullptr; }
    void SetFrame(BIZHUB::IBizHub*) override {}
    BIZHUB::IBizHub* GetFrame() override { return nullptr; }
    void CloseMainWindow() override {}
    void SetResizeable(bool) override {}
    void UpdateFrameGeometry() override {}
    void SetFrameSize(const QRect&) override {}

private:
    QWidget* m_window;
};

TEST_F(CommandMgr, ClosingTheBusinessMainWindowResetsTheManager) {
    QWidget mainWindow;
    QWidget otherWindow;
    GetFramework()->RegisterMgrObject(new BizManager(&mainWindow));
    commands->AddEventObserver(&onAll, nullptr);
    commands->StartJob("COUNTINGJOB", "a", false);
    // Closing a window that is not the main one must leave the job alone, which the next line
    // checks.
    otherWindow.close();
    EXPECT_EQ(jobLog, QStringList({"a.Start"}));
    mainWindow.show();
    mainWindow.close();
    EXPECT_EQ(jobLog, QStringList({"a.Start", "a.dtor"}));
    // The observer is gone with the job: a user event, which the handler would record, is no
    // longer heard.
    sendUser(watchedX);
    EXPECT_TRUE(heard.isEmpty());
    GetFramework()->UnRegisterMgrObject("BIZHOST_MGR");
}

TEST_F(CommandMgr, TheManagerAnswersItsInterfaceCasts) {
    // A dynamic_cast goes from the interface to the QObject side of the same object; from there
    // qobject_cast finds the interfaces the class has declared to Qt.
    auto* object = dynamic_cast<QObject*>(commands);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(qobject_cast<ICommandMgr*>(object), commands);
    EXPECT_NE(qobject_cast<IPlugObserver*>(object), nullptr);
    // Observers are called by ascending priority, so with 0 the manager hears of a plug-in before
    // one that keeps the default of 4.
    EXPECT_EQ(qobject_cast<IPlugObserver*>(object)->GetPriority(), 0);
}

// QML runs commands through the element the framework registers.
TEST_F(CommandMgr, QmlRunsCommandsThroughQuickCmdReceiver) {
    QQmlEngine engine;
    // Collects what the engine reports, so that an error inside the QML code fails the test at its
    // end.
    QStringList warnings;
    QObject::connect(&engine, &QQmlEngine::warnings, [&warnings](const QList<QQmlError>& errors) {
        for (const QQmlError& error : errors) warnings << error.toString();
    });
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml 2.15
        import QuickCmdReceiver 1.0
        QtObject {
            property QtObject receiver: QuickCmdReceiver {}
            function run() {
                return [receiver.Exec("ECHO", "qml"), receiver.Exec("ECHO"), receiver.Exec("NOSUCH"),
                        receiver.Exec("THROW"), receiver.AsynExec("ECHO", "async"), receiver.AsynExec("NOSUCH")]
            }
        })",
                      QUrl("qrc:/CommandTest.qml"));
    // The caller owns the created object; declared after the engine, it is destroyed before it.
    std::unique_ptr<QObject> root(component.create());
    ASSERT_NE(root, nullptr) << component.errorString().toStdString();
    QVariant result;
    // A function written in QML returns its value as a QVariant, so the return argument has to be
    // of that type.
    ASSERT_TRUE(QMetaObject::invokeMethod(root.get(), "run", Q_RETURN_ARG(QVariant, result)));
    // In call order: two echoes succeed, the unknown name and the abort both give false, and the
    // two queued calls give true. QML thus sees an abort as a plain false and gets no exception.
    EXPECT_EQ(result.toList(), QVariantList({true, true, false, false, true, true}));
    EXPECT_TRUE(waitUntil([] { return runs.size() == 4; }));
    // Exec without a parameter logs "echo " with nothing after it, and the queued echo comes last
    // although the direct calls did not wait for it.
    EXPECT_EQ(runs, QStringList({"echo qml", "echo ", "throw", "echo async"}));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

}  // namespace
