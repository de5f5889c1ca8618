// The tab processes and the tab list of the title bar: a process's output
// logged as it comes and its end reported under its tab's name.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <vector>

#include "plugins/home/CProcessControl.h"
#include "plugins/home/CTab.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"

namespace {

using HalvoEditor::CProcessControl;
using HalvoEditor::CTab;

// A program that ran reports its exit code under its tab's name. One that could not be started is
// only logged as an error and sends no sigFinished, so the count stays at 1.
TEST(TabProcess, LogsWhatTheProcessSaysAndReportsItsEndUnderItsTabName) {
    qtTestApp();
    QtMessageCapture log;
    CProcessControl control;
    QSignalSpy finished(&control, &CProcessControl::sigFinished);
    control.Start("/bin/sh", {"-c", "echo said-out; echo said-err >&2; exit 3"}, "tab-1");
    // The control is the parent of its processes; waiting for it to have no children shows that an
    // ended process is also released.
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 1 && control.children().isEmpty(); }));
    EXPECT_EQ(finished[0][0].toInt(), 3);
    EXPECT_EQ(finished[0][1].toString(), "tab-1");
    EXPECT_EQ(log.count(" started "), 1);
    EXPECT_EQ(log.count("said-out"), 1);
    EXPECT_EQ(log.count("said-err"), 1);
    EXPECT_EQ(log.count(" finished with exitcode 3"), 1);

    control.Start("/nonexistent/HalvoEditorTab", {}, "tab-2");
    ASSERT_TRUE(waitUntil([&] { return log.count(" error: ") == 1; }));
    EXPECT_EQ(finished.size(), 1);
}

// A project's tab closed and opened again: the old process ends while the new one runs.
TEST(TabProcess, KnowsATabNameRunningUntilItsLastProcessHasEnded) {
    qtTestApp();
    CProcessControl control;
    QSignalSpy finished(&control, &CProcessControl::sigFinished);
    control.Start("/bin/sh", {"-c", "exit 0"}, "tab-1");
    // The shell's read blocks until its input ends, which keeps the second process of the same tab
    // alive for as long as the test wants.
    control.Start("/bin/sh", {"-c", "read line"}, "tab-1");
    std::vector<bool> runningAtEnd;
    // IsRunning is asked inside the signal, so an ended process must be out of the count before
    // its end is reported. Hence true at the first end and false at the last.
    QObject::connect(&control, &CProcessControl::sigFinished, [&](int, const QString& name) {
        runningAtEnd.push_back(control.IsRunning(name));
    });
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }));
    EXPECT_TRUE(control.IsRunning("tab-1"));
    EXPECT_FALSE(control.IsRunning("tab-2"));
    // Closing the input ends the read, and with it the second process.
    for (QProcess* process : control.findChildren<QProcess*>()) process->closeWriteChannel();
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 2; }));
    EXPECT_EQ(runningAtEnd, (std::vector<bool>{true, false}));
}

TEST(TabList, ChangesAndSignalsOnlyWhenSomethingChanges) {
    CTab tabs;
    QSignalSpy listChanged(&tabs, &CTab::tabListChanged);
    QSignalSpy currentChanged(&tabs, &CTab::currentTabChanged);
    EXPECT_EQ(tabs.currentTab(), "main");
    tabs.AddTab("a");
    tabs.AddTab("b");
    // A name already listed and a name not listed change nothing, so four calls make only two
    // signals.
    tabs.AddTab("a");
    tabs.RemoveTab("c");
    EXPECT_EQ(tabs.tabList(), (QStringList{"a", "b"}));
    EXPECT_EQ(listChanged.size(), 2);
    tabs.RemoveTab("a");
    EXPECT_EQ(tabs.tabList(), QStringList{"b"});
    EXPECT_EQ(listChanged.size(), 3);
    // "main" is current from the start and "b" is set twice, so one of the three calls signals.
    tabs.SetCurrentTab("main");
    tabs.SetCurrentTab("b");
    tabs.SetCurrentTab("b");
    EXPECT_EQ(currentChanged.size(), 1);
    // An id without an open tab comes back unchanged.
    EXPECT_EQ(tabs.idConvertToName("not-open"), "not-open");
}

}  // namespace
