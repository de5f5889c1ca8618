// The plug-in entry's component manager and links, and the component object
// following the business framework's scene selector.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <iterator>
#include <memory>
#include <vector>

#include "framework/kernel/IFramework.h"
#include "framework/kernel/IMemento.h"
#include "plugins/biz/CBizSceneMgr.h"
#include "plugins/biz/ISceneSelector.h"
#include "plugins/biz/SceneLookup.h"
#include "plugins/editor/comptree/CCompMgr.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/comptree/UndoMementos.h"
#include "plugins/editor/core/CEditorAddin.h"
#include "plugins/editor/core/tests/EditorTestApp.h"
#include "plugins/editor/core/web/CSDKMgr.h"

namespace {

// Whether the component manager was still registered at each stand-in's UnInit.
std::vector<bool>& CompMgrAtUnInit() {
    // Function-local static: it is built on first use and lives as long as the process, so results
    // carry over from one test to the next unless SetUp clears them.
    static std::vector<bool> seen;
    return seen;
}

// Holds a manager name so that the entry's own manager of that name is not started.
class NameHolder : public QORA::IMgrObject {
public:
    explicit NameHolder(const char* name) : m_name(QString::fromLatin1(name)) {}
    QString GetName() const override { return m_name; }
    bool UnInit() override {
        // Adds one entry per holder shut down; true means the component manager could still be
        // found at that moment.
        CompMgrAtUnInit().push_back(Terrix::GetEditorCompMgr() != nullptr);
        return true;
    }

private:
    QString m_name;
};

class EditorEntry : public ::testing::Test {
protected:
    void SetUp() override {
        std::string failure;
        // A fatal failure in SetUp keeps gtest from running the test body, so no test works
        // without the application.
        ASSERT_TRUE(editorTestApp(failure)) << failure;
        CompMgrAtUnInit().clear();
    }
};

}  // namespace

TEST_F(EditorEntry, TheComponentManagerAndTheLinksLiveFromInitToUnInit) {
    const char* const held[] = {"IPC_MGR", "SDKMgr", "VIEWCONTROLLER_MGR", "EDITORCONTEXT_MGR",
                                "BizDialogMgr"};
    // The holders have to be registered before Init, which is when the entry would start its own
    // managers.
    for (const char* name : held) QORA::GetFramework()->RegisterMgrObject(new NameHolder(name));
    Terrix::CEditorAddin entry;
    entry.Init();
    EXPECT_NE(Terrix::GetEditorCompMgr(), nullptr);
    // The reference is taken once and read again after UnInit, so the last check sees whether the
    // links were emptied in place.
    const Terrix::SEditorLinks& links = Terrix::EditorLinks();
    EXPECT_TRUE(links.currentProjectGuid && links.bimModeOrMainProject && links.deferSubProjectClose &&
                links.question && links.notice && links.pushAdd && links.pushDelete && links.pushMemento &&
                links.clearSceneSelection && links.endTransform && links.selectedGuids && links.currentProjectGuids &&
                links.conversionRunning && links.projectMode && links.addSelectFilter && links.removeSelectFilter &&
                links.treeSelectionChanged && links.clearComponentTreeSelection && links.showProjCard &&
                links.showBimModeCompCard && links.showGisResourceCard);
    // Without the undo manager a step pushed is destroyed (the leak check would see it otherwise).
    Terrix::PushMemento(new Terrix::CDragMemento({}));
    // These four links are set although nothing stands behind them, so calling each must give an
    // empty or false answer. They have to be called before UnInit, which takes the links away.
    EXPECT_TRUE(links.selectedGuids().empty()) << "no selector";
    EXPECT_TRUE(links.currentProjectGuids().isEmpty()) << "no project proxy";
    EXPECT_FALSE(links.conversionRunning()) << "no conversion manager";
    EXPECT_FALSE(links.bimModeOrMainProject()) << "no editor context";

    entry.UnInit();
    EXPECT_EQ(Terrix::GetEditorCompMgr(), nullptr);
    // Expects five entries, one for each held name, and each false. A holder shut down while the
    // component manager was still there would put a true in the list; a holder not shut down would
    // make it too short.
    EXPECT_EQ(CompMgrAtUnInit(), std::vector<bool>(std::size(held), false))
        << "the component manager goes first";
    EXPECT_FALSE(links.currentProjectGuid || links.question || links.selectedGuids);
}

// Loaded without the business framework, the editor has no window to work in and says so.
TEST_F(EditorEntry, WithoutTheBusinessFrameworksWindowItDoesNotStartAndSaysWhy) {
    // EDITORCONTEXT_MGR is left out, unlike in the test above, so the lookup at the end asks for a
    // name this test has not filled itself.
    const char* const held[] = {"IPC_MGR", "SDKMgr", "VIEWCONTROLLER_MGR", "BizDialogMgr"};
    for (const char* name : held) QORA::GetFramework()->RegisterMgrObject(new NameHolder(name));
    Terrix::CEditorAddin entry;
    EXPECT_FALSE(entry.Init());
    EXPECT_TRUE(entry.LastError().contains("BizHost")) << entry.LastError().toStdString();
    // UnInit is called although Init failed: it must cope with a half-started entry and leave no
    // editor context registered.
    entry.UnInit();
    EXPECT_EQ(QORA::GetFramework()->GetMgrObject(QStringLiteral("EDITORCONTEXT_MGR")), nullptr);
}

// The library registers its seven undo receivers while it is loaded; each name gives its receiver.
TEST_F(EditorEntry, TheUndoReceiversAreThereByName) {
    const char* const names[] = {"ADDFLATTENRECEIVER", "DELFLATTENRECEIVER", "DRAGRECEIVER",      "GROUPRECEIVER",
                                 "SPLITGROUPRECEIVER", "ADDTERHOLERECEIVER", "DELTERHOLERECEIVER"};
    // The instance is a temporary and is gone at the end of the statement; just its existence is
    // checked, and the name is printed when it fails.
    for (const char* name : names)
        EXPECT_NE(QORA::CreateReflectInstance<QORA::IMementoReceiver>(QString::fromLatin1(name)), nullptr) << name;
    const std::unique_ptr<QORA::IMementoReceiver> drag =
        QORA::CreateReflectInstance<QORA::IMementoReceiver>(QStringLiteral("DRAGRECEIVER"));
    // The memento lives on the stack and is passed by address, so Undo must not take ownership of
    // it, whereas PushMemento above is handed one made with new.
    Terrix::CDragMemento empty({});
    ASSERT_NE(drag, nullptr);
    EXPECT_TRUE(drag->Undo(&empty)) << "an empty drag changes nothing";
}

TEST_F(EditorEntry, ASelectionChangeReachesTheComponentObjectOnce) {
    QORA::GetFramework()->RegisterMgrObject(new BIZHUB::CBizSceneMgr);
    const std::shared_ptr<BIZHUB::ISceneSelector> selector = BIZHUB::FindSceneSelector();
    ASSERT_NE(selector, nullptr);
    selector->SetEnable(true);
    Terrix::CSDKMgr sdk;
    // The spy is connected before the selection changes, because it counts from its construction
    // on.
    QSignalSpy changed(&sdk.componentObject(), &Terrix::ComponentObject::currentCompChanged);
    sdk.initObjects();
    // The second call is deliberate: if it registered the observer again, the one selection below
    // would be signalled twice.
    sdk.initObjects();
    selector->SetSelection({L"comp-a"});
    ASSERT_EQ(changed.count(), 1) << "told before and after the change, registered once";
    EXPECT_EQ(changed.at(0).at(0).toString(), "comp-a");

    // UnInit has to end the observing: sdk is declared after selector and so is destroyed first,
    // while the selector lives on.
    sdk.UnInit();
    selector->SetSelection({L"comp-b"});
    EXPECT_EQ(changed.count(), 1) << "no longer observing";
    // The fixture has no TearDown, so the test takes back the manager it registered.
    QORA::GetFramework()->UnRegisterMgrObject(QStringLiteral("BIZSCENEMGR"));
}
