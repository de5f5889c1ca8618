// The editor's QML tree in a widget on a virtual X server: a selection in the
// component manager opens the folder and scrolls the row of a 10,000-row tree into view.
#include <gtest/gtest.h>

#include <QFile>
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
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "testing/TempDir.h"
#include "testing/qt/QtTestApp.h"
#include "testing/qt/XvfbAppTest.h"

namespace {

using namespace Terrix;

constexpr int kViewFolders = 100;
constexpr int kViewMembers = 99;

class TreeView : public XvfbAppTest {
protected:
    static void SetUpTestSuite() {
        XvfbAppTest::SetUpTestSuite();
        EditorShared::CommonPlugin::init();
        ASSERT_TRUE(QResource::registerResource(ZK_EDITOR_RCC));
    }
};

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
    TempDir temp{"comptree-view"};
    const QString page = QString::fromStdString((temp.path() / "Page.qml").string());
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

}  // namespace
