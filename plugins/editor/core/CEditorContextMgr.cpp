#include "plugins/editor/core/CEditorContextMgr.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QQmlContext>
#include <QWidget>

#include "core/engine/host/director/IZKUNDirector.h"
#include "framework/kernel/IDocumentMemento.h"
#include "framework/kernel/IFramework.h"
#include "framework/kernel/IMementoMgr.h"
#include "framework/kernel/IReflectObject.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/IEditorMementoMgr.h"
#include "plugins/biz/IMessageBoxMgr.h"
#include "plugins/biz/ISceneSelector.h"
#include "plugins/biz/SceneLookup.h"
#include "plugins/editor/comptree/CCompMgr.h"
#include "plugins/editor/comptree/CGisTreeController.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/core/CEditFrame.h"
#include "plugins/editor/core/CIPC.h"
#include "plugins/editor/core/CPosTranslateMgr.h"
#include "plugins/editor/core/CVXMConvertMgr.h"
#include "plugins/editor/core/CViewControllerMgr.h"
#include "plugins/editor/core/EditorKeys.h"
#include "plugins/editor/core/EditorLookup.h"
#include "plugins/editor/core/ProjectAccess.h"
#include "plugins/editor/core/web/CSDKMgr.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"
#include "plugins/engine/context/IUnigineContextMgr.h"
#include "plugins/engine/widget/IUnigineWidget.h"

namespace Terrix {

namespace {

using QORA::UNIGINE::IUnigineContextMgr;

const char* const kMainQml = "qrc:/EditorAddin/qmls/MainEditor.qml";
constexpr double kGlobeSwitchHeight = 8000.0;
// The scene selector's mode of a click or a rectangle, both taken on the mouse release.
constexpr int kClickOrRectOnRelease = 1;

// MOVETOPROJ and the engine splash switch-off happen for the first project of the tab only.
bool& ProjectOpenedBefore() {
    static bool opened = false;
    return opened;
}

IUnigineContextMgr* EngineContextMgr() {
    return BIZHUB::FindMgr<IUnigineContextMgr>(QORA::UNIGINE::kContextMgrName);
}

// A registered manager as the QObject QML sees; null when missing or no QObject.
QObject* ManagerObject(const char* name) {
    return dynamic_cast<QObject*>(QORA::GetFramework()->GetMgrObject(QString::fromLatin1(name)));
}

CViewControllerMgr* Controllers() {
    return BIZHUB::FindMgr<CViewControllerMgr>(kViewControllerMgrName);
}

CSDKMgr* SdkMgr() {
    return BIZHUB::FindMgr<CSDKMgr>(kSdkMgrName);
}

CGisTreeController* GisTree() {
    CViewControllerMgr* controllers = Controllers();
    return controllers ? controllers->getController<CGisTreeController>() : nullptr;
}

CVXMConvertMgr* Conversions() {
    return BIZHUB::FindMgr<CVXMConvertMgr>(kVxmConvertMgrName);
}

bool ExactModifiers(Qt::KeyboardModifiers modifiers, Qt::KeyboardModifiers wanted) {
    return (modifiers & ~Qt::KeypadModifier) == wanted;
}

}  // namespace

bool ExecCommand(const char* name, const QVariant& param) {
    return QORA::GetFramework()->GetCommandMgr()->Exec(QString::fromLatin1(name), param);
}

CEditorContextMgr* FindEditorContext() {
    return BIZHUB::FindMgr<CEditorContextMgr>(kEditorContextMgrName);
}

ProjectAccess* FindProjectAccess() {
    CEditorContextMgr* context = FindEditorContext();
    return context ? context->projects() : nullptr;
}

CEditorContextMgr::CEditorContextMgr() {
    QWidget* window = BIZHUB::FindMainWindow();
    if (!window) return;
    const QCoreApplication* application = QCoreApplication::instance();
    window->setGeometry(application->property("x").toInt(), application->property("y").toInt(),
                        application->property("w").toInt(), application->property("h").toInt());
    window->show();
    window->activateWindow();
    if (BIZHUB::IMessageBoxMgr* boxes = MessageBoxes()) boxes->ShowSplash();
}

CEditorContextMgr::~CEditorContextMgr() = default;

CEditFrame* CEditorContextMgr::frame() const {
    return m_frame;
}

QString CEditorContextMgr::GetName() const {
    return QString::fromLatin1(kEditorContextMgrName);
}

bool CEditorContextMgr::PostInit() {
    BuildFrame();
    OpenTabProject();
    // Clicks and dragged rectangles in the 3D view select, on the release.
    if (const std::shared_ptr<BIZHUB::ISceneSelector> selector = BIZHUB::FindSceneSelector()) {
        selector->SetEnable(true);
        selector->SetSelectMode(kClickOrRectOnRelease);
    }
    // The editor's edits are recorded for undo from here on.
    if (auto* undo = BIZHUB::FindMgr<BIZHUB::IEditorMementoMgr>(BIZHUB::kUndoRedoMgrName)) undo->SetEnable(true);
    emit isBIMKITChanged();
    return true;
}

bool CEditorContextMgr::UnInit() {
    if (m_frame) m_frame->removeEventFilter(this);
    m_frame = nullptr;
    m_projects.reset();
    return true;
}

void CEditorContextMgr::BuildFrame() {
    BIZHUB::IBizViewContext* view = BIZHUB::FindViewContext();
    QWidget* window = view ? view->GetMainWindow() : nullptr;
    if (!window) return;
    view->SetResizeable(false);
    m_frame = new CEditFrame(window);
    view->SetFrame(m_frame.data());
    m_frame->installEventFilter(this);

    QQmlContext* root = m_frame->rootContext();
    root->setContextProperty(QStringLiteral("appPath"), getAppDir());
    m_physicsTool = QORA::CreateReflectInstance<QObject>(QStringLiteral("Physics_Tool"));
    root->setContextProperty(QStringLiteral("physicsTool"), m_physicsTool.get());
    root->setContextProperty(QStringLiteral("posTranslateMgr"), ManagerObject(kPosTranslateMgrName));
    root->setContextProperty(QStringLiteral("compArrayMgr"), ManagerObject(kCompArrayMgrName));

    SetProjMode(EProjMode::BIMMODE);
    const QString projMode = QCoreApplication::instance()->property("projMode").toString();
    if (projMode == QLatin1String("CIM")) SetProjMode(EProjMode::SCENEMODE);

    CViewControllerMgr* controllers = Controllers();
    if (controllers) {
        controllers->createControllers(m_curProjMode);
        controllers->initContext(root);
    }
    if (CSDKMgr* sdk = SdkMgr()) sdk->initContext(root);
    if (CVXMConvertMgr* conversions = Conversions()) conversions->initContext(root);
    root->setContextProperty(QStringLiteral("editConext"), this);
    m_frame->loadSource(QString::fromLatin1(kMainQml));
    if (controllers) controllers->init();
    emit curProjModeChanged();

    if (IUnigineContextMgr* engine = EngineContextMgr()) {
        engine->SetGlobeSwitchHeight(kGlobeSwitchHeight);
        m_frame->setEngineWidget(engine->GetUnigineWidget()->GetWidget());
    }
    m_frame->show();
    view->UpdateFrameGeometry();
}

void CEditorContextMgr::SetProjMode(EProjMode mode) {
    if (mode == m_curProjMode) return;
    m_curProjMode = mode;
    emit curProjModeChanged();
}

void CEditorContextMgr::OpenTabProject() {
    const QCoreApplication* application = QCoreApplication::instance();
    const QString tabName = application->property("tabName").toString();
    QStringList projects = application->property("subProj").toStringList();
    projects.append(tabName);
    m_projects = std::make_unique<ProjectAccess>(*this);
    if (!m_projects->LoginByToken(application->property("token").toString(),
                                  application->property("cookies").toString())) {
        Notice(QStringLiteral("登陆失败"));
        return;
    }
    m_projects->DownloadProjects(projects, getAppDir() + QStringLiteral("/data"),
                                 m_curProjMode == EProjMode::BIMMODE);
    if (!m_projects->OpenProject(tabName)) Notice(QStringLiteral("打开工程失败"));
}

void CEditorContextMgr::OnProjectOpened(const QString& guid) {
    if (m_splashShown) {
        m_splashShown = false;
        if (BIZHUB::IMessageBoxMgr* boxes = MessageBoxes()) boxes->Close();
    }
    emit sigOpenBusyDialog(0);
    ZKSmartUnigine::GetIUNDirector()->RunConsoleCommand(L"render_shadows 0");
    if (!ProjectOpenedBefore()) {
        ProjectOpenedBefore() = true;
        if (IUnigineContextMgr* engine = EngineContextMgr()) engine->SetSplashFlag(false);
        ExecCommand("MOVETOPROJ", guid);
    }
    const bool main = m_projects && m_projects->IsMainProject(guid);
    if (main != m_isMainProject) {
        m_isMainProject = main;
        emit isMainProjectChanged();
    }
    if (m_projects) m_projects->SetMode(1);
    if (m_mouseMode != MouseOperationMode::SelectMode) {
        m_mouseMode = MouseOperationMode::SelectMode;
        ExecCommand("SETMANTYPE", ManipulatorType(m_mouseMode));
        emit mouseModeChanged();
    }
    if (m_isMainProject)
        if (CSDKMgr* sdk = SdkMgr()) sdk->initObjects();
    if (m_frame) m_frame->setInputEnabled(true);
}

void CEditorContextMgr::OnProjectClosed() {
    if (m_frame) m_frame->setInputEnabled(false);
    if (CViewControllerMgr* controllers = Controllers()) controllers->onProjectClosed();
    if (CVXMConvertMgr* conversions = Conversions()) conversions->onProjectClosed();
}

void CEditorContextMgr::OnModeChanged() {
    emit selTypeChanged();
}

void CEditorContextMgr::OnProjectReady(const QString&) {
    emit sigCloseBusyDialog(0);
    if (CViewControllerMgr* controllers = Controllers()) controllers->onProjectReady();
    if (CVXMConvertMgr* conversions = Conversions()) conversions->onProjectReady();
}

void CEditorContextMgr::setDialogShownCount(int count) {
    if (count == m_dialogShownCount) return;
    m_dialogShownCount = qMax(count, 0);
    emit dialogShownCountChanged();
}

void CEditorContextMgr::setMouseMode(MouseOperationMode mode) {
    if (mode == m_mouseMode) return;
    m_mouseMode = mode;
    ExecCommand("SETMANTYPE", ManipulatorType(mode));
    emit mouseModeChanged();
}

QString CEditorContextMgr::ManipulatorType(MouseOperationMode mode) {
    switch (mode) {
    case MouseOperationMode::RotateMode: return QStringLiteral("rotate");
    case MouseOperationMode::MoveMode: return QStringLiteral("move");
    case MouseOperationMode::SelectMode: return QStringLiteral("select");
    case MouseOperationMode::ScaleMode: return QStringLiteral("scale");
    }
    return QString();
}

int CEditorContextMgr::selType() const {
    return m_projects ? m_projects->GetMode() : 0;
}

QString CEditorContextMgr::getAppDir() const {
    return QCoreApplication::applicationDirPath();
}

void CEditorContextMgr::importUnigineRes() {
    ExecCommand("OPENIGINERES", QVariant());
}

void CEditorContextMgr::importFBX() {
    ExecCommand("IMPORTFBX", QVariant());
}

void CEditorContextMgr::flyToComp(const QString& strGuid) {
    ExecCommand("FLYTOCOMP", strGuid);
}

void CEditorContextMgr::flyToProj(const QString& strGuid) {
    ExecCommand("FLYTOPROJ", strGuid);
}

void CEditorContextMgr::saveProject() {
    if (auto* datum = BIZHUB::FindMgr<CPosTranslateMgr>(kPosTranslateMgrName)) datum->deleteMarker();
    CViewControllerMgr* controllers = Controllers();
    if (controllers) controllers->onProjectSaved();
    if (!m_projects) return;
    const auto project = m_projects->GetCurProject();
    if (!project) return;
    const QString guid = project->GetGuid();
    if (auto* projects = BIZHUB::FindMgr<QORA::UNIGINE::IUnigineProjectMgr>(QORA::UNIGINE::kProjectMgrName))
        for (const QString& removed : qAsConst(m_removedSubProjects)) projects->CloseProject(removed, true);
    if (controllers) controllers->onSavingProject(guid);
    if (QORA::IDocumentMemento* document = QORA::GetMementoMgr()->GetCurDocument()) document->Clear();
    m_projects->SaveProject(guid);
    if (controllers) controllers->onProjectWritten();
    SendHomeMessage(QStringLiteral("ReOpenProj"), guid);
}

void CEditorContextMgr::flushSelectType() {
    if (m_projects) m_projects->SetMode(m_projects->GetMode() == 0 ? 1 : 0);
}

void CEditorContextMgr::createBimProj() {
    SendHomeMessage(QStringLiteral("CreateBimProj"), QString());
}

void CEditorContextMgr::showTip(const QString& title, const QString& text) {
    emit sigShowTip(title, text);
}

void CEditorContextMgr::actionUndo() {
    QORA::GetMementoMgr()->Undo();
}

void CEditorContextMgr::actionRedo() {
    QORA::GetMementoMgr()->Redo();
}

QObject* CEditorContextMgr::contextObject(const QString& name) const {
    return m_frame ? m_frame->rootContext()->contextProperty(name).value<QObject*>() : nullptr;
}

void CEditorContextMgr::DeleteTreeSelections() {
    CCompMgr* trees = GetEditorCompMgr();
    QItemSelectionModel* gisSelection = trees ? trees->gisSelModel() : nullptr;
    if (m_curProjMode == EProjMode::SCENEMODE && m_isMainProject && gisSelection && gisSelection->hasSelection()) {
        if (QObject* gisTree = contextObject(QStringLiteral("gisTreeControl")))
            QMetaObject::invokeMethod(gisTree, "deleteSelections");
        return;
    }
    if (trees) trees->deleteSelections();
}

bool CEditorContextMgr::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    return HandleShortcut(key->key(), key->modifiers());
}

bool CEditorContextMgr::HandleShortcut(int key, Qt::KeyboardModifiers modifiers) {
    switch (key) {
    case Qt::Key_Z:
        if (!ExactModifiers(modifiers, Qt::ControlModifier)) return false;
        actionUndo();
        return true;
    case Qt::Key_Y:
        if (!ExactModifiers(modifiers, Qt::ControlModifier)) return false;
        actionRedo();
        return true;
    case Qt::Key_QuoteLeft:
        if (ExactModifiers(modifiers, Qt::ControlModifier | Qt::AltModifier)) {
            m_consoleEnabled = !m_consoleEnabled;
            ZKSmartUnigine::GetIUNDirector()->SetConsoleEnabled(m_consoleEnabled);
        }
        return true;
    case Qt::Key_U:
        if (!ExactModifiers(modifiers, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) return false;
        if (m_isMainProject && m_curProjMode != EProjMode::BIMMODE) importUnigineRes();
        return true;
    case Qt::Key_Escape:
        if (m_isMainProject && m_curProjMode == EProjMode::SCENEMODE) {
            if (CGisTreeController* gis = GisTree()) gis->clearSelection();
            if (const auto& show = EditorLinks().showProjCard) show();
        }
        return false;
    case Qt::Key_Delete:
        DeleteTreeSelections();
        return true;
    default:
        return false;
    }
}

}  // namespace Terrix
