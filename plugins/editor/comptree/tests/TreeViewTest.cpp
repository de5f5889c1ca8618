// The editor's QML tree in a widget on a virtual X server: a selection in the
// component manager opens the folder and scrolls the row of a 10,000-row tree
// into view; the rows' mouse areas take presses, double clicks, drags and
// range selections synthesized as a user makes them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QResource>

#include <memory>

#include "framework/editorshared/CommonPlugin.h"
#include "framework/utility/CTreeModel.h"
#include "plugins/editor/comptree/CCompMgr.h"
#include "plugins/editor/comptree/CMouseArea.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "plugins/editor/comptree/tests/CompTreeFixture.h"
#include "testing/TempDir.h"
#include "testing/qt/QtTestApp.h"
#include "testing/qt/XvfbAppTest.h"


namespace {

using namespace Terrix;

// One hundred folders of 99 members make 100 + 9,900 = 10,000 rows. The scroll test also derives
// the row height from these counts: with a single folder open, 100 + 99 = 199 rows are shown.
constexpr int kViewFolders = 100;
constexpr int kViewMembers = 99;

// One X server and application for all suites of the program.
class TreeView : public XvfbAppTest {
protected:
    // The test framework calls this for each suite, and TreeRows inherits it, so the static flag
    // keeps a second suite from starting everything again. The application must exist before the
    // plugin and the mouse area type are set up, and all of it before a page loads.
    static void SetUpTestSuite() {
        static bool started = false;
        if (started) return;
        started = true;
        XvfbAppTest::SetUpTestSuite();
        EditorShared::CommonPlugin::init();
        RegisterMouseAreaType();
        // The test pages import qrc:/EditorAddin/qmls, so the resource has to be registered before
        // Show sets a source.
        ASSERT_TRUE(QResource::registerResource(ZK_EDITOR_RCC));
    }
    // Hides the inherited teardown, which would otherwise run when the first suite ends, although
    // the next suite skips set-up and goes on using the same application.
    static void TearDownTestSuite() {}
    // Shows the page over the model in the widget; false when it does not load. QML warnings are collected.
    bool Show(QQuickWidget& widget, const char* qml, NWUTILITY::CTreeModel& model) {
        const QString page = QString::fromStdString((temp.path() / "Page.qml").string());
        QFile file(page);
        if (!file.open(QIODevice::WriteOnly)) return false;
        file.write(qml);
        file.close();
        widget.engine()->setOutputWarningsToStandardError(false);
        // Connected before the source is set, so that warnings raised while the page loads are
        // caught too. The lambda writes into this fixture, so the widget must be destroyed before
        // the list is; a local of the test body or a member of a derived fixture meets that.
        QObject::connect(widget.engine(), &QQmlEngine::warnings,
                         [this](const QList<QQmlError>& list) { warnings += list; });
        // The page binds to compModel by name, so the property has to be there before setSource
        // evaluates the bindings. The context holds only a pointer: the model must outlive the
        // widget, which is why callers declare it first.
        widget.rootContext()->setContextProperty("compModel", &model);
        widget.setResizeMode(QQuickWidget::SizeRootObjectToView);
        widget.setSource(QUrl::fromLocalFile(page));
        if (widget.status() != QQuickWidget::Ready) return false;
        // The root object follows the widget's size, so the tree ends up 440 pixels high whatever
        // height the page gives itself. The drag test relies on this when it picks a point at y =
        // 420.
        widget.resize(400, 440);
        widget.show();
        return true;
    }
    // Turns each collected QML warning into a failure, so a binding error or a call to an
    // undefined function in the tree's QML fails a test whose own checks all pass.
    void TearDown() override {
        for (const QQmlError& warning : warnings) ADD_FAILURE() << warning.toString().toStdString();
    }

    TempDir temp{"comptree-view"};
    QList<QQmlError> warnings;
};

// The guid serves as the name too, so one string identifies a row whichever of the two a view or a
// check reads. Kinds other than folder get the component icon.
QStandardItem* RowItem(const QString& guid, const QString& kind) {
    return NewRecordItem({{ItemKey::kGuid, guid},
                          {ItemKey::kName, guid},
                          {ItemKey::kNodeType, kind},
                          {ItemKey::kImage, kind == NodeType::kFolder ? ItemIcon::kFolder : ItemIcon::kComp}});
}

const char* const kPageQml = R"(
import QtQuick 2.15
import "qrc:/EditorAddin/qmls"
Item {
    width: 400
    height: 500
    EditorTree { objectName: "compTreeView"; anchors.fill: parent; model: compModel }
}
)";

TEST_F(TreeView, SelectionOpensTheFolderAndScrollsTheRowIntoView) {
    NWUTILITY::CTreeModel model;
    for (int f = 0; f < kViewFolders; ++f) {
        QStandardItem* folder = NewRecordItem({{ItemKey::kGuid, QString("f%1").arg(f)},
                                               {ItemKey::kName, QString("文件夹 %1").arg(f)},
                                               {ItemKey::kNodeType, NodeType::kFolder},
                                               {ItemKey::kImage, ItemIcon::kFolder}});
        for (int m = 0; m < kViewMembers; ++m)
            folder->appendRow(NewRecordItem({{ItemKey::kGuid, QString("m%1.%2").arg(f).arg(m)},
                                             {ItemKey::kName, QString("构件 %1.%2").arg(f).arg(m)},
                                             {ItemKey::kNodeType, NodeType::kItem},
                                             {ItemKey::kImage, ItemIcon::kComp}}));
        model.invisibleRootItem()->appendRow(folder);
    }
    QQuickWidget widget;
    ASSERT_TRUE(Show(widget, kPageQml, model));
    QQuickItem* tree = widget.rootObject()->findChild<QQuickItem*>("compTreeView");
    ASSERT_TRUE(tree);
    QObject* flickable = tree->property("flickableItem").value<QObject*>();
    ASSERT_TRUE(flickable);
    // Rows are laid out some time after the page is ready; a content height above zero shows that
    // the tree has taken up the model before the selection is made.
    ASSERT_TRUE(waitUntil([&] { return flickable->property("contentHeight").toDouble() > 0; }));

    // The manager is handed the model and a selection model, but neither the widget nor the tree.
    // The opening and scrolling checked below therefore have to reach the view without a direct
    // call from the test.
    CCompMgr manager;
    QItemSelectionModel selection(&model);
    manager.setCompModel(&model);
    manager.setCompSelModel(&selection);
    manager.syncTreeSelection({L"m60.50"});
    ASSERT_EQ(selection.selectedIndexes().size(), 1);
    EXPECT_EQ(selection.selectedIndexes().first(), model.item(60)->child(50)->index());

    // Folder 60 open: 100 folders and 99 members shown; 61 folders and 50 members lie above the row.
    QVariant open;
    // A function written in QML takes and returns QVariant when called from C++, so both the index
    // and the result are wrapped in one.
    QMetaObject::invokeMethod(tree, "hasExpand", Q_RETURN_ARG(QVariant, open),
                              Q_ARG(QVariant, QVariant::fromValue(model.item(60)->index())));
    EXPECT_TRUE(open.toBool());
    const double viewHeight = flickable->property("height").toDouble();
    double rowHeight = 0;
    // Polls because the scroll may settle later, and recomputes the row height each time as the
    // content height changes. With 20-pixel rows the wanted row spans 111 * 20 = 2220 to 112 * 20
    // = 2240, so a 440-pixel view must start between 1799 and 2221, one pixel of rounding
    // included. Requiring top > 0 rules out a view that has not scrolled.
    ASSERT_TRUE(waitUntil([&] {
        rowHeight = flickable->property("contentHeight").toDouble() / (kViewFolders + kViewMembers);
        const double top = flickable->property("contentY").toDouble();
        return top > 0 && (61 + 50) * rowHeight >= top - 1 && (61 + 51) * rowHeight <= top + viewHeight + 1;
    })) << "contentY " << flickable->property("contentY").toDouble() << " row height " << rowHeight;
}

// The tree with a controller that notes what its rows ask of it.
const char* const kRowsPageQml = R"(
import QtQuick 2.15
import "qrc:/EditorAddin/qmls"
Item {
    width: 400
    height: 500
    QtObject {
        id: recorder
        objectName: "recorder"
        property var calls: []
        function note(what, index) { calls = calls.concat([what + " " + compModel.data(index, Qt.UserRole + 1).text2]) }
        function setSelModel(selection) {}
        function compSelectionChanged(selected, deselected, selection) {}
        function addSelectedIndex() {}
        function setSelState(held) {}
        function doubleClicked(selection, index) { note("doubleClicked", index) }
        function dragSelections(index) { note("dragSelections", index) }
    }
    EditorTree { objectName: "compTreeView"; anchors.fill: parent; model: compModel; controller: recorder }
}
)";

// Searches depth first along the visual parents, starting with the item itself. Rows made by a
// view's delegate are reached this way even when they are not QObject children of the view, where
// findChild would miss them. Returns null when no item has the name.
QQuickItem* FindItem(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = FindItem(child, name)) return found;
    return nullptr;
}

// The global position of the last mouse move the application handled.
class MoveWatch : public QObject {
public:
    // A filter on the application sees events for its objects before they are delivered, so a move
    // is noted whichever window or item receives it. The application must already exist, which the
    // suite's set-up ensures.
    MoveWatch() { qApp->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseMove) last = static_cast<QMouseEvent*>(event)->globalPos();
        // Returning false lets each event go on to its receiver; the watch only observes.
        return false;
    }
    QPoint last;
};

class TreeRows : public TreeView {
protected:
    // Builds three folders of three members and opens the first. A failed assertion here keeps the
    // test body from running, so the tests may use tree and selection without checking them.
    void SetUp() override {
        for (int f = 0; f < 3; ++f) {
            QStandardItem* folder = RowItem(QString("F%1").arg(f), NodeType::kFolder);
            for (int m = 0; m < 3; ++m) folder->appendRow(RowItem(QString("m%1.%2").arg(f).arg(m), NodeType::kItem));
            model.invisibleRootItem()->appendRow(folder);
        }
        ASSERT_TRUE(Show(widget, kRowsPageQml, model));
        tree = FindItem(widget.rootObject(), "compTreeView");
        ASSERT_TRUE(tree);
        // This is the tree's own selection model, so Selected() reads what presses on the rows
        // really changed.
        selection = tree->property("selection").value<QItemSelectionModel*>();
        ASSERT_TRUE(selection);
        emit model.expand(model.item(0)->index());
        // Shown: F0, m0.0, m0.1, m0.2, F1, F2.
        ASSERT_TRUE(waitUntil([&] { return Row("m0.2") && Row("F2"); }));
    }
    // Gives null while the row has no item, for instance because its folder is closed, as well as
    // when the item is not a CMouseArea. SetUp polls on that; the other callers need the row to be
    // shown.
    CMouseArea* Row(const QString& guid) {
        return qobject_cast<CMouseArea*>(FindItem(widget.rootObject(), "treeRow:" + guid));
    }
    // Scene coordinates equal widget coordinates here because the root object fills the widget, so
    // the result can go straight to Send.
    QPoint CentreOf(const QString& guid) {
        QQuickItem* row = Row(guid);
        return row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
    }
    // Moves the cursor there and sends the event as the windowing system would, once the
    // windowing system's own move to the place has been handled.
    void Send(QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {}) {
        const QPoint global = widget.mapToGlobal(at);
        // Setting the cursor to where it already is brings no move event, and the wait would then
        // run out. A failed wait leaves only this function, so the calling test continues after
        // it.
        if (QCursor::pos() != global) {
            QCursor::setPos(global);
            ASSERT_TRUE(waitUntil([&] { return moves.last == global; })) << "no move to " << at.x() << "," << at.y();
        }
        // Qt's convention: a move names no button of its own, while a press or release names the
        // one that changed. The buttons argument is the state after the event, hence NoButton on a
        // release.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, global, button, buttons, modifiers);
        QApplication::sendEvent(&widget, &event);
        QCoreApplication::processEvents();
    }
    // A click on the row once its double-click window from an earlier press has closed.
    void Click(const QString& guid, Qt::KeyboardModifiers modifiers = {}) {
        // A press within the window counts toward a double click instead of as a new click. Each
        // row has a timer of its own, so only this row's must have run out.
        QTimer* window = Row(guid)->findChild<QTimer*>();
        ASSERT_TRUE(window && waitUntil([&] { return !window->isActive(); }));
        Send(QEvent::MouseButtonPress, CentreOf(guid), Qt::LeftButton, modifiers);
        Send(QEvent::MouseButtonRelease, CentreOf(guid), Qt::NoButton, modifiers);
    }
    QStringList Selected() {
        QStringList guids;
        for (const QModelIndex& index : selection->selectedIndexes())
            guids << GetItemMapValue(model.itemFromIndex(index), ItemKey::kGuid);
        // Sorted so that checks don't depend on the order of selection. Capitals sort before small
        // letters, which puts "F1" ahead of "m0.1" in the expected lists.
        guids.sort();
        return guids;
    }
    QStringList Calls() { return widget.rootObject()->findChild<QObject*>("recorder")->property("calls").toStringList(); }
    static Qt::CursorShape Cursor() {
        // BitmapCursor stands for no override at all, so a check for ArrowCursor passes only when
        // an arrow has actually been set as override.
        return QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::BitmapCursor;
    }

    MoveWatch moves;
    // Declared before the widget, and so destroyed after it: the QML page still refers to the
    // model while it is torn down.
    NWUTILITY::CTreeModel model;
    QQuickWidget widget;
    QQuickItem* tree = nullptr;
    QItemSelectionModel* selection = nullptr;
};

TEST_F(TreeRows, PressesReportTheirButtonAndModifiersAndSelect) {
    struct Case {
        const char* row;
        Qt::KeyboardModifiers modifiers;
        QList<QVariant> reported;
        QStringList selected;
    } cases[] = {
        {"m0.1", Qt::NoModifier, {true, false, false}, {"m0.1"}},
        {"F1", Qt::ControlModifier, {true, true, false}, {"F1", "m0.1"}},
        {"F0", Qt::ControlModifier | Qt::ShiftModifier, {true, false, false}, {"F0"}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.row);
        QSignalSpy pressed(Row(each.row), &CMouseArea::pressed);
        QSignalSpy doubled(Row(each.row), &CMouseArea::doubleClicked);
        Click(each.row, each.modifiers);
        ASSERT_EQ(pressed.count(), 1);
        EXPECT_EQ(pressed.at(0), each.reported);
        EXPECT_EQ(Selected(), each.selected);
        // One press in its window: no double click when the window closes.
        QTimer* window = Row(each.row)->findChild<QTimer*>();
        // The double click is only reported when the window closes, so a count of zero taken
        // earlier would prove nothing.
        ASSERT_TRUE(waitUntil([&] { return !window->isActive(); }));
        EXPECT_EQ(doubled.count(), 0);
    }
}

TEST_F(TreeRows, ShiftSelectsTheShownRowsBetweenTheAnchorAndTheRowEitherWay) {
    // In shown order the range is m0.1, m0.2, F1, F2; here it is sorted as Selected() returns it.
    // The plain click before each Shift click sets the anchor.
    const QStringList range{"F1", "F2", "m0.1", "m0.2"};
    Click("m0.1");
    Click("F2", Qt::ShiftModifier);
    EXPECT_EQ(Selected(), range) << "the members of the closed folder are left out";
    Click("F2");
    Click("m0.1", Qt::ShiftModifier);
    EXPECT_EQ(Selected(), range);
    Click("m0.2");
    // Anchor and target are the same row, so the range shrinks to that one row.
    Click("m0.2", Qt::ShiftModifier);
    EXPECT_EQ(Selected(), QStringList{"m0.2"});
}

TEST_F(TreeRows, PressesInOneSecondMakeOneDoubleClick) {
    for (const int presses : {2, 3}) {
        SCOPED_TRACE(presses);
        CMouseArea* row = Row("m0.0");
        QSignalSpy pressed(row, &CMouseArea::pressed);
        QSignalSpy doubled(row, &CMouseArea::doubleClicked);
        QTimer* window = row->findChild<QTimer*>();
        ASSERT_TRUE(waitUntil([&] { return !window->isActive(); }));
        for (int i = 0; i < presses; ++i) {
            Send(QEvent::MouseButtonPress, CentreOf("m0.0"), Qt::LeftButton);
            Send(QEvent::MouseButtonRelease, CentreOf("m0.0"), Qt::NoButton);
        }
        // Only the first press is reported as pressed; later ones in the window are absorbed. A
        // third press adds neither another report nor a second double click.
        EXPECT_EQ(pressed.count(), 1);
        ASSERT_TRUE(waitUntil([&] { return !window->isActive(); }));
        EXPECT_EQ(doubled.count(), 1);
    }
    EXPECT_EQ(Calls(), (QStringList{"doubleClicked m0.0", "doubleClicked m0.0"}));

    // The second press most of the second later still makes the double click; one after it a click of its own.
    CMouseArea* row = Row("m0.0");
    QTimer* window = row->findChild<QTimer*>();
    ASSERT_TRUE(waitUntil([&] { return !window->isActive(); }));
    QSignalSpy pressed(row, &CMouseArea::pressed);
    QSignalSpy doubled(row, &CMouseArea::doubleClicked);
    QElapsedTimer sincePress;
    Send(QEvent::MouseButtonPress, CentreOf("m0.0"), Qt::LeftButton);
    // Started after the press was handled, so the row's window has been open slightly longer than
    // this clock says. The 950 limit leaves room for that within the second.
    sincePress.start();
    Send(QEvent::MouseButtonRelease, CentreOf("m0.0"), Qt::NoButton);
    ASSERT_TRUE(waitUntil([&] { return sincePress.elapsed() >= 700; }));
    ASSERT_LT(sincePress.elapsed(), 950) << "the machine held the test back past the window";
    Send(QEvent::MouseButtonPress, CentreOf("m0.0"), Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, CentreOf("m0.0"), Qt::NoButton);
    ASSERT_TRUE(waitUntil([&] { return !window->isActive(); }));
    EXPECT_EQ(doubled.count(), 1);
    Send(QEvent::MouseButtonPress, CentreOf("m0.0"), Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, CentreOf("m0.0"), Qt::NoButton);
    ASSERT_TRUE(waitUntil([&] { return !window->isActive(); }));
    // The first press and the one after the window closed are reported, the second press is not;
    // the last click stays single, so the double click count remains 1.
    EXPECT_EQ(pressed.count(), 2);
    EXPECT_EQ(doubled.count(), 1);
}

TEST_F(TreeRows, ADragReportsTheRowsItCrossesAndDropsOnTheLastOne) {
    CMouseArea* source = Row("m0.2");
    CMouseArea* target = Row("F0");
    QSignalSpy finished(source, &CMouseArea::dragFinish);
    QSignalSpy entered(target, &CMouseArea::enter);
    QSignalSpy left(target, &CMouseArea::exit);

    // Moving without a press: notices without a drag, the arrow stays.
    Send(QEvent::MouseMove, CentreOf("F0"), Qt::NoButton);
    Send(QEvent::MouseMove, CentreOf("m0.0"), Qt::NoButton);
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(entered.at(0).at(0), false);
    EXPECT_EQ(left.count(), 1);
    EXPECT_EQ(left.at(0).at(0), false);
    EXPECT_FALSE(target->containsMouse());
    EXPECT_TRUE(Row("m0.0")->containsMouse());
    EXPECT_EQ(Cursor(), Qt::ArrowCursor);

    // A press and release without moving is no drag.
    Click("m0.2");
    EXPECT_EQ(finished.count(), 0);
    entered.clear();
    left.clear();

    const QPoint start = CentreOf("m0.2");
    Send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    // Two pixels with the button held are enough to start the drag, while the pointer is still on
    // the source row.
    Send(QEvent::MouseMove, start + QPoint(2, 0), Qt::LeftButton);
    EXPECT_EQ(Cursor(), Qt::DragMoveCursor) << "over a row";
    Send(QEvent::MouseMove, CentreOf("F0"), Qt::LeftButton);
    ASSERT_EQ(entered.count(), 1);
    EXPECT_EQ(entered.at(0).at(0), true);
    EXPECT_EQ(Cursor(), Qt::DragMoveCursor);
    // Below the last row nothing takes the drop.
    Send(QEvent::MouseMove, QPoint(200, 420), Qt::LeftButton);
    ASSERT_EQ(left.count(), 1);
    EXPECT_EQ(left.at(0).at(0), true);
    EXPECT_EQ(Cursor(), Qt::ForbiddenCursor);
    Send(QEvent::MouseMove, CentreOf("F0"), Qt::LeftButton);
    EXPECT_EQ(Cursor(), Qt::DragMoveCursor);
    Send(QEvent::MouseButtonRelease, CentreOf("F0"), Qt::NoButton);
    EXPECT_EQ(finished.count(), 1) << "from the row where the drag began";
    EXPECT_EQ(Cursor(), Qt::ArrowCursor);
    // The source row reports the end of the drag, while the controller is told the row under the
    // release. F0 was entered twice on the way but is noted once.
    EXPECT_EQ(Calls().filter("dragSelections"), QStringList{"dragSelections F0"});
}

}  // namespace
