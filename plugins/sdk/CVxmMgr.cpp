/*
 * Feeds the model-linking dialog with data and turns its actions into observer calls. A list
 * request empties the lists and signals the worker, which runs in its own thread; the answer
 * returns by a queued signal to onBimProjList, so the lists change only on this object's thread.
 * The department filter joins that list with the organisation tree held in a Qt item model. The
 * dialog needs RegisterContext before CreateBimDialog, and that before it can be opened.
 */
#include "plugins/sdk/CVxmMgr.h"

#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QWebChannel>

#include <functional>

#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "framework/sdk/IHalvoSDKPlugin.h"
#include "framework/sdk/IWebMgr.h"
#include "framework/utility/CTreeModel.h"

Q_DECLARE_METATYPE(NWUTILITY::CTreeModel*)

namespace HalvoPlugin {

namespace {

using TextMap = QMap<QString, QString>;

// Each child is handed to its parent by appendRow, so whoever takes the returned item owns the
// whole subtree.
QStandardItem* orgItem(const HalvoSDK::TOrgNode& node) {
    auto* item = new QStandardItem;
    item->setData(QVariantMap{{"id", QString::fromStdWString(node.id)},
                              {"name", QString::fromStdWString(node.name)},
                              {"canSelect", node.isProject}},
                  NWUTILITY::CTreeModel::TitleRole);
    for (const HalvoSDK::TOrgNode& child : node.children) item->appendRow(orgItem(child));
    return item;
}

// An item without data, such as the model's invisible root, gives an empty id; searchBydeptId
// relies on this.
QString itemId(const QStandardItem* item) {
    return item->data(NWUTILITY::CTreeModel::TitleRole).toMap().value("id").toString();
}

// Depth first, the item before its children.
const QStandardItem* findItem(const QStandardItem* item, const QString& id) {
    if (itemId(item) == id) return item;
    for (int row = 0; row < item->rowCount(); ++row)
        if (const QStandardItem* found = findItem(item->child(row), id)) return found;
    return nullptr;
}

void collectIds(const QStandardItem* item, QSet<QString>& ids) {
    ids.insert(itemId(item));
    for (int row = 0; row < item->rowCount(); ++row) collectIds(item->child(row), ids);
}

}  // namespace

CVxmMgr::CVxmMgr() : m_pOrgModel(new NWUTILITY::CTreeModel) {
    qRegisterMetaType<NWUTILITY::CTreeModel*>();
    qRegisterMetaType<TextMap>("QMap<QString,QString>");
    // The worker is a member without a QObject parent, as moveToThread refuses an object that has
    // one. Its slots then run in the thread's event loop.
    m_worker.moveToThread(&m_workerThread);
    connect(this, &CVxmMgr::sigGetBimProjList, &m_worker, &CBimProjWorker::getBimProjList,
            Qt::QueuedConnection);
    connect(this, &CVxmMgr::sigGetDWGBimProjList, &m_worker, &CBimProjWorker::getDWGBimProjList,
            Qt::QueuedConnection);
    connect(&m_worker, &CBimProjWorker::sigSyncBimProjList, this, &CVxmMgr::onBimProjList,
            Qt::QueuedConnection);
    m_workerThread.start(QThread::InheritPriority);
}

CVxmMgr::~CVxmMgr() {
    // Waits until a running fetch has ended, because the worker is destroyed after this body and
    // must not be in use by then.
    m_workerThread.quit();
    m_workerThread.wait();
    delete m_pOrgModel;
}

void CVxmMgr::RefreshOrgModel() {
    HalvoSDK::TOrgNode root;
    if (m_pPlugin && m_pPlugin->GetProjectInfoMgr()) m_pPlugin->GetProjectInfoMgr()->GetOrgTree(root);
    m_pOrgModel->invisibleRootItem()->appendRow(orgItem(root));
    // Emitted directly, not through requestList, so observers get no OnListRequested and the shown
    // list stays until the answer arrives.
    emit sigGetBimProjList();
    HalvoSDK::IWebMgr* web = m_pPlugin ? m_pPlugin->GetWebMgr() : nullptr;
    if (QWebChannel* channel = web ? web->GetWebChannel() : nullptr)
        channel->registerObject(QStringLiteral("bimObject"), &m_webObject);
}

void CVxmMgr::RegisterContext(QQmlContext* context) {
    context->setContextProperty(QStringLiteral("pdsMgr"), this);
    context->setContextProperty(QStringLiteral("orgModel"), m_pOrgModel);
    // Only the pointer is kept; the context has to outlive this object's use of it.
    m_pContext = context;
}

void CVxmMgr::CreateBimDialog(QQuickItem* parent) {
    if (!m_pContext) return;
    m_pComponent = new QQmlComponent(
        m_pContext->engine(), QUrl(QStringLiteral("qrc:/HalvoPlugin/qmls/BimDialog/BimDialogControl.qml")),
        parent);
    QObject* object = m_pComponent->create(m_pContext);
    // A failed create gives null, which the cast passes on; an object that is no QQuickItem is
    // deleted below.
    m_pDialog = qobject_cast<QQuickItem*>(object);
    // This sets the owner only. The visual parent is set on opening, so the dialog is not shown
    // yet.
    if (m_pDialog)
        m_pDialog->setParent(parent);
    else
        delete object;
    m_pDialogParent = parent;
}

void CVxmMgr::openDialog(const char* function) {
    if (!m_pDialog) return;
    // The visual parent comes first, because mapFromScene depends on the item's place in the
    // scene. The QML function is called by its name afterwards.
    m_pDialog->setParentItem(m_pDialogParent);
    const QPointF scene = m_pDialogParent->mapToScene(m_pDialogParent->position());
    m_pDialog->setPosition(m_pDialog->mapFromScene(scene));
    QMetaObject::invokeMethod(m_pDialog, function);
}

void CVxmMgr::OpenBimDialog() {
    openDialog("openBimDialog");
}

void CVxmMgr::OpenDWGBimDialog() {
    openDialog("openDWGBimDialog");
}

void CVxmMgr::onOpenDialog() {
    if (!m_pDialog) return;
    m_pDialog->setParentItem(m_pDialogParent);
    NotifyObservers([this](HalvoSDK::IVxmObserver* observer) { observer->OnDialogOpened(m_pDialog); });
}

void CVxmMgr::onCloseDialog() {
    if (!m_pDialog) return;
    // Taken out of the scene but not destroyed: its QObject parent still owns it, so it can be
    // opened again.
    m_pDialog->setParentItem(nullptr);
    NotifyObservers([this](HalvoSDK::IVxmObserver* observer) { observer->OnDialogClosed(m_pDialog); });
}

void CVxmMgr::requestList(bool dwg) {
    m_bViewDWGBimList = dwg;
    // No change signal goes out here; the page is told once the answer is in.
    m_allBimProj = QJsonArray();
    m_bimProjList = QJsonArray();
    NotifyObservers([](HalvoSDK::IVxmObserver* observer) { observer->OnListRequested(); });
    if (dwg)
        emit sigGetDWGBimProjList();
    else
        emit sigGetBimProjList();
}

void CVxmMgr::getBimProj() {
    requestList(false);
}

void CVxmMgr::getDWGBimProj() {
    requestList(true);
}

// The array replaces the lists even on failure, but names are learned only on success. They add up
// over BIM and DWG lists, so GetValueByGuid also knows guids of earlier ones.
void CVxmMgr::onBimProjList(const QJsonArray& array, bool success) {
    NotifyObservers([](HalvoSDK::IVxmObserver* observer) { observer->OnListReceived(); });
    m_allBimProj = array;
    m_bimProjList = array;
    if (success) {
        for (const QJsonValue& value : array) {
            const QJsonObject entry = value.toObject();
            if (entry.contains("guid") && entry.contains("name"))
                m_namesByGuid[entry.value("guid").toString()] = entry.value("name").toString();
        }
    }
    emit bViewDWGBimListChanged();
    emit bimProjListChanged();
}

void CVxmMgr::searchBydeptId(QString deptId) {
    m_bimProjList = QJsonArray();
    const QStandardItem* found = findItem(m_pOrgModel->invisibleRootItem(), deptId);
    if (!found) return;
    QSet<QString> ids;
    collectIds(found, ids);
    // Filters the full list, so a second search does not narrow the first. For a department A with
    // child B, entries of both stay; an empty id matches the invisible root and keeps everything.
    for (const QJsonValue& entry : m_allBimProj)
        if (deptId.isEmpty() || ids.contains(entry.toObject().value("deptId").toString()))
            m_bimProjList.append(entry);
    emit bimProjListChanged();
}

void CVxmMgr::getPdsProj(QString strGuid) {
    ZKSmartDB::IZKDBProjMgr* store = ZKSmartDB::GetIDBDirector()->GetProjMgr();
    // Without a store or an openable project nothing is changed, and the page keeps its previous
    // list.
    if (!store) return;
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(strGuid.toStdWString());
    store->CloseProj(guid);
    ZKSmartDB::IZKDBProj* project = store->OpenProj(guid, L"");
    if (!project) return;
    m_currentProj = strGuid;
    m_pdsProjList = QJsonArray();
    if (ZKSmartDB::IZKDBBimMgr* bim = project->GetBimMgr()) {
        std::vector<ZKSmartFormat::SZKFTGuid> models;
        bim->GetBimProjGuidAry(models);
        for (const ZKSmartFormat::SZKFTGuid& model : models) {
            // A model that cannot be opened is skipped, as is one of type DWG or with an import
            // source set.
            ZKSmartDB::IZKDBProj* data = store->OpenProj(model, L"");
            if (!data || data->GetType() == L"DWG" || !data->GetParam(L"editor_import_source_type").empty())
                continue;
            m_pdsProjList.append(QJsonObject{{"name", QString::fromStdWString(data->GetName())},
                                             {"guid", QString::fromStdWString(model.GetText())}});
        }
    }
    // The checked guids belong to the project shown before, so they go with its list.
    m_checkList.clear();
    emit bCheckedPdsChanged();
    emit pdsProjListChanged();
    emit checkListChanged();
}

void CVxmMgr::checkPdsProj(QString strGuid, bool bCheck) {
    if (bCheck)
        m_checkList.append(strGuid);
    else
        m_checkList.removeOne(strGuid);
    // bCheckedPds is computed from the check list, so both changes are announced together.
    emit bCheckedPdsChanged();
    emit checkListChanged();
}

void CVxmMgr::downLoadBimProj(QString bimProj) {
    const QStringList guids{bimProj};
    NotifyObservers([&guids](HalvoSDK::IVxmObserver* observer) { observer->OnDownloadRequested(guids); });
}

void CVxmMgr::convertSimplyMode(QString bimProj, bool bCompletionFirst) {
    NotifyObservers(
        [&](HalvoSDK::IVxmObserver* observer) { observer->OnConvertSimplyMode(bimProj, bCompletionFirst); });
}

std::wstring CVxmMgr::GetValueByGuid(const std::wstring& guid) {
    // An unknown guid gives an empty text, and value does not insert it.
    return m_namesByGuid.value(QString::fromStdWString(guid)).toStdWString();
}

}  // namespace HalvoPlugin
