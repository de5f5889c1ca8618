// Stands in, in the editor tab, for what the business framework will offer
// the editor: the command "OPENPROJECT" on the engine scene plug-in's project
// manager, and a message box that is answered as the environment's
// ZK_TEST_BOX_ANSWERS says ("yes", "no" or "cancel" for each question, in
// order; each answer is a line "answered <button>" on standard output). It
// connects the model database to "serverAddr" and makes the tab's project
// with ZK_TEST_COMPONENTS empty components (3 unless given). Once the
// project is open it clicks the edit frame's QML item named by ZK_TEST_CLICK
// (a line "clicked <name>").
#include <QApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWidget>
#include <QSharedPointer>
#include <QTest>
#include <QTimer>

#include <cstdio>

#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "framework/kernel/ICommand.h"
#include "framework/kernel/IFramework.h"
#include "framework/kernel/IFuncPlug.h"
#include "plugins/biz/IBizUtil.h"
#include "plugins/biz/IMessageBoxMgr.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"
#include "plugins/engine/context/IUnigineContextMgr.h"

namespace {

using namespace QORA::UNIGINE;

template <class T>
T* Manager(const char* name) {
    return dynamic_cast<T*>(QORA::GetFramework()->GetMgrObject(QString::fromLatin1(name)));
}

QString TabProject() { return qApp->property("tabName").toString(); }

// Clicks the item's centre in its window or widget and says so on standard output: "<said> <name>".
template <class Target>
void ClickCentre(Target* target, const QQuickItem& item, const char* said, const QString& name) {
    const QPointF centre = item.mapToScene(QPointF(item.width() / 2, item.height() / 2));
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    std::printf("%s %s\n", said, qPrintable(name));
    std::fflush(stdout);
}

// The item or one under it by its name, also those a Repeater made; null for none.
QQuickItem* FindItem(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = FindItem(child, name)) return found;
    return nullptr;
}

// Clicks the item from the event loop once the edit frame shows it enabled.
void ClickWhenShown(const QString& objectName) {
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* frame = qobject_cast<QQuickWidget*>(widget);
        QQuickItem* root = frame ? frame->rootObject() : nullptr;
        QQuickItem* item = root ? FindItem(root, objectName) : nullptr;
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        ClickCentre(frame, *item, "clicked", objectName);
        return;
    }
    QTimer::singleShot(100, [objectName] { ClickWhenShown(objectName); });
}

// The project made here is open with its components shown already: the
// command only tells the project manager's observers that it has loaded.
class OpenProjectCommand : public QORA::CModelCmdBase {
public:
    bool Execute() override {
        auto* projects = Manager<IUnigineProjectMgr>(kProjectMgrName);
        QSharedPointer<IServerProjectModel> record;
        if (projects) projects->GetProjectRecord(record, m_param.toString(), false);
        if (!record) return false;
        QTimer::singleShot(0, [record] {
            record->NotifyLoaded();
            const QString click = QString::fromUtf8(qgetenv("ZK_TEST_CLICK"));
            if (!click.isEmpty()) ClickWhenShown(click);
        });
        return true;
    }
};

QORA::CReflectObject<OpenProjectCommand> openFactory(QStringLiteral("OPENPROJECT"));

bool MakeProject(const QString& guid, int components) {
    auto* projects = Manager<IUnigineProjectMgr>(kProjectMgrName);
    if (!projects) return false;
    const QString root = QCoreApplication::applicationDirPath() + QStringLiteral("/data");
    SProjectCreateInfo info;
    info.name = L"editor test";
    info.type = L"CIM";
    info.rootDir = root.toStdWString();
    if (!projects->CreateProject(info, guid)) return false;
    QSharedPointer<IServerProjectModel> record;
    projects->GetProjectRecord(record, guid, false);
    ZKSmartDB::IZKDBProjMgr* db = ZKSmartDB::GetIDBDirector()->GetProjMgr();
    for (int i = 0; i < components; ++i) db->CreateComp(record->GetProject());
    return record->SaveChange();
}

class ProjectOpenPlug : public QORA::IFuncPlug, public BIZHUB::BizUtilObserver {
public:
    QString GetGuid() override { return QStringLiteral("editor_project_open_test_plug"); }
    bool Init() override {
        auto* context = Manager<IUnigineContextMgr>(kContextMgrName);
        if (!context || !context->InitProjMgr(qApp->property("serverAddr").toString())) return false;
        QORA::RegisterReflectObject(&openFactory, 1, 0);
        m_answers = QString::fromUtf8(qgetenv("ZK_TEST_BOX_ANSWERS")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (auto* boxes = Manager<BIZHUB::IMessageBoxMgr>("MessageBoxMgr")) boxes->AddObserver(this);
        bool given = false;
        const int components = qEnvironmentVariableIntValue("ZK_TEST_COMPONENTS", &given);
        return MakeProject(TabProject(), given ? components : 3);
    }
    bool UnInit() override {
        if (auto* boxes = Manager<BIZHUB::IMessageBoxMgr>("MessageBoxMgr")) boxes->RemoveObserver(this);
        QORA::UnRegisterReflectObject(&openFactory, 1, 0);
        return true;
    }
    void Release() override { delete this; }

    // Answers from the event loop, once the box shows its buttons.
    void OnDialogOpen() override {
        QTimer::singleShot(100, [this] { Answer(); });
    }

private:
    void Answer() {
        auto* boxes = Manager<BIZHUB::IMessageBoxMgr>("MessageBoxMgr");
        QQuickView* view = boxes ? boxes->GetView() : nullptr;
        if (!view || !view->rootObject() || m_answers.isEmpty()) return;
        QQuickItem* button = view->rootObject()->findChild<QQuickItem*>(m_answers.first());
        if (!button || !button->isVisible()) return;
        ClickCentre(view, *button, "answered", m_answers.takeFirst());
    }

    QStringList m_answers;
};

}  // namespace

extern "C" QORA::IFuncPlug* GetFuncPlug() { return new ProjectOpenPlug; }
