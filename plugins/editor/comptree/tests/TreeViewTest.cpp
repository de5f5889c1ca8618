// The editor's QML trees on a virtual X server: a selection in the component
// manager opens the folder and scrolls the row of a 10,000-row tree into view;
// the GIS and component trees with their real controllers under a window,
// driven by synthesized mouse clicks.
#include <gtest/gtest.h>

#include <QFile>
#include <QQuickView>
#include <QScreen>
#include <QTest>
#include <QItemSelectionModel>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QResource>

#include <memory>

#include "framework/editorshared/CommonPlugin.h"
#include "framework/utility/CTreeModel.h"
#include "plugins/editor/comptree/CCompMgr.h"
#include "plugins/editor/comptree/CCompTreeController.h"
#include "plugins/editor/comptree/CGisTreeController.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "testing/TempDir.h"
#include "plugins/editor/comptree/tests/CompTreeFixture.h"
#include "testing/XvfbServer.h"
#include "testing/qt/QtTestApp.h"

namespace {

using namespace Terrix;

constexpr int kViewFolders = 100;
constexpr int kViewMembers = 99;

// One application on a virtual X server for the program, over the generated project.
class TreeView : public CompTreeTest::CompTreeFixture {
protected:
    static void SetUpTestSuite() {
        xvfb = std::make_unique<XvfbServer>();
        std::string reason;
        ASSERT_TRUE(qtTestAppOnXvfb(*xvfb, reason)) << reason;
        EditorShared::CommonPlugin::init();
        ASSERT_TRUE(QResource::registerResource(ZK_EDITOR_RCC));
        CompTreeFixture::SetUpTestSuite();
    }
    static void TearDownTestSuite() { xvfb.reset(); }

    static std::unique_ptr<XvfbServer> xvfb;
};

std::unique_ptr<XvfbServer> TreeView::xvfb;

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
    TempDir pageDir{"comptree-view"};
    const QString page = QString::fromStdString((pageDir.path() / "Page.qml").string());
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kPageQml);
    file.close();

    QQuickWidget widget;
    QList<QQmlError> warnings;
    widget.engine()->setOutputWarningsToStandardError(false);
    QObject::connect(widget.engine(), &QQmlEngine::warnings, [&](const QList<QQmlError>& list) { warnings += list; });
    widget.rootContext()->setContextProperty("compModel", &model);
    widget.setResizeMode(QQuickWidget::SizeRootObjectToView);
    widget.setSource(QUrl::fromLocalFile(page));
    ASSERT_EQ(widget.status(), QQuickWidget::Ready);
    widget.resize(400, 500);
    widget.show();
    QQuickItem* tree = widget.rootObject()->findChild<QQuickItem*>("compTreeView");
    ASSERT_TRUE(tree);
    QObject* flickable = tree->property("flickableItem").value<QObject*>();
    ASSERT_TRUE(flickable);
    ASSERT_TRUE(waitUntil([&] { return flickable->property("contentHeight").toDouble() > 0; }));

    CCompMgr manager;
    QItemSelectionModel selection(&model);
    manager.setCompModel(&model);
    manager.setCompSelModel(&selection);
    manager.syncTreeSelection({L"m60.50"});
    ASSERT_EQ(selection.selectedIndexes().size(), 1);
    EXPECT_EQ(selection.selectedIndexes().first(), model.item(60)->child(50)->index());

    // Folder 60 open: 100 folders and 99 members shown; 61 folders and 50 members lie above the row.
    QVariant open;
    QMetaObject::invokeMethod(tree, "hasExpand", Q_RETURN_ARG(QVariant, open),
                              Q_ARG(QVariant, QVariant::fromValue(model.item(60)->index())));
    EXPECT_TRUE(open.toBool());
    const double viewHeight = flickable->property("height").toDouble();
    double rowHeight = 0;
    ASSERT_TRUE(waitUntil([&] {
        rowHeight = flickable->property("contentHeight").toDouble() / (kViewFolders + kViewMembers);
        const double top = flickable->property("contentY").toDouble();
        return top > 0 && (61 + 50) * rowHeight >= top - 1 && (61 + 51) * rowHeight <= top + viewHeight + 1;
    })) << "contentY " << flickable->property("contentY").toDouble() << " row height " << rowHeight;
    for (const QQmlError& warning : warnings) ADD_FAILURE() << warning.toString().toStdString();
}

const char* const kTreesQml = R"(
import QtQuick 2.15
import "qrc:/EditorAddin/qmls"
Row {
    width: 640
    height: 480
    Column {
        width: 320
        height: 480
        EditorTree {
            objectName: "gisTreeView"; width: 320; height: 440
            model: gisTreeModel; controller: gisTreeControl; gisTree: true
        }
        TreeActions { controller: gisTreeControl; canCopy: false; canGroup: false }
    }
    EditorTree { objectName: "compTreeView"; width: 320; height: 480; model: compTreeModel; controller: compTreeControl }
}
)";

QQuickItem* FindItem(QQuickItem* item, const std::function<bool(QQuickItem*)>& match) {
    if (match(item)) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = FindItem(child, match)) return found;
    return nullptr;
}

// The visible text of a tree row, or null.
QQuickItem* RowText(QQuickItem* root, const QString& text) {
    return FindItem(root, [&](QQuickItem* item) {
        return item->isVisible() && item->property("text").toString() == text && item->width() > 0;
    });
}

QPoint Centre(QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }

TEST_F(TreeView, TheGisAndComponentTreesAnswerTheMouseThroughTheirControllers) {
    GisComp(101, "flat 0", "Type_FlattenComp", 0, "0");
    GisComp(102, "flat 1", "Type_FlattenComp", 1, "1");
    GisComp(103, "city", "Type_Qxsy", 0);
    ReloadComps();
    QStringList toSelector, cards;
    Terrix::SEditorLinks& links = Terrix::EditorLinks();
    links.treeSelectionChanged = [&](const QVariant&, const QVariant&, const QVariant&, bool gis) {
        toSelector << (gis ? "gis" : "tree");
    };
    links.showProjCard = [&] { cards << "project"; };
    CompTreeTest::RecordTreeCommands(true);

    Terrix::CGisTreeController gis;
    Terrix::CCompTreeController comps;
    QQuickView view;
    QList<QQmlError> warnings;
    view.engine()->setOutputWarningsToStandardError(false);
    QObject::connect(view.engine(), &QQmlEngine::warnings, [&](const QList<QQmlError>& list) { warnings += list; });
    gis.InitContext(view.rootContext());
    comps.InitContext(view.rootContext());
    gis.OnProjectReady();
    comps.OnProjectReady();
    TempDir pageDir{"comptree-trees"};
    const QString page = QString::fromStdString((pageDir.path() / "Trees.qml").string());
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kTreesQml);
    file.close();
    view.setSource(QUrl::fromLocalFile(page));
    ASSERT_EQ(view.status(), QQuickView::Ready);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    gis.model()->expandAll();
    QQuickItem* root = view.rootObject();
    ASSERT_TRUE(waitUntil([&] { return RowText(root, "flat 1") && RowText(root, "city"); }));

    // A click selects the region: the row is drawn selected and the selector hears it from the GIS tree.
    QQuickItem* region = RowText(root, "flat 1");
    const QPoint regionAt = Centre(region);
    const QRect label = region->mapRectToScene(QRectF(0, 0, region->width(), region->height())).toRect();
    const auto shot = [&] { return view.screen()->grabWindow(view.winId()).toImage().copy(label); };
    const QImage before = shot();
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, regionAt);
    EXPECT_EQ(toSelector, QStringList{"gis"});
    ASSERT_NE(editorComps->gisSelModel(), nullptr) << "the tree handed in its selection model";
    EXPECT_TRUE(waitUntil([&] { return shot() != before; })) << "the selected row's name is drawn in another colour";

    // The delete button asks; on yes the region, its row and its component go.
    answer = true;
    QQuickItem* remove = FindItem(root, [](QQuickItem* item) { return item->objectName() == "treeDelete"; });
    ASSERT_TRUE(remove);
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, Centre(remove));
    EXPECT_EQ(questions, QStringList{"删除构件: 确定删除选中构件？"});
    EXPECT_EQ(cards, QStringList{"project"});
    EXPECT_EQ(Comp(102), nullptr);
    EXPECT_TRUE(waitUntil([&] { return !RowText(root, "flat 1"); }));
    EXPECT_EQ(Comp(101)->GetParam("UiOrder"), "0");

    // A double click on a layer flies to it.
    QTest::mouseDClick(&view, Qt::LeftButton, Qt::NoModifier, Centre(RowText(root, "city")));
    EXPECT_EQ(CompTreeTest::TreeCommands().filter("FLYTOCOMP").value(0), "FLYTOCOMP " + Text(103));

    // The component tree's row menu drops the selection on the row and closes.
    ASSERT_TRUE(waitUntil([&] { return RowText(root, "folder 0") != nullptr; }));
    const QPoint folderAt = Centre(RowText(root, "folder 0"));
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, Centre(RowText(root, "folder 1")));
    EXPECT_EQ(toSelector.last(), "tree");
    EXPECT_EQ(editorComps->compSelModel()->selectedIndexes().size(), 1);
    QTest::mouseClick(&view, Qt::RightButton, Qt::NoModifier, folderAt);
    QQuickItem* compTree = FindItem(root, [](QQuickItem* item) { return item->objectName() == "compTreeView"; });
    ASSERT_TRUE(compTree);
    QQuickItem* menu = FindItem(compTree, [](QQuickItem* item) { return item->objectName() == "treeRowMenu"; });
    ASSERT_TRUE(menu);
    EXPECT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    QQuickItem* moveHere = FindItem(menu, [](QQuickItem* item) { return item->objectName() == "treeMoveHere"; });
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, Centre(moveHere));
    EXPECT_FALSE(menu->isVisible());

    CompTreeTest::RecordTreeCommands(false);
    for (const QQmlError& warning : warnings) ADD_FAILURE() << warning.toString().toStdString();
}

}  // namespace
