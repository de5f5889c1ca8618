// A plug-in that hosts the engine as the business framework's main window
// does: it places the render widget in its window at the tab's rectangle
// (fitted to the screen) and asks the engine context manager for the
// viewport. Over the local socket named "ipcServer", when one is named, it
// reports {"ready": <context-ready calls>} once the context is ready, answers
// "frames" with {"frames": <frames drawn>}, and quits on "quit". Closing its
// window ends the tab when no home page holds it (no "ipcServer", or the home
// page has gone). With the tab name "close mid-load" it opens a project of
// many components, starts their load, reports {"loading": true}, closes its
// window and ends the tab, as the main window does when it is closed.
#include <QCoreApplication>
#include <QEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <utility>

#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "framework/kernel/IFramework.h"
#include "framework/kernel/IFuncPlug.h"
#include "framework/utility/TabWindowRect.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"
#include "plugins/engine/context/IUnigineContextMgr.h"
#include "plugins/engine/widget/CViewport.h"
#include "plugins/engine/widget/IUnigineWidget.h"

namespace {

using namespace QORA::UNIGINE;

constexpr int kComponents = 3000;
const QString kProjectGuid = QStringLiteral("0a1b2c3d-0000-4000-8000-00000000f00d");

template <class T>
T* Manager(const char* name) {
    return dynamic_cast<T*>(QORA::GetFramework()->GetMgrObject(QString::fromLatin1(name)));
}

// Calls back when the watched window is asked to close.
class CloseWatch : public QObject {
public:
    explicit CloseWatch(std::function<void()> closed) : m_closed(std::move(closed)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close) m_closed();
        return false;
    }

private:
    std::function<void()> m_closed;
};

class EngineHostPlug : public QORA::IFuncPlug, public IUnigineContextCallBack {
public:
    QString GetGuid() override { return QStringLiteral("engine_host_test_plug"); }
    bool Init() override {
        auto* context = Manager<IUnigineContextMgr>(kContextMgrName);
        if (!context) return false;
        m_window = new QWidget;
        auto* layout = new QVBoxLayout(m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(context->GetUnigineWidget()->GetWidget());
        m_window->setWindowFlag(Qt::FramelessWindowHint);
        m_window->setGeometry(NWUTILITY::TabWindowRect());
        m_closeWatch = new CloseWatch([this] {
            if (m_socket->state() != QLocalSocket::ConnectedState) QCoreApplication::quit();
        });
        m_window->installEventFilter(m_closeWatch);
        m_window->show();
        m_socket = new QLocalSocket;
        QObject::connect(m_socket, &QLocalSocket::readyRead, [this] {
            const QByteArray said = m_socket->readAll();
            if (said.contains("frames")) Report({{"frames", Frames()}});
            if (said.contains("quit")) QCoreApplication::quit();
        });
        // A home page that goes after the window was closed leaves nobody to show it again.
        QObject::connect(m_socket, &QLocalSocket::disconnected, [this] {
            if (!m_window->isVisible()) QCoreApplication::quit();
        });
        const QString home = qApp->property("ipcServer").toString();
        if (!home.isEmpty()) m_socket->connectToServer(home);
        return context->CreateViewport(this);
    }
    bool UnInit() override { return true; }
    void Release() override {
        delete m_closeWatch;
        delete m_socket;
        delete m_window;
        delete this;
    }

    void OnContextReady() override {
        ++m_ready;
        Report({{"ready", m_ready}});
        if (qApp->property("tabName").toString() == QLatin1String("close mid-load")) CloseMidLoad();
    }

private:
    void Report(const QJsonObject& report) {
        if (m_socket->state() == QLocalSocket::UnconnectedState) return;
        m_socket->write(QJsonDocument(report).toJson(QJsonDocument::Compact) + "\n");
        m_socket->flush();
    }

    void CloseMidLoad() {
        auto* context = Manager<IUnigineContextMgr>(kContextMgrName);
        auto* projects = Manager<IUnigineProjectMgr>(kProjectMgrName);
        if (!context->InitProjMgr(QString())) return;
        SProjectCreateInfo info;
        info.name = L"many components";
        info.type = L"CIM";
        info.rootDir = (QCoreApplication::applicationDirPath() + "/projects/").toStdWString();
        if (!projects->CreateProject(info, kProjectGuid)) return;
        QSharedPointer<IServerProjectModel> record;
        projects->GetProjectRecord(record, kProjectGuid, false);
        ZKSmartDB::IZKDBProjMgr* db = ZKSmartDB::GetIDBDirector()->GetProjMgr();
        for (int i = 0; i < kComponents; ++i) db->CreateComp(record->GetProject());
        db->SaveChange();
        projects->LoadProjects({kProjectGuid});
        Report({{"loading", record->IsLoading()}});
        m_window->close();
        QCoreApplication::quit();
    }

    static int Frames() {
        const CViewport* viewport = Manager<IUnigineContextMgr>(kContextMgrName)->GetViewport();
        return viewport ? viewport->FramesDrawn() : 0;
    }

    QWidget* m_window = nullptr;
    CloseWatch* m_closeWatch = nullptr;
    QLocalSocket* m_socket = nullptr;
    int m_ready = 0;
};

}  // namespace

extern "C" QORA::IFuncPlug* GetFuncPlug() { return new EngineHostPlug; }
