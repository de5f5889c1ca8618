/*
 * Sets up the editor inside the main window and keeps it in step with the current project.
 * PostInit builds the QML frame, then logs in and opens the tab's project, then switches on
 * selection and undo recording. After that the project proxy's observer callbacks drive the state:
 * deactivation blocks the frame's input, activation allows it again, and readiness is passed on to
 * the controllers and the conversion manager. QML works with the object through a context
 * property, while key presses arrive through an event filter on the frame.
 */
#include "plugins/editor/core/CEditorContextMgr.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QStringList>
#include <QWidget>

#include "core/engine/host/director/IZKUNDirector.h"
#include "framework/kernel/IDocumentMemento.h"
#include "framework/kernel/IFramework.h"
#include "framework/kernel/IMementoMgr.h"
#include "framework/kernel/IReflectObject.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/EngineLookup.h"
#include "plugins/biz/IEditorMementoMgr.h"
#include "plugins/biz/IMessageBoxMgr.h"
#include "plugins/biz/ISceneSelector.h"
#include "plugins/editor/comptree/CCompMgr.h"
#include "plugins/editor/comptree/CGisTreeController.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/core/CEditFrame.h"
#include "plugins/editor/core/CIPC.h"
#include "plugins/editor/core/CPosTranslateMgr.h"
#include "plugins/editor/core/CSceneModel.h"
#include "plugins/editor/core/CVXMConvertMgr.h"
#include "plugins/editor/core/CVisibleControll.h"
#include "plugins/editor/core/CViewControllerMgr.h"
#include "plugins/editor/core/EditorKeys.h"
#include "plugins/editor/core/EditorLookup.h"
#include "plugins/editor/core/web/CSDKMgr.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"
#include "plugins/engine/context/IUnigineContextMgr.h"
#include "plugins/engine/widget/IUnigineWidget.h"

namespace Terrix {

namespace {

using QORA::UNIGINE::IUnigineContextMgr;

const char* const kMainQml = "qrc:/EditorAddin/qmls/MainEditor.qml";
constexpr double kGlobeSwitchHeight = 8000.0;
// The size of the cover image of a saved main project.
constexpr int kCoverWidth = 310, kCoverHeight = 167;
// Click or rectangle selection, chosen on the mouse's release.
constexpr int kSelectOnRelease = 1;

// MOVETOPROJ and the engine splash switch-off happen for the first project of the tab only.
bool& ProjectOpenedBefore() {
    // A function-local static, so the answer is shared by every instance of the manager and UnInit
    // does not reset it.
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

// The keypad flag is masked out and the rest must match completely: with Control wanted, Ctrl+Z
// passes and Ctrl+Shift+Z does not.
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

// Runs before PostInit, so the window and the splash are already up while the frame is built and
// the project is opened. The geometry comes from the application's dynamic properties, and one
// that is not set reads as 0. Without a main window nothing is done here.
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

// Does something only when UnInit has not already removed the observer; m_observing keeps the
// removal from happening twice.
CEditorContextMgr::~CEditorContextMgr() {
    if (!m_observing) return;
    if (BIZHUB::IProjectProxyMgr* proxy = BIZHUB::FindProjectProxy()) proxy->RemoveObserver(this);
}

CEditFrame* CEditorContextMgr::frame() const {
    return m_frame;
}

QString CEditorContextMgr::GetName() const {
    return QString::fromLatin1(kEditorContextMgrName);
}

// The order matters. BuildFrame settles the project mode that OpenTabProject passes to the
// download, and it creates the frame and the controllers that the observer callbacks use. The
// result is true even when a step fails; a failure to show the editor is kept in m_startProblem,
// which the plug-in reads after registering the managers.
bool CEditorContextMgr::PostInit() {
    BuildFrame();
    OpenTabProject();
    StartEditing();
    return true;
}

bool CEditorContextMgr::UnInit() {
    if (m_frame) m_frame->removeEventFilter(this);
    // The frame is let go here, not deleted: it was created with the main window as its parent and
    // handed to the view.
    m_frame = nullptr;
    if (BIZHUB::IProjectProxyMgr* proxy = BIZHUB::FindProjectProxy(); proxy && m_observing)
        proxy->RemoveObserver(this);
    m_observing = false;
    return true;
}

// Goes from the project mode to the controllers, the context properties, the page, the
// controllers' init and last the engine widget. Without a main window it records the problem and
// returns with m_frame still null, which is why the other methods test m_frame before using it.
void CEditorContextMgr::BuildFrame() {
    BIZHUB::IBizViewContext* view = BIZHUB::FindViewContext();
    QWidget* window = view ? view->GetMainWindow() : nullptr;
    if (!window) {
        m_startProblem = QStringLiteral("no main window of the business framework (BizHost) to show the editor in");
        return;
    }
    view->SetResizeable(false);
    m_frame = new CEditFrame(window);
    view->SetFrame(m_frame.data());
    m_frame->installEventFilter(this);

    QQmlContext* root = m_frame->rootContext();
    root->setContextProperty(QStringLiteral("appPath"), getAppDir());
    // A context property does not own its object, so m_physicsTool has to hold the instance for as
    // long as the page may use it.
    m_physicsTool = QORA::CreateReflectInstance<QObject>(QStringLiteral("Physics_Tool"));
    root->setContextProperty(QStringLiteral("physicsTool"), m_physicsTool.get());
    root->setContextProperty(QStringLiteral("posTranslateMgr"), ManagerObject(kPosTranslateMgrName));
    root->setContextProperty(QStringLiteral("compArrayMgr"), ManagerObject(kCompArrayMgrName));

    // The mode has to be final before createControllers, which takes it as its argument. Only the
    // exact text "CIM" selects SCENEMODE; "cim" or an unset property stays at BIMMODE.
    SetProjMode(EProjMode::BIMMODE);
    const QString projMode = QCoreApplication::instance()->property("projMode").toString();
    if (projMode == QLatin1String("CIM")) SetProjMode(EProjMode::SCENEMODE);

    CViewControllerMgr* controllers = Controllers();
    if (controllers) {
        controllers->createControllers(m_curProjMode);
        controllers->initContext(root);
    }
    m_panelSources =
        std::make_unique<CBizPanelSources>(controllers ? controllers->getController<CVisibleControll>() : nullptr);
    m_panelSources->Publish(root, m_frame->engine());
    if (CSDKMgr* sdk = SdkMgr()) sdk->initContext(root);
    if (CVXMConvertMgr* conversions = Conversions()) conversions->initContext(root);
    root->setContextProperty(QStringLiteral("editConext"), this);
    // The context properties come before the load because the page's bindings look their names up
    // while it is being created.
    m_frame->loadSource(QString::fromLatin1(kMainQml));
    // A load error does not stop the build. The messages are joined into m_startProblem, and the
    // frame is still shown.
    if (m_frame->status() == QQuickWidget::Error) {
        QStringList errors;
        for (const QQmlError& error : m_frame->errors()) errors << error.toString();
        m_startProblem = QStringLiteral("%1 did not load: %2").arg(QString::fromLatin1(kMainQml), errors.join("; "));
    }
    // The controllers are created and published before the page loads, but initialised only once
    // it has been loaded.
    if (controllers) controllers->init();
    // The signal from SetProjMode went out before the page existed; this one reaches the handlers
    // connected during the load.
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

// Downloads the sub-projects together with the tab's own project, then opens only the latter. With
// subProj holding a and b and tabName m, the list is a, b, m and the project opened is m.
void CEditorContextMgr::OpenTabProject() {
    const QCoreApplication* application = QCoreApplication::instance();
    const QString tabName = application->property("tabName").toString();
    QStringList projects = application->property("subProj").toStringList();
    projects.append(tabName);
    BIZHUB::IProjectProxyMgr* proxy = BIZHUB::FindProjectProxy();
    if (!proxy) return;
    // Observing starts before the login and the opening, so that the callbacks for the first
    // project are not missed. If the login fails the observer stays registered until UnInit or the
    // destructor removes it.
    proxy->AddObserver(this, 5);
    m_observing = true;
    if (!proxy->LoginByToken(application->property("token").toString(),
                             application->property("cookies").toString())) {
        Notice(QStringLiteral("登陆失败"));
        return;
    }
    proxy->SetProjMgrSwitch(false);
    proxy->DownloadProject(projects, getAppDir() + QStringLiteral("/data"), false,
                           m_curProjMode == EProjMode::BIMMODE);
    if (!ExecCommand("OPENPROJECT", tabName)) Notice(QStringLiteral("打开工程失败"));
}

void CEditorContextMgr::StartEditing() {
    if (const std::shared_ptr<BIZHUB::ISceneSelector> selector = BIZHUB::FindSceneSelector()) {
        selector->SetEnable(true);
        selector->SetSelectMode(kSelectOnRelease);
    }
    // The editor's edits are recorded for undo from here on.
    if (auto* undo = BIZHUB::FindMgr<BIZHUB::IEditorMementoMgr>(BIZHUB::kUndoRedoMgrName)) undo->SetEnable(true);
    CSDKMgr* sdk = SdkMgr();
    if (!sdk) return;
    // Whether there is an organisation tree is not known yet, so m_isBIMKIT keeps its value until
    // the SDK manager calls back. The signal is then sent whether or not the value changed.
    sdk->whenOrgTreeReady(this, [this, sdk] {
        m_isBIMKIT = sdk->hasOrgTree();
        emit isBIMKITChanged();
    });
}

// Prepares the editor for the project that has just become current. Input is switched on as the
// last step, which ends the block set by OnProjectDeactivated.
void CEditorContextMgr::OnProjectActivated(const QString& guid) {
    if (m_splashShown) {
        m_splashShown = false;
        if (BIZHUB::IMessageBoxMgr* boxes = MessageBoxes()) boxes->Close();
    }
    // The busy dialog opened here stays until OnProjectReady sends the matching close signal.
    emit sigOpenBusyDialog(0);
    ZKSmartUnigine::GetIUNDirector()->RunConsoleCommand(L"render_shadows 0");
    if (!ProjectOpenedBefore()) {
        ProjectOpenedBefore() = true;
        if (IUnigineContextMgr* engine = EngineContextMgr()) engine->SetSplashFlag(false);
        ExecCommand("MOVETOPROJ", guid);
    }
    UpdateMainProject(guid);
    BIZHUB::IProjectProxyMgr* proxy = BIZHUB::FindProjectProxy();
    if (proxy) proxy->SetMode(1);
    // Each activated project starts with the select tool; the command and the signal are needed
    // only when another tool was active.
    if (m_mouseMode != MouseOperationMode::SelectMode) {
        m_mouseMode = MouseOperationMode::SelectMode;
        ExecCommand("SETMANTYPE", ManipulatorType(m_mouseMode));
        emit mouseModeChanged();
    }
    if (CViewControllerMgr* controllers = Controllers())
        if (CSceneModel* models = controllers->getController<CSceneModel>()) models->updateSceneModel();
    // When the proxy does not know the project yet, the flag is false and this is skipped;
    // OnProjectReady makes the call once the flag turns true. When the flag is already true here,
    // UpdateMainProject reports no change there, so the objects are not set up twice.
    if (m_isMainProject)
        if (CSDKMgr* sdk = SdkMgr()) sdk->initObjects();
    if (m_frame) m_frame->setInputEnabled(true);
}

// Returns true when the flag changed, in either direction, which is why OnProjectReady also tests
// m_isMainProject. Without a proxy the project counts as not being the main one.
bool CEditorContextMgr::UpdateMainProject(const QString& guid) {
    BIZHUB::IProjectProxyMgr* proxy = BIZHUB::FindProjectProxy();
    const bool main = proxy && proxy->IsMainProject(guid);
    if (main == m_isMainProject) return false;
    m_isMainProject = main;
    emit isMainProjectChanged();
    return true;
}

// m_isMainProject is left as it is; the next activation compares it with the new project.
void CEditorContextMgr::OnProjectDeactivated(const QString&) {
    if (m_frame) m_frame->setInputEnabled(false);
    if (CViewControllerMgr* controllers = Controllers()) controllers->onProjectClosed();
    if (CVXMConvertMgr* conversions = Conversions()) conversions->onProjectClosed();
}

// selType() keeps no copy of the mode but asks the proxy, so the signal alone makes bindings fetch
// the new value.
void CEditorContextMgr::OnModeChanged() {
    emit selTypeChanged();
}

void CEditorContextMgr::OnProjectReady(const QString& guid) {
    emit sigCloseBusyDialog(0);
    // A project the tab downloads is known to the proxy only once it is loaded.
    if (UpdateMainProject(guid) && m_isMainProject)
        if (CSDKMgr* sdk = SdkMgr()) sdk->initObjects();
    if (CViewControllerMgr* controllers = Controllers()) controllers->onProjectReady();
    if (CVXMConvertMgr* conversions = Conversions()) conversions->onProjectReady();
}

void CEditorContextMgr::setDialogShownCount(int count) {
    if (count == m_dialogShownCount) return;
    // A negative count is stored as 0: -2 while one dialog is shown leaves 0.
    m_dialogShownCount = qMax(count, 0);
    emit dialogShownCountChanged();
}

void CEditorContextMgr::setMouseMode(MouseOperationMode mode) {
    if (mode == m_mouseMode) return;
    // The mode is stored before the command runs, so whatever the command sets off already reads
    // the new one.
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
    // Reached only by a value outside the four modes, which gives an empty type name.
    return QString();
}

int CEditorContextMgr::selType() const {
    BIZHUB::IProjectProxyMgr* proxy = BIZHUB::FindProjectProxy();
    return proxy ? proxy->GetMode() : 0;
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

// The marker is deleted and onProjectSaved is called before the current project is looked up, so
// both happen even when no project is open. Despite its name, onProjectSaved comes before the
// write; onProjectWritten is the call that follows SaveProject. The home page is told to reopen
// the project last, after the new state has been handed to SaveProject.
void CEditorContextMgr::saveProject() {
    if (auto* datum = BIZHUB::FindMgr<CPosTranslateMgr>(kPosTranslateMgrName)) datum->deleteMarker();
    CViewControllerMgr* controllers = Controllers();
    if (controllers) controllers->onProjectSaved();
    BIZHUB::IProjectProxyMgr* proxy = BIZHUB::FindProjectProxy();
    const BIZHUB::ProjectModel project = proxy ? proxy->GetCurProject() : BIZHUB::ProjectModel();
    if (!project) return;
    const QString guid = project->GetGuid();
    // Only a main project gets a cover image; saving a sub-project leaves this step out.
    if (m_isMainProject) proxy->RenderProjectImage(guid, kCoverWidth, kCoverHeight);
    if (auto* projects = BIZHUB::FindMgr<QORA::UNIGINE::IUnigineProjectMgr>(QORA::UNIGINE::kProjectMgrName))
        for (const QString& removed : qAsConst(m_removedSubProjects)) projects->CloseProject(removed, true);
    if (controllers) controllers->onSavingProject(guid);
    // The memento document is cleared before the write, not after it; without a current document
    // the step is skipped.
    if (QORA::IDocumentMemento* document = QORA::GetMementoMgr()->GetCurDocument()) document->Clear();
    proxy->SaveProject(guid);
    if (controllers) controllers->onProjectWritten();
    SendHomeMessage(QStringLiteral("ReOpenProj"), guid);
}

void CEditorContextMgr::flushSelectType() {
    // Switches between modes 0 and 1: 0 becomes 1, and a mode other than 0 becomes 0.
    if (BIZHUB::IProjectProxyMgr* proxy = BIZHUB::FindProjectProxy()) proxy->SetMode(proxy->GetMode() == 0 ? 1 : 0);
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
    // Gives null for a missing frame, for an unknown name and for a property that holds no
    // QObject, so callers need a single test.
    return m_frame ? m_frame->rootContext()->contextProperty(name).value<QObject*>() : nullptr;
}

void CEditorContextMgr::DeleteTreeSelections() {
    CCompMgr* trees = GetEditorCompMgr();
    QItemSelectionModel* gisSelection = trees ? trees->gisSelModel() : nullptr;
    // The GIS tree comes first, but only in SCENEMODE, in the main project and with something
    // selected there. The selection in the component tree is then left alone, even if it is not
    // empty; in all other cases that selection is the one deleted.
    if (m_curProjMode == EProjMode::SCENEMODE && m_isMainProject && gisSelection && gisSelection->hasSelection()) {
        // The tree is reached by its context name, and the method is called by its text name, so
        // renaming either one breaks the deletion without a compile error.
        if (QObject* gisTree = contextObject(QStringLiteral("gisTreeControl")))
            QMetaObject::invokeMethod(gisTree, "deleteSelections");
        return;
    }
    if (trees) trees->deleteSelections();
}

// Sees key presses before the frame does. Returning true keeps the press from the frame, while key
// releases and other events go on as usual.
bool CEditorContextMgr::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    return HandleShortcut(key->key(), key->modifiers());
}

// The result says whether the key is used up. Undo, redo and the import need their exact
// modifiers, and with others the key passes on to the frame.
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
        // The back quote is used up whatever the modifiers are; only Ctrl+Alt with it switches the
        // engine console on or off.
        if (ExactModifiers(modifiers, Qt::ControlModifier | Qt::AltModifier)) {
            m_consoleEnabled = !m_consoleEnabled;
            ZKSmartUnigine::GetIUNDirector()->SetConsoleEnabled(m_consoleEnabled);
        }
        return true;
    case Qt::Key_U:
        if (!ExactModifiers(modifiers, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) return false;
        // The combination is used up even where the import is not allowed, which is in a
        // sub-project or in BIMMODE.
        if (m_isMainProject && m_curProjMode != EProjMode::BIMMODE) importUnigineRes();
        return true;
    case Qt::Key_Escape:
        if (m_isMainProject && m_curProjMode == EProjMode::SCENEMODE) {
            if (CGisTreeController* gis = GisTree()) gis->clearSelection();
            if (const auto& show = EditorLinks().showProjCard) show();
        }
        // Escape is passed on even after the GIS selection was cleared, so the frame can still
        // react to it.
        return false;
    case Qt::Key_Delete:
        DeleteTreeSelections();
        return true;
    default:
        return false;
    }
}

}  // namespace Terrix
