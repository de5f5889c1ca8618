// The editor's managers in one process, without the other plug-ins: the
// editor context's state and shortcuts, the controllers' registry, the
// home-page channel against a home-page stand-in, and the dialog counter
// that tells the home page whether a dialog is up.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QWidget>

#include <memory>

#include "framework/kernel/ICommand.h"
#include "framework/kernel/IFramework.h"
#include "plugins/editor/core/CBizDialogMgr.h"
#include "plugins/editor/core/CEditProjectController.h"
#include "plugins/editor/core/CEditorContextMgr.h"
#include "plugins/editor/core/CIPC.h"
#include "plugins/editor/core/CViewControllerMgr.h"
#include "plugins/editor/core/CVisibleControll.h"
#include "plugins/editor/core/tests/EditorTestApp.h"
#include "testing/qt/HomePageStandIn.h"
#include "testing/qt/QtTestApp.h"

namespace {

using Terrix::CEditorContextMgr;
using MouseMode = CEditorContextMgr::MouseOperationMode;

// Thirty seconds, in milliseconds, the limit given to each wait on the home page's side of the
// channel.
constexpr int kWaitMs = 30000;

// The commands the editor runs, as names and parameters in order.
QStringList& RanCommands() {
    // The commands are created by name through their factories and know nothing of the fixture, so
    // they write to this shared list. SetUp clears it.
    static QStringList ran;
    return ran;
}

// The name is a template argument, so it must be an array with static storage, such as the
// constants below; a string literal would not compile. Each name gives a command class of its own.
template <const char* Name>
class RecordedCommand : public QORA::CModelCmdBase {
public:
    bool Execute() override {
        // Joins name and parameter with one space. With no parameter the space stays at the end,
        // which is why a test expects "IMPORTFBX " and not "IMPORTFBX".
        RanCommands().append(QString::fromLatin1(Name) + QLatin1Char(' ') + m_param.toString());
        return true;
    }
};

constexpr char kSetManType[] = "SETMANTYPE";
constexpr char kImportFbx[] = "IMPORTFBX";
constexpr char kOpenUnigineRes[] = "OPENIGINERES";
// The factories are registered by address in SetUp and TearDown, so they are namespace objects
// that outlive each test.
QORA::CReflectObject<RecordedCommand<kSetManType>> setManTypeFactory{QString::fromLatin1(kSetManType)};
QORA::CReflectObject<RecordedCommand<kImportFbx>> importFbxFactory{QString::fromLatin1(kImportFbx)};
QORA::CReflectObject<RecordedCommand<kOpenUnigineRes>> openResFactory{QString::fromLatin1(kOpenUnigineRes)};

// Shows whether a key press got through: an event filter that returns true keeps the event from
// the widget, and pressed stays false.
class KeyTarget : public QWidget {
public:
    bool pressed = false;

protected:
    void keyPressEvent(QKeyEvent*) override { pressed = true; }
};

class EditorManagers : public ::testing::Test {
protected:
    void SetUp() override {
        std::string failure;
        ASSERT_TRUE(editorTestApp(failure)) << failure;
        for (QORA::IReflectObject* factory :
             std::initializer_list<QORA::IReflectObject*>{&setManTypeFactory, &importFbxFactory, &openResFactory})
            QORA::RegisterReflectObject(factory, 1, 0);
        RanCommands().clear();
        // The tests keep using this raw pointer after the framework has been given the object, up
        // to the unregistering in TearDown.
        context = new CEditorContextMgr;
        QORA::GetFramework()->RegisterMgrObject(context);
    }
    void TearDown() override {
        // The context was registered first and goes last, after the managers the tests add to it.
        // The names are gone through in each test, also where a test registered just some of them.
        for (const char* name : {"BizDialogMgr", "IPC_MGR", "VIEWCONTROLLER_MGR", "EDITORCONTEXT_MGR"})
            QORA::GetFramework()->UnRegisterMgrObject(QString::fromLatin1(name));
        for (QORA::IReflectObject* factory :
             std::initializer_list<QORA::IReflectObject*>{&setManTypeFactory, &importFbxFactory, &openResFactory})
            QORA::UnRegisterReflectObject(factory, 1, 0);
        // An invalid QVariant removes the dynamic property, so the name of a server that is gone
        // does not reach the next test.
        qApp->setProperty("ipcServer", QVariant());
    }
    // Whether the context's key filter consumed the key press.
    bool Consumed(int key, Qt::KeyboardModifiers modifiers) {
        // A new target for each call, so an earlier key press leaves no trace. For Ctrl+Z the
        // filter returns true, keyPressEvent is not reached, pressed stays false and the result is
        // true.
        KeyTarget target;
        target.installEventFilter(context);
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        // sendEvent delivers at once, with the filter run before the widget's handler, so the
        // result can be read on the next line and the event may live on the stack.
        QCoreApplication::sendEvent(&target, &press);
        return !target.pressed;
    }
    // The channel, connected to the home-page stand-in, which has had its two first messages.
    void Connect(HomePageStandIn& home) {
        // Both properties are set before the channel is registered, since its first message
        // already carries the tab name.
        qApp->setProperty("tabName", "tab 1");
        qApp->setProperty("ipcServer", home.name());
        QORA::GetFramework()->RegisterMgrObject(new Terrix::CIPC);
        // Reading the two greetings here leaves the tests with the messages they cause themselves.
        // An ASSERT returns from this function alone, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(home.message(kWaitMs), QJsonObject({{"processName", "tab 1"}}));
        ASSERT_EQ(home.message(kWaitMs), QJsonObject({{"winid", ""}})) << "no main window here";
    }

    CEditorContextMgr* context = nullptr;
};

}  // namespace

TEST_F(EditorManagers, TheDialogCountStaysAtZeroOrAboveAndSaysEveryChange) {
    QSignalSpy changed(context, &CEditorContextMgr::dialogShownCountChanged);
    // Traced through: -3 is stored as 0 and signalled once, 0 then equals the stored value and is
    // silent, and 2 differs and brings the count to two.
    context->setDialogShownCount(-3);
    EXPECT_EQ(context->dialogShownCount(), 0);
    EXPECT_EQ(changed.count(), 1) << "a change to below zero is told too";
    context->setDialogShownCount(0);
    EXPECT_EQ(changed.count(), 1) << "the stored value";
    context->setDialogShownCount(2);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(EditorManagers, AMouseModeOtherThanTheCurrentOneSetsTheManipulator) {
    QSignalSpy changed(context, &CEditorContextMgr::mouseModeChanged);
    // Four calls but three commands and three signals: a new context is already in SelectMode, so
    // the first call changes nothing.
    context->setMouseMode(MouseMode::SelectMode);
    context->setMouseMode(MouseMode::MoveMode);
    context->setMouseMode(MouseMode::RotateMode);
    context->setMouseMode(MouseMode::ScaleMode);
    EXPECT_EQ(RanCommands(), QStringList({"SETMANTYPE move", "SETMANTYPE rotate", "SETMANTYPE scale"}));
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(EditorManagers, ShortcutsNeedTheirExactModifiers) {
    // The flag tells whether the filter kept the key from the widget, not what the shortcut did.
    // Ctrl+Shift+Z must pass through although Ctrl+Z is taken, and U needs three modifiers where
    // two are not enough.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool consumed;
    } cases[] = {
        {Qt::Key_Z, Qt::ControlModifier, true},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, false},
        {Qt::Key_Y, Qt::ControlModifier, true},
        {Qt::Key_QuoteLeft, Qt::NoModifier, true},
        {Qt::Key_QuoteLeft, Qt::ControlModifier | Qt::AltModifier, true},
        {Qt::Key_U, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, true},
        {Qt::Key_U, Qt::ControlModifier | Qt::AltModifier, false},
        {Qt::Key_Delete, Qt::NoModifier, true},
        {Qt::Key_Escape, Qt::NoModifier, false},
        {Qt::Key_A, Qt::NoModifier, false},
    };
    for (const auto& keyCase : cases)
        EXPECT_EQ(Consumed(keyCase.key, keyCase.modifiers), keyCase.consumed) << keyCase.key << " " << keyCase.modifiers;
    // Six of the cases are consumed, yet none may run a recorded command.
    EXPECT_TRUE(RanCommands().isEmpty()) << "no resource import in the BIM mode";
}

TEST_F(EditorManagers, TheControllersOfBothModesAreFiledAndGivenToQml) {
    auto* controllers = new Terrix::CViewControllerMgr;
    QORA::GetFramework()->RegisterMgrObject(controllers);
    // The controllers exist from this call on, so it comes before getController and initContext.
    controllers->createControllers(CEditorContextMgr::EProjMode::BIMMODE);
    ASSERT_NE(controllers->getController<Terrix::CEditProjectController>(), nullptr);
    ASSERT_NE(controllers->getController<Terrix::CVisibleControll>(), nullptr);
    // The engine is local to the test body and so is destroyed before TearDown unregisters the
    // controllers its context refers to.
    QQmlEngine engine;
    controllers->initContext(engine.rootContext());
    // An unset name gives an invalid QVariant, whose value is a null QObject pointer, so an absent
    // property and a null one both fail here.
    for (const char* name : {"viewController", "projectController", "visibleControll", "typeModel"})
        EXPECT_NE(engine.rootContext()->contextProperty(QLatin1String(name)).value<QObject*>(), nullptr) << name;

    // Of the two source numbers just one leads to a recorded command, and that one runs once
    // without a parameter.
    controllers->importExternalSource(4);
    controllers->importExternalSource(1);
    EXPECT_EQ(RanCommands(), QStringList({"IMPORTFBX "}));
}

TEST_F(EditorManagers, TheChannelRunsEveryWholeFrameOfAReadInOrder) {
    HomePageStandIn home("zk-editor-channel-");
    ASSERT_TRUE(home.listening());
    ASSERT_NO_FATAL_FAILURE(Connect(home));
    QStringList heard;
    QObject::connect(context, &CEditorContextMgr::showMenu, [&] { heard << "showMenu"; });
    QObject::connect(context, &CEditorContextMgr::hideMenu, [&] { heard << "hideMenu"; });
    QObject::connect(context, &CEditorContextMgr::sigShowTip, [&](QString title, QString text) { heard << title + text; });
    // Encodes a message and puts the frame around it. Calling makeFrame directly, as for "not
    // json" below, gives a whole frame whose content cannot be parsed.
    const auto frame = [](const QJsonObject& message) {
        return ConvertProtocol::makeFrame(ConvertProtocol::encodePayload(message));
    };
    // Two frames and the first bytes of a header; then the rest of that frame,
    // one that is no JSON, one without an operator and an unknown operator.
    const QByteArray tip = frame({{"operator", "warn"}, {"value", "w"}});
    // The last three bytes belong to a frame that is not complete, so the channel has to keep them
    // until the next read and run just the two whole frames.
    home.sendRaw(frame({{"operator", "showMenu"}}) + frame({{"operator", "hideMenu"}}) + tip.left(3));
    // Waiting here keeps the two sends apart; sent back to back they could arrive in one read and
    // the split header would not be tested.
    ASSERT_TRUE(waitUntil([&] { return heard.size() == 2; }, kWaitMs));
    // The info frame comes last, so the fourth entry shows that the three unusable frames before
    // it were skipped without ending the channel. warn and info both arrive as sigShowTip, with
    // different titles.
    home.sendRaw(tip.mid(3) + ConvertProtocol::makeFrame("not json") + frame({{"value", "x"}}) +
                 frame({{"operator", "nothing"}}) + frame({{"operator", "info"}, {"value", "i"}}));
    ASSERT_TRUE(waitUntil([&] { return heard.size() == 4; }, kWaitMs));
    EXPECT_EQ(heard, QStringList({"showMenu", "hideMenu", "警告w", "提示i"}));
}

TEST_F(EditorManagers, TheHomePageHearsOfDialogsUntilTheLastOneCloses) {
    HomePageStandIn home("zk-editor-dialogs-");
    ASSERT_NO_FATAL_FAILURE(Connect(home));
    auto* dialogs = new Terrix::CBizDialogMgr;
    QORA::GetFramework()->RegisterMgrObject(dialogs);
    const QJsonObject shown{{"dialogShow", true}}, gone{{"dialogShow", false}};

    // Two things count as a dialog: the editor's own, counted in the context, and those reported
    // to the dialog manager through OnDialogOpen and OnDialogClose.
    context->setDialogShownCount(1);
    EXPECT_EQ(home.message(kWaitMs), shown) << "an editor dialog";
    dialogs->OnDialogOpen();
    EXPECT_EQ(home.message(kWaitMs), shown) << "a file dialog over it";
    // This close must send nothing, as the context still counts one dialog. Messages are read in
    // order, so a message sent too early would leave an extra one and upset the reads that follow.
    dialogs->OnDialogClose();
    context->setDialogShownCount(0);
    EXPECT_EQ(home.message(kWaitMs), gone) << "nothing for the file dialog while the editor's is up";
    // With no editor dialog up, opening and closing one file dialog gives a message each.
    dialogs->OnDialogOpen();
    dialogs->OnDialogClose();
    EXPECT_EQ(home.message(kWaitMs), shown);
    EXPECT_EQ(home.message(kWaitMs), gone);
}
