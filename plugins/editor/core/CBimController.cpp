/*
 * Runs the list of BIM downloads and conversions and turns finished entries into components.
 * Downloads are keyed by project GUID and pass through m_downLoadQueue one task at a time, each
 * end starting the next; conversions get a fresh UUID and go to the conversion manager directly.
 * Results return through downLoadProjFinished and setConvertResult, and the entry stays listed
 * until addBasicModel or importBimProj removes it or the list is cleared. InitContext registers
 * the SDK observer that the destructor removes, and Init needs the frame's root object to exist.
 */
#include "plugins/editor/core/CBimController.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QUuid>

#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "framework/kernel/ProjectTasks.h"
#include "framework/sdk/IHalvoSDKPlugin.h"
#include "framework/sdk/SDKPluginManagers.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/editor/comptree/CCompMgr.h"
#include "plugins/editor/comptree/DbGuids.h"
#include "plugins/editor/core/CBimDownLoadModel.h"
#include "plugins/editor/core/CBimProjCtrl.h"
#include "plugins/editor/core/CDownLoadProjWorker.h"
#include "plugins/editor/core/CEditorContextMgr.h"
#include "plugins/editor/core/CViewControllerMgr.h"
#include "plugins/editor/core/CZKGConvertMgr.h"
#include "plugins/editor/core/EditorKeys.h"
#include "plugins/editor/core/web/CSDKMgr.h"

namespace Terrix {

namespace {

constexpr int kBimBusyDialog = 1;

// The SDK plug-in's model manager, looked up for each use: the SDK bridge
// that owns it may be gone.
HalvoSDK::IVxmMgr* VxmMgr() {
    CSDKMgr* sdk = BIZHUB::FindMgr<CSDKMgr>(kSdkMgrName);
    HalvoSDK::IHalvoSDKPlugin* plugin = sdk ? sdk->sdkPlugin() : nullptr;
    return plugin ? plugin->GetVxmMgr() : nullptr;
}

QString AppFolder(const char* name) {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

// Without an SDK manager the name is empty, and addModel then falls back to the project's own
// name.
QString SdkName(const QString& bimGuid) {
    CSDKMgr* sdk = BIZHUB::FindMgr<CSDKMgr>(kSdkMgrName);
    return sdk ? sdk->getBimProjName(bimGuid) : QString();
}

ZKSmartDB::IZKDBProj* OpenProject(const QString& guid) {
    ZKSmartDB::IZKDBProjMgr* store = ZKSmartDB::GetIDBDirector()->GetProjMgr();
    return store ? store->OpenProj(DbGuid(guid), L"") : nullptr;
}

// Searches depth first through the visual children and returns the first match. A null item comes
// back as null, which callers read as not found.
QQuickItem* FindItem(QQuickItem* item, const QString& name) {
    if (!item || item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = FindItem(child, name)) return found;
    return nullptr;
}

}  // namespace

CBimController::CBimController() : m_downLoadModel(new CBimDownLoadModel) {}

CBimController::~CBimController() {
    // The model manager outlives the controllers; it must not call one gone.
    if (HalvoSDK::IVxmMgr* vxm = VxmMgr()) vxm->RemoveObserver(this);
    // The task's callbacks use this object and m_downLoadModel, so the task has to end before the
    // model is deleted.
    if (m_downloadTask) QORA::ProjectTasks::getInstance()->cancelAndWait(m_downloadTask);
    delete m_downLoadModel;
}

void CBimController::InitContext(QQmlContext* context) {
    context->setContextProperty(QStringLiteral("bimControl"), this);
    context->setContextProperty(QStringLiteral("downLoadModel"), QVariant::fromValue<QObject*>(m_downLoadModel));
    HalvoSDK::IVxmMgr* vxm = VxmMgr();
    // Both context properties are already set by now, so QML can bind to them even when the
    // plug-in did not load.
    if (!vxm) return;
    vxm->AddObserver(this);
    vxm->RegisterContext(context);
}

void CBimController::Init() {
    QDir().mkpath(AppFolder("download"));
    CEditorContextMgr* editor = FindEditorContext();
    QQuickWidget* frame = editor ? editor->frame() : nullptr;
    QQuickItem* root = frame ? frame->rootObject() : nullptr;
    HalvoSDK::IVxmMgr* vxm = VxmMgr();
    // On this return m_busyDialog stays null; the dialog callbacks cope, because qobject_cast of
    // null gives null.
    if (!vxm || !root) return;
    QQuickItem* bizEvent = FindItem(root, QStringLiteral("bizEvent"));
    QQmlContext* context = frame->rootContext();
    m_busyComponent =
        new QQmlComponent(context->engine(), QUrl(QStringLiteral("qrc:/EditorAddin/qmls/BusyDialog.qml")), root);
    m_busyDialog = m_busyComponent->create(context);
    if (m_busyDialog) {
        // This is the QObject parent, which ties the box's lifetime to the root item. The visual
        // parent is set separately, each time a dialog opens.
        m_busyDialog->setParent(root);
        m_busyDialog->setProperty("visible", false);
        // The dialog's list requests show the box over the dialog while they run.
        connect(editor, &CEditorContextMgr::sigOpenBusyDialog, m_busyDialog, [this](int type) {
            if (type == kBimBusyDialog) m_busyDialog->setProperty("visible", true);
        });
        // The box is the connection's context object, so Qt drops this connection and the one
        // above when the box is destroyed.
        connect(editor, &CEditorContextMgr::sigCloseBusyDialog, m_busyDialog, [this](int type) {
            if (type == kBimBusyDialog) m_busyDialog->setProperty("visible", false);
        });
    }
    if (bizEvent) vxm->CreateBimDialog(bizEvent);
}

void CBimController::OnProjectReady() {
    m_downLoadModel->clearModels();
}

void CBimController::OnDialogOpened(QQuickItem* dialog) {
    // OnDialogClosed takes this one off again, so the count is right only while openings and
    // closings come in pairs.
    if (CEditorContextMgr* editor = FindEditorContext()) editor->setDialogShownCount(editor->dialogShownCount() + 1);
    if (auto* busy = qobject_cast<QQuickItem*>(m_busyDialog)) busy->setParentItem(dialog);
}

void CBimController::OnDialogClosed(QQuickItem*) {
    if (CEditorContextMgr* editor = FindEditorContext()) editor->setDialogShownCount(editor->dialogShownCount() - 1);
    // An item without a visual parent is not drawn, so the box stays out of sight until the next
    // dialog adopts it.
    if (auto* busy = qobject_cast<QQuickItem*>(m_busyDialog)) busy->setParentItem(nullptr);
}

void CBimController::OnListRequested() {
    if (CEditorContextMgr* editor = FindEditorContext()) emit editor->sigOpenBusyDialog(kBimBusyDialog);
}

void CBimController::OnListReceived() {
    if (CEditorContextMgr* editor = FindEditorContext()) emit editor->sigCloseBusyDialog(kBimBusyDialog);
}

void CBimController::OnDownloadRequested(QStringList projGuids) {
    m_downLoadQueue.append(projGuids);
    // The GUID is both key and project here, so the download callbacks can find the entry with
    // nothing but the GUID taken from the queue.
    for (const QString& guid : projGuids) m_downLoadModel->addModel(guid, guid, SdkName(guid), true);
    // Does nothing while a task is running; the end of that task picks up the new GUIDs.
    downLoadNext();
}

void CBimController::OnConvertSimplyMode(QString bimProj, bool completionFirst) {
    ZKSmartDB::IZKDBProj* project = OpenProject(bimProj);
    if (!project) return;
    QStringList models;
    // A project without a model manager still goes on to conversion, with an empty model list.
    if (ZKSmartDB::IZKDBBimMgr* bim = project->GetBimMgr()) {
        std::vector<ZKSmartFormat::SZKFTGuid> guids;
        bim->GetBimProjGuidAry(guids);
        for (const ZKSmartFormat::SZKFTGuid& guid : guids) models.append(QString::fromStdWString(guid.GetText()));
    }
    StartConversion(bimProj, models, completionFirst);
}

HalvoSDK::IVxmMgr* CBimController::LoadedVxmMgr() const {
    if (HalvoSDK::IVxmMgr* vxm = VxmMgr()) return vxm;
    const CSDKMgr* sdk = BIZHUB::FindMgr<CSDKMgr>(kSdkMgrName);
    const QString reason = sdk ? sdk->sdkError() : QStringLiteral("no SDK manager");
    if (CEditorContextMgr* context = FindEditorContext())
        emit context->sigShowTip(QStringLiteral("提示"), QStringLiteral("BIM 插件未加载，无法关联BIM模型：") + reason);
    return nullptr;
}

void CBimController::openVxmDialog() {
    if (HalvoSDK::IVxmMgr* vxm = LoadedVxmMgr()) vxm->OpenBimDialog();
}

void CBimController::openDWGBIMDialog() {
    if (HalvoSDK::IVxmMgr* vxm = LoadedVxmMgr()) vxm->OpenDWGBimDialog();
}

void CBimController::addBasicModel(const QString& compID) {
    CBimDownLoadData* entry = m_downLoadModel->getModel(compID);
    if (!entry) return;
    // A conversion that did not succeed has nothing to show.
    CCompMgr* comps = GetEditorCompMgr();
    if (entry->compStatues() == DownLoadSuccess && comps) {
        const QString guid = comps->addSimplifyModel(entry->bimProjID(), entry->resultMap);
        if (!guid.isEmpty()) ExecCommand("FLYTOCOMP", QVariant(guid));
    }
    // Comes last because the model owns the entry, which is read up to this point. Entries that
    // did not succeed are removed as well.
    m_downLoadModel->delModel(compID);
}

void CBimController::importBimProj(const QString& bimProj) {
    if (CCompMgr* comps = GetEditorCompMgr()) comps->addBimModeComp(bimProj);
    m_downLoadModel->delModel(bimProj);
}

void CBimController::convertSimplyMode(const QString& bimGuid, const QStringList& vxmList, bool asComp) {
    StartConversion(bimGuid, vxmList, asComp);
}

void CBimController::StartConversion(const QString& bimGuid, const QStringList& vxmList, bool asComp) {
    // A fresh key lets one project be converted several times side by side; addModel would refuse
    // a second entry under the same key.
    const QString compID = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_downLoadModel->addModel(compID, bimGuid, SdkName(bimGuid), false);
    // Set before convert is called, so that a result arriving during the call is not overwritten
    // with DownLoading.
    m_downLoadModel->setCompStatues(compID, DownLoading);
    if (auto* conversions = BIZHUB::FindMgr<CZKGConvertMgr>(kZkgConvertMgrName))
        conversions->convert(compID, bimGuid, vxmList, asComp);
}

bool CBimController::checkProjStatus(const QString& projGuid) {
    if (!OpenProject(projGuid)) return false;
    int state = 0;
    // OpenProject has just returned a project, which it can do only with a store, hence no null
    // check on this pointer.
    ZKSmartDB::IZKDBProjMgr* store = ZKSmartDB::GetIDBDirector()->GetProjMgr();
    // The answer is true only when the comparison succeeds and also sets state to 1; the initial 0
    // covers a comparison that leaves state untouched.
    return store->CompareProjVersion(DbGuid(projGuid), AppFolder("data").toStdWString(), state) && state == 1;
}

bool CBimController::checkBimProjValid(const QString& projGuid, bool bMainScene) {
    // Only downloads are listed under the project GUID. A failed download that is still listed
    // therefore blocks the project, while a conversion of the same project does not.
    if (m_downLoadModel->indexOf(projGuid) >= 0) return false;
    auto* controllers = BIZHUB::FindMgr<CViewControllerMgr>(kViewControllerMgrName);
    CBimProjCtrl* bindings = controllers ? controllers->getController<CBimProjCtrl>() : nullptr;
    // Without the bindings controller there is nothing to compare with, so the project is
    // accepted.
    if (!bindings) return true;
    return bMainScene ? bindings->checkInMainScene(projGuid) : bindings->checkInSubProject(projGuid);
}

void CBimController::setConvertResult(const QString& compID, const QMap<QString, QStringList>& resultMap,
                                      int status) {
    m_downLoadModel->setCompStatues(compID, status);
    m_downLoadModel->setResultMap(compID, resultMap);
}

void CBimController::downLoadNext() {
    // A nonzero m_downloadTask acts as the lock that keeps downloads one at a time.
    if (m_downLoadQueue.isEmpty() || m_downloadTask) return;
    const QString guid = m_downLoadQueue.takeFirst();
    m_downLoadModel->setCompStatues(guid, DownLoading);
    // The task body captures just a copy of the GUID, while the end and progress callbacks go
    // through this object. Progress arrives in percent and is stored as a share, so 45 becomes
    // 0.45.
    m_downloadTask = QORA::ProjectTasks::getInstance()->start(
        BIZHUB::MainProjectGuid(), this,
        [guid](QORA::TaskControl& control) { return CDownLoadProjWorker::DownLoadProj(guid, control); },
        [this, guid](const QORA::TaskResult& result) {
            // Has to be cleared before downLoadProjFinished, which calls downLoadNext, and that
            // returns at once while an id is set. With A running and B queued, the end of A sets 0
            // here and B then starts; in the other order B would stay in the queue.
            m_downloadTask = 0;
            downLoadProjFinished(guid, result.ok, result.cancelled ? QStringLiteral("已取消") : result.reason);
        },
        [this, guid](int percent) { m_downLoadModel->setProgress(guid, percent / 100.0); });
}

void CBimController::downLoadProjFinished(const QString& strGUID, bool ret, const QString& errorString) {
    qDebug() << "CBimController::downLoadProjFinished bRet" << ret << "errString" << errorString;
    // The last reported percentage may lie below 100, so success fills the bar explicitly.
    if (ret) m_downLoadModel->setProgress(strGUID, 1.0);
    // The text is set before the status, so a handler that reacts to the error status already
    // finds the reason. Success clears any earlier text.
    m_downLoadModel->setErrorText(strGUID, ret ? QString() : errorString);
    m_downLoadModel->setCompStatues(strGUID, ret ? DownLoadSuccess : DownLoadError);
    // Runs after a failure too, so one bad project does not hold up the rest of the queue.
    downLoadNext();
}

}  // namespace Terrix
