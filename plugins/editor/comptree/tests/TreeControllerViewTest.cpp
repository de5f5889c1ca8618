// The GIS and component trees with their real controllers over the generated
// project in a window on a virtual X server, driven by synthesized mouse input.
#include <QFile>
#include <QItemSelectionModel>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QResource>
#include <QScreen>
#include <QTest>

#include <functional>
#include <memory>

#include "framework/editorshared/CommonPlugin.h"
#include "plugins/editor/comptree/CCompMgr.h"
#include "plugins/editor/comptree/CCompTreeController.h"
#include "plugins/editor/comptree/CGisTreeController.h"
#include "plugins/editor/comptree/CMouseArea.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/comptree/tests/CompTreeFixture.h"
#include "testing/TempDir.h"
#include "testing/XvfbServer.h"
#include "testing/qt/QtTestApp.h"

namespace {

// The program's application on a virtual X server, made here unless another suite made it first.
class TreeWindow : public CompTreeTest::CompTreeFixture {
protected:
    static void SetUpTestSuite() {
        if (!qApp) {
            xvfb = std::make_unique<XvfbServer>();
            std::string reason;
            ASSERT_TRUE(qtTestAppOnXvfb(*xvfb, reason)) << reason;
            EditorShared::CommonPlugin::init();
            Terrix::RegisterMouseAreaType();
            ASSERT_TRUE(QResource::registerResource(ZK_EDITOR_RCC));
        }
        CompTreeFixture::SetUpTestSuite();
    }

    static std::unique_ptr<XvfbServer> xvfb;
};

std::unique_ptr<XvfbServer> TreeWindow::xvfb;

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

TEST_F(TreeWindow, TheGisAndComponentTreesAnswerTheMouseThroughTheirControllers) {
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
    // The rows' mouse area reports the double click when its one-second window closes.
    EXPECT_TRUE(waitUntil([] { return !CompTreeTest::TreeCommands().isEmpty(); }));
    EXPECT_EQ(CompTreeTest::TreeCommands(), QStringList{"FLYTOCOMP " + Text(103)});

    // A click on a component row selects it through the component tree's controller.
    ASSERT_TRUE(waitUntil([&] { return RowText(root, "folder 1") != nullptr; }));
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, Centre(RowText(root, "folder 1")));
    EXPECT_EQ(toSelector.last(), "tree");
    ASSERT_NE(editorComps->compSelModel(), nullptr);
    EXPECT_EQ(editorComps->compSelModel()->selectedIndexes().size(), 1);

    CompTreeTest::RecordTreeCommands(false);
    for (const QQmlError& warning : warnings) ADD_FAILURE() << warning.toString().toStdString();
}

}  // namespace
