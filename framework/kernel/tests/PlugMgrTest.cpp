/*
 * Checks how CFuncPlugMgr loads plug-in libraries, starts them, shuts them down and tells
 * observers about it. Three traces are compared: the journal of plug-in phases, the lines
 * observers write into the fixture's list, and the managers found in the framework registry under
 * a plug-in's id plus ".mgr". LoadPlug answers with the plug-in's id, or with an empty string and
 * a reason in LastError.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/kernel/CFuncPlugMgr.h"
#include "framework/kernel/IFramework.h"
#include "framework/kernel/tests/plugins/PlugJournal.h"
#include "testing/qt/QtMessageCapture.h"

using namespace QORA;

namespace {

const QString idA = "{A0000000-0000-0000-0000-00000000000A}";
const QString idB = "{B0000000-0000-0000-0000-00000000000B}";
const QString idC = "{C0000000-0000-0000-0000-00000000000C}";
const QString idD = "{D0000000-0000-0000-0000-00000000000D}";
const QString idFails = "{F0000000-0000-0000-0000-00000000000F}";

class Observer : public IPlugObserver {
public:
    Observer(int priority, QStringList& heard) : m_priority(priority), m_heard(heard) {}
    int GetPriority() override { return m_priority; }
    // The priority leads the line, so the list shows which observer was told first.
    void OnPlugLoaded(const QString& id) override { m_heard << QString("%1 loaded %2").arg(m_priority).arg(id); }
    void OnPlugUnloaded(const QString& id) override {
        m_heard << QString("%1 unloaded %2").arg(m_priority).arg(id);
    }

private:
    int m_priority;
    QStringList& m_heard;
};

class PlugMgr : public ::testing::Test {
protected:
    void SetUp() override {
        // The journal is shared across tests, and the unloading in TearDown may have added to it.
        PlugJournal().clear();
        // The observer with priority 4 is added before the one with 0, so hearing 0 first cannot
        // come from the order of adding.
        plugs.AddObserver(&late);
        plugs.AddObserver(&early);
        // Added twice on purpose of the checks below: a load must still produce one line for this
        // observer.
        plugs.AddObserver(&early);
    }
    void TearDown() override { plugs.UnloadAll(); }

    QStringList heard;
    // Both observers keep a reference to heard, so it is declared before them. The manager comes
    // last and is destroyed first, while the observers it was given still exist.
    Observer late{4, heard};
    Observer early{0, heard};
    CFuncPlugMgr plugs;
};

TEST_F(PlugMgr, LoadsInitialisesAndTellsObserversByPriority) {
    EXPECT_EQ(plugs.LoadPlug(ZK_PLUG_A), idA);
    EXPECT_EQ(PlugJournal(), QStringList({idA + ".Init"}));
    EXPECT_NE(GetFramework()->GetMgrObject(idA + ".mgr"), nullptr);
    EXPECT_EQ(heard, QStringList({"0 loaded " + idA, "4 loaded " + idA}));
    EXPECT_EQ(plugs.LoadPlug(ZK_PLUG_A), idA);
    EXPECT_EQ(plugs.LastError(), "") << "a load that succeeds leaves no reason";
}

TEST_F(PlugMgr, TheSameFileLoadsOnce) {
    EXPECT_EQ(plugs.LoadPlug(ZK_PLUG_A), idA);
    EXPECT_EQ(plugs.LoadPlug(ZK_PLUG_A), idA);
    EXPECT_EQ(PlugJournal().count(idA + ".Init"), 1);
    // Two entries are one load heard by two observers; the repeated load is not announced.
    EXPECT_EQ(heard.size(), 2);
}

TEST_F(PlugMgr, RefusedLibrariesGiveAReasonAndLeaveTheOthersLoaded) {
    // Loaded first so that the checks after the loop can show the refusals left it alone.
    ASSERT_EQ(plugs.LoadPlug(ZK_PLUG_A), idA);
    struct Case {
        const char* file;
        // Null means that this refusal must log nothing, though LastError still gives a reason.
        const char* logged;
        const char* reason;
    };
    const Case cases[] = {
        {"/nonexistent/libmissing.so", "加载dll失败 名称：", "/nonexistent/libmissing.so"},
        {ZK_PLUG_NOENTRY, "插件并未导出 GetFuncPlug dll名称", "no GetFuncPlug"},
        {ZK_PLUG_FAILS, "插件初始化失败 dll名称", "the plug-in did not start: its licence file is missing"},
        {ZK_PLUG_NULL, nullptr, "GetFuncPlug gave no plug-in"},
    };
    for (const Case& refused : cases) {
        SCOPED_TRACE(refused.file);
        // Created anew for each case, so the count covers this one load.
        QtMessageCapture log;
        EXPECT_EQ(plugs.LoadPlug(refused.file), "");
        const QString said = plugs.LastError();
        EXPECT_TRUE(said.startsWith(QStringLiteral("cannot load plug-in %1: ").arg(refused.file))) << said.toStdString();
        EXPECT_TRUE(said.contains(refused.reason)) << said.toStdString();
        if (refused.logged) {
            ASSERT_EQ(log.count(refused.logged), 1);
            EXPECT_TRUE(log.messages().front().text.contains(refused.file));
            // Converting one side to std::string compares the text; two plain char pointers would
            // compare addresses.
            if (std::string(refused.file) == ZK_PLUG_FAILS)
                EXPECT_TRUE(log.messages().front().text.contains("its licence file is missing")) << "the plug-in's own reason";
        } else {
            EXPECT_TRUE(log.messages().empty());
        }
    }
    // The failed plug-in took back what it registered before its library went.
    EXPECT_EQ(GetFramework()->GetMgrObject(idFails + ".mgr"), nullptr);
    EXPECT_TRUE(PlugJournal().contains(idFails + ".unloaded"));
    EXPECT_NE(GetFramework()->GetMgrObject(idA + ".mgr"), nullptr);
    // Unchanged since A was loaded: observers hear nothing of refused plug-ins.
    EXPECT_EQ(heard, QStringList({"0 loaded " + idA, "4 loaded " + idA}));
    EXPECT_EQ(plugs.LoadPlug(ZK_PLUG_A), idA);
    EXPECT_EQ(plugs.LastError(), "") << "a load that succeeds leaves no reason";
}

// Plug-in D is loaded by this test alone, so that unloading it unloads its library.
TEST_F(PlugMgr, UnloadPlugShutsDownAndUnloadsOnePlugIn) {
    plugs.LoadPlug(ZK_PLUG_D);
    plugs.LoadPlug(ZK_PLUG_B);
    heard.clear();
    PlugJournal().clear();
    // An id that is not loaded is ignored, and no observer is told.
    plugs.UnloadPlug("{not-loaded}");
    EXPECT_TRUE(heard.isEmpty());
    plugs.UnloadPlug(idD);
    EXPECT_EQ(heard, QStringList({"0 unloaded " + idD, "4 unloaded " + idD}));
    // Release must come before the library goes, as the plug-in's code is needed to run it.
    EXPECT_EQ(PlugJournal(), QStringList({idD + ".UnInit", idD + ".Release", idD + ".unloaded"}));
    EXPECT_EQ(GetFramework()->GetMgrObject(idD + ".mgr"), nullptr);
    EXPECT_NE(GetFramework()->GetMgrObject(idB + ".mgr"), nullptr);
}

TEST_F(PlugMgr, UnloadAllGoesInReverseOrderAndKeepsTheLibraries) {
    plugs.LoadPlug(ZK_PLUG_A);
    plugs.LoadPlug(ZK_PLUG_B);
    plugs.LoadPlug(ZK_PLUG_C);
    PlugJournal().clear();
    plugs.UnloadAll();
    // Loaded as A, B, C and shut down as C, B, A, with UnInit and Release finished for one before
    // the next begins. There are no ".unloaded" entries, in contrast to UnloadPlug.
    EXPECT_EQ(PlugJournal(), QStringList({idC + ".UnInit", idC + ".Release", idB + ".UnInit", idB + ".Release",
                                          idA + ".UnInit", idA + ".Release"}));
    // Loaded anew: the list was emptied.
    PlugJournal().clear();
    EXPECT_EQ(plugs.LoadPlug(ZK_PLUG_B), idB);
    // Init runs again even though the library was kept, so a plug-in must be able to start a
    // second time.
    EXPECT_EQ(PlugJournal(), QStringList({idB + ".Init"}));
}

TEST_F(PlugMgr, RemovedObserversHearNothing) {
    plugs.RemoveObserver(&late);
    // Removing null is accepted and leaves the other observer in place.
    plugs.RemoveObserver(nullptr);
    plugs.LoadPlug(ZK_PLUG_C);
    EXPECT_EQ(heard, QStringList({"0 loaded " + idC}));
}

}  // namespace
