// Plays the user and the home page's preparations in the editor tab: it
// answers the message boxes as the environment's ZK_TEST_BOX_ANSWERS says
// ("yes", "no" or "cancel" for each question, in order; each answer is a line
// "answered <button>" on standard output), connects the model database to
// "serverAddr" and makes the tab's project with ZK_TEST_COMPONENTS empty
// components (3 unless given), which the editor opens through the business
// framework's project proxy. Once the proxy reports the project ready it
// puts the camera back where it was before the editor moved it to the
// project, and clicks the edit frame's QML item named by ZK_TEST_CLICK (a
// line "clicked <name>").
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
#include "framework/kernel/IFramework.h"
#include "framework/kernel/IFuncPlug.h"
#include "plugins/biz/IBizUtil.h"
#include "plugins/biz/IMessageBoxMgr.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"
#include "plugins/engine/context/IUnigineContextMgr.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/api/IZKUNEngineMgr.h"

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

class ProjectOpenPlug : public QORA::IFuncPlug, public BIZHUB::BizUtilObserver, public BIZHUB::CProjectProxyObserver {
public:
    QString GetGuid() override { return QStringLiteral("editor_project_open_test_plug"); }
    bool Init() override {
        auto* context = Manager<IUnigineContextMgr>(kContextMgrName);
        if (!context || !context->InitProjMgr(qApp->property("serverAddr").toString())) return false;
        if (auto* proxy = Manager<BIZHUB::IProjectProxyMgr>(BIZHUB::kProjectProxyMgrName)) proxy->AddObserver(this, 1);
        m_answers = QString::fromUtf8(qgetenv("ZK_TEST_BOX_ANSWERS")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (auto* boxes = Manager<BIZHUB::IMessageBoxMgr>("MessageBoxMgr")) boxes->AddObserver(this);
        bool given = false;
        const int components = qEnvironmentVariableIntValue("ZK_TEST_COMPONENTS", &given);
        return MakeProject(TabProject(), given ? components : 3);
    }
    bool UnInit() override {
        if (auto* boxes = Manager<BIZHUB::IMessageBoxMgr>("MessageBoxMgr")) boxes->RemoveObserver(this);
        if (auto* proxy = Manager<BIZHUB::IProjectProxyMgr>(BIZHUB::kProjectProxyMgrName)) proxy->RemoveObserver(this);
        return true;
    }
    void Release() override { delete this; }

    // Heard before the editor context, which moves the camera to the project.
    void OnProjectActivated(const QString&) override {
        ZKSmartUnigine::IZKUNEngineMgr* engine = Engine();
        if (!engine || m_viewKept) return;
        m_viewKept = true;
        m_eye = engine->GetCameraPosition();
        engine->GetCameraDirection(m_direction, m_up);
    }
    void OnProjectReady(const QString& guid) override {
        const QString click = QString::fromUtf8(qgetenv("ZK_TEST_CLICK"));
        if (guid != TabProject() || m_clicked) return;
        m_clicked = true;
        // The startup world's box stays in the view, where the tests look for the engine's pixels.
        if (ZKSmartUnigine::IZKUNEngineMgr* engine = Engine(); engine && m_viewKept) {
            engine->SetCameraPosition(m_eye);
            engine->SetCameraDirection(m_direction, m_up);
        }
        if (click.isEmpty()) return;
        QTimer::singleShot(0, [click] { ClickWhenShown(click); });
    }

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

    static ZKSmartUnigine::IZKUNEngineMgr* Engine() {
        auto* contexts = Manager<IUnigineContextMgr>(kContextMgrName);
        ZKSmartUnigine::IZKUNContext* context = contexts ? contexts->GetEngineContext() : nullptr;
        return context ? context->GetEngineMgr() : nullptr;
    }

    QStringList m_answers;
    bool m_clicked = false;
    bool m_viewKept = false;
    ZKIM::GeometryPrimitiveResource::CZKIMPosition m_eye;
    ZKIM::GeometryPrimitiveResource::CZKIMVector m_direction, m_up;
};

}  // namespace

extern "C" QORA::IFuncPlug* GetFuncPlug() { return new ProjectOpenPlug; }
