/*
 * Keeps two lists of model templates, the service's catalogue and the local folder, and puts
 * chosen ones into the open project. Init fills both lists from disk; the first showing starts a
 * refresh that asks for the count, then for one page after another, and ends by dropping
 * downloaded models the service no longer lists. The paging is driven by this object's own
 * signals, loadedCount and loadedPage. m_entries holds the catalogue, while m_downloaded indexes
 * by name those of its entries that are on disk, so a removal has to touch both. Transfers and
 * imports are left to m_helper, and the caches are written after an import.
 */
#include "plugins/editor/core/CCloudModelCtrl.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <vector>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/model/CZKDBMod.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/IBizHub.h"
#include "plugins/biz/IMessageBoxMgr.h"
#include "plugins/editor/core/CModelInfo.h"
#include "plugins/editor/core/CSceneModel.h"
#include "plugins/editor/core/CViewControllerMgr.h"
#include "plugins/editor/core/EditorKeys.h"
#include "plugins/editor/core/EditorLookup.h"
#include "plugins/editor/core/ModelLibraryRecords.h"

namespace Terrix {

namespace {

// These categories are also the numbers written into a scanned template's label, and importModel
// in the helper picks the LOD import by the value 10.
constexpr int kLodCategory = 10;
constexpr int kGltfCategory = 100;
// "." and ".." are counted among the items of a template folder.
constexpr int kTemplateFolderItems = 5;

// Compares with QString's operator<, so the order is by character code and case matters: "Zebra"
// comes before "apple".
void sortByName(QList<CModelInfo*>& entries) {
    std::sort(entries.begin(), entries.end(),
              [](const CModelInfo* a, const CModelInfo* b) { return a->name() < b->name(); });
}

QString serviceDownText() {
    return QString::fromUtf8("模型库服务不可用，请稍后重新打开模型库");
}

// The GUID texts of the project's template scene objects.
QSet<QString> presentTemplates(ZKSmartDB::IZKDBProj* project, ZKSmartDB::IZKDBProjMgr& projects) {
    // Narrows the "CLUSTER" objects to those marked "FBX_IMPTemplate", the mark that importFound
    // in the helper sets on what it imports. Objects without it are not counted as templates.
    std::vector<ZKSmartDB::CZKDBMod*> mods;
    projects.GetModAry(project, mods, L"CLUSTER");
    QSet<QString> guids;
    for (ZKSmartDB::CZKDBMod* mod : mods)
        if (mod && mod->GetValue(L"pa_fbxType") == L"FBX_IMPTemplate")
            guids.insert(QString::fromStdWString(mod->GetGuid().GetText()));
    return guids;
}

}  // namespace

// Members are initialised in the order of their declaration, so each folder must stay declared
// before the list path built from it. The two connections made here turn the signals into the
// paging: the count asks for page 1, and a loaded page asks for the next or ends the refresh.
CCloudModelCtrl::CCloudModelCtrl(const QString& appDir)
    : m_cloudDir(appDir + QStringLiteral("/CloudModelTemplate")),
      m_cachePath(m_cloudDir + QStringLiteral("/CloudModel.dat")),
      m_localDir(appDir + QStringLiteral("/localModelTemplate")),
      m_localListPath(m_localDir + QStringLiteral("/LocalModel.json")) {
    // mkdir makes a single level, so appDir itself has to exist.
    if (!QDir(m_localDir).exists()) QDir().mkdir(m_localDir);
    connect(this, &CCloudModelCtrl::loadedCount, this,
            [this](int) { requestPage(1, m_pageSize, &CCloudModelCtrl::onLoadedCloudPage); });
    connect(this, &CCloudModelCtrl::loadedPage, this, [this](int pageNo, int) { requestNextPage(pageNo); });
}

CCloudModelCtrl::~CCloudModelCtrl() {
    // Entries also have this object as parent. Deleting them here takes them off the list of
    // children first, so QObject's destructor does not delete them again. Pruned entries still
    // waiting for deleteLater are left to that destructor.
    qDeleteAll(m_entries);
    qDeleteAll(m_localTemplates);
}

void CCloudModelCtrl::InitContext(QQmlContext* context) {
    context->setContextProperty(QStringLiteral("cloudModelMgr"), this);
}

void CCloudModelCtrl::Init() {
    loadCloudCache();
    loadLocalTemplates();
}

QList<QObject*> CCloudModelCtrl::models() {
    // Builds the visible list anew on each read from the two filters, where 0 stands for no
    // filtering.
    m_view.clear();
    for (CModelInfo* entry : m_entries) {
        // The key is the state's number plus one, which keeps 0 free for "all": key 1 shows the
        // entries whose state has the value 0.
        const bool stateShown = m_filterKey == 0 || int(entry->state()) == m_filterKey - 1;
        // The page's category is a tenth of the stored one: 1 selects 10, the LOD models, and 10
        // selects 100, the glTF models.
        const bool categoryShown = m_category == 0 || entry->category() == m_category * 10;
        if (stateShown && categoryShown) m_view.append(entry);
    }
    return m_view;
}

void CCloudModelCtrl::setFilterKey(int filter) {
    if (filter == m_filterKey) return;
    m_filterKey = filter;
    emit modelsChanged();
}

void CCloudModelCtrl::setCategory(int category) {
    if (category == m_category) return;
    m_category = category;
    emit modelsChanged();
}

void CCloudModelCtrl::onShow() {
    if (!m_firstShow) return;
    // Cleared before the requests go out, so showing the library again during a refresh does not
    // start a second one. stopRefresh sets it again after a failure.
    m_firstShow = false;
    startCloudRefresh();
}

void CCloudModelCtrl::loadCloudCache() {
    QJsonArray array;
    QString error;
    if (!readJsonArray(m_cachePath, array, error)) {
        // A cache file that does not exist is the normal state before the first download, so a
        // warning is logged just for one that is there and cannot be read.
        if (QFileInfo::exists(m_cachePath)) qWarning() << error;
        return;
    }
    for (const QJsonValue& value : array) {
        const QJsonObject object = value.toObject();
        auto* entry = new CModelInfo(this);
        entry->setName(object.value(QStringLiteral("name")).toString());
        entry->setIcon(QUrl(object.value(QStringLiteral("icon")).toString()));
        // The cache holds nothing but downloaded models, since saveCloudCache skips the other
        // states. The state is therefore not stored, and entries also go into m_downloaded below.
        entry->setState(CModelInfo::ModelInLocal);
        ModelRecord record;
        record.name = entry->name();
        record.filename = object.value(QStringLiteral("filename")).toString();
        record.md5 = object.value(QStringLiteral("md5")).toString();
        record.updateDate = object.value(QStringLiteral("updateDate")).toString();
        record.thumbnailName = object.value(QStringLiteral("thumbnailName")).toString();
        record.thumbnailPath = object.value(QStringLiteral("thumbnailPath")).toString();
        record.id = object.value(QStringLiteral("id")).toString();
        record.label = object.value(QStringLiteral("label")).toString();
        record.size = object.value(QStringLiteral("size")).toDouble();
        entry->setRecord(record);
        entry->setCategory(categoryOfLabel(record.label));
        entry->setSize(record.size);
        entry->setModId(object.value(QStringLiteral("modId")).toString());
        m_entries.append(entry);
        m_downloaded.insert(entry->name(), entry);
    }
    sortByName(m_entries);
    if (!array.isEmpty()) emit modelsChanged();
}

void CCloudModelCtrl::saveCloudCache() {
    QJsonArray array;
    for (const CModelInfo* entry : m_entries) {
        // Catalogue entries not yet downloaded come from the service again at the next refresh. A
        // model whose import failed has left ModelInLocal and is skipped as well.
        if (entry->state() != CModelInfo::ModelInLocal) continue;
        const ModelRecord& record = entry->record();
        array.append(QJsonObject{{"name", entry->name()},
                                 {"icon", entry->icon().toString()},
                                 {"filename", record.filename},
                                 {"md5", record.md5},
                                 {"updateDate", record.updateDate},
                                 {"thumbnailName", record.thumbnailName},
                                 {"thumbnailPath", record.thumbnailPath},
                                 {"label", record.label},
                                 {"id", record.id},
                                 {"size", entry->size()},
                                 {"modId", entry->modId()}});
    }
    QDir().mkpath(m_cloudDir);
    QString error;
    if (!writeJsonArray(m_cachePath, array, error)) qWarning() << error;
}

void CCloudModelCtrl::loadLocalTemplates() {
    // The folders are scanned just while there is no list file. Once saveLocalTemplates has
    // written it, the list decides, and a template folder added later is not noticed until the
    // file is removed.
    if (!QFileInfo::exists(m_localListPath)) {
        scanLocalTemplates();
        sortByName(m_localTemplates);
        return;
    }
    QJsonArray array;
    QString error;
    if (!readJsonArray(m_localListPath, array, error)) {
        qWarning() << error;
        return;
    }
    for (const QJsonValue& value : array) {
        const QJsonObject object = value.toObject();
        auto* entry = new CModelInfo(this);
        entry->setName(object.value(QStringLiteral("name")).toString());
        ModelRecord record;
        record.name = entry->name();
        record.thumbnailName = object.value(QStringLiteral("thumbnailName")).toString();
        record.label = object.value(QStringLiteral("label")).toString();
        entry->setRecord(record);
        entry->setCategory(categoryOfLabel(record.label));
        // The stored GUID is what OnProjectReady compares with the open project to see whether the
        // template is already there.
        entry->setModId(object.value(QStringLiteral("modId")).toString());
        m_localTemplates.append(entry);
    }
    sortByName(m_localTemplates);
}

void CCloudModelCtrl::saveLocalTemplates() {
    QJsonArray array;
    // Saved after the imports of OnProjectReady, because an import gives the entry a new modId
    // that the next start has to know.
    for (const CModelInfo* entry : m_localTemplates)
        array.append(QJsonObject{{"name", entry->name()},
                                 {"thumbnailName", entry->record().thumbnailName},
                                 {"label", entry->record().label},
                                 {"modId", entry->modId()}});
    QString error;
    if (!writeJsonArray(m_localListPath, array, error)) qWarning() << error;
}

void CCloudModelCtrl::scanLocalTemplates() {
    const QDir dir(m_localDir);
    if (!dir.exists()) return;
    for (const QFileInfo& folder : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (CModelInfo* entry = modelInfoFromFolder(folder.absoluteFilePath())) m_localTemplates.append(entry);
}

CModelInfo* CCloudModelCtrl::modelInfoFromFolder(const QString& folder) {
    const QFileInfoList items = QDir(folder).entryInfoList();
    // With "." and ".." counted, a folder needs at least three items of its own, such as the
    // model's folder, a ".jpg" and one more file. With fewer it is no template and yields null.
    if (items.size() < kTemplateFolderItems) return nullptr;
    auto* entry = new CModelInfo(this);
    for (const QFileInfo& item : items) {
        if (item.fileName() == QLatin1String(".") || item.fileName() == QLatin1String("..")) continue;
        if (item.fileName().endsWith(QLatin1String(".jpg"))) entry->record().thumbnailName = item.fileName();
        if (!item.isDir()) continue;
        // The entry is named after the inner folder, but importing looks for a folder of that name
        // directly under the library root. Inner and outer folder therefore need the same name, as
        // in "Tree/Tree". With several inner folders the last one listed gives name and category.
        entry->setName(item.fileName());
        // A "modlod.json" directly in the inner folder makes the template a LOD model; otherwise
        // it is taken as glTF.
        const bool lod = !QDir(item.absoluteFilePath()).entryList({QStringLiteral("modlod.json")}, QDir::Files).isEmpty();
        const int category = lod ? kLodCategory : kGltfCategory;
        entry->record().label = QString::number(category);
        entry->setCategory(category);
    }
    entry->record().name = entry->name();
    return entry;
}

void CCloudModelCtrl::startCloudRefresh() {
    // Both values describe a single run. Names left from an earlier run would keep removed models
    // from being pruned, and an old count of entries would end the paging too early.
    m_namesSeen.clear();
    m_loadedEntries = 0;
    // Asks for one entry of page 0 merely to learn the total; the entries themselves are requested
    // from page 1 on.
    requestPage(0, 1, &CCloudModelCtrl::onLoadedColudCount);
}

void CCloudModelCtrl::requestPage(int pageNo, int pageSize, void (CCloudModelCtrl::*handler)(QNetworkReply*)) {
    // The "%1" stays in the text here and is filled with the token by templateUrl.
    const QString request = QStringLiteral("findPage?access_token=%1&pageNo=") + QString::number(pageNo) +
                            QStringLiteral("&pageSize=") + QString::number(pageSize);
    QNetworkReply* reply = m_network.get(QNetworkRequest(CCloudModelHelper::templateUrl(request)));
    // With the helper as context, the callback is dropped once the helper is destroyed. m_helper
    // is declared after m_network and so goes first, before the manager takes its replies down.
    connect(reply, &QNetworkReply::finished, &m_helper, [this, handler, reply] {
        // The deletion waits for the event loop, so the handler can still read the reply.
        reply->deleteLater();
        (this->*handler)(reply);
    });
}

// Shared by the count and the page handlers. On false the refresh has already been stopped, and
// the handler must return without emitting its signal, which would carry the paging on.
bool CCloudModelCtrl::takeReply(QNetworkReply* reply, SCatalogueReply& parsed) {
    if (reply->error() != QNetworkReply::NoError) {
        // A refresh that stops here never reaches pruneRemovedModels, so a broken connection does
        // not remove downloaded models.
        stopRefresh(reply->errorString());
        return false;
    }
    parsed = parseCatalogueReply(reply->readAll());
    if (!parsed.ok) stopRefresh(parsed.error);
    return parsed.ok;
}

void CCloudModelCtrl::stopRefresh(const QString& reason) {
    qWarning() << reason;
    // A later showing of the library tries again.
    m_firstShow = true;
    setServiceError(serviceDownText());
}

void CCloudModelCtrl::setServiceError(const QString& text) {
    if (text == m_serviceError) return;
    m_serviceError = text;
    emit serviceErrorChanged();
}

void CCloudModelCtrl::onLoadedColudCount(QNetworkReply* reply) {
    SCatalogueReply parsed;
    if (!takeReply(reply, parsed)) return;
    m_serverCount = parsed.count;
    if (m_serverCount <= 0) {
        qWarning() << "server return invalid count :" << m_serverCount;
        return;
    }
    // The service has answered with a usable count, so the text of an earlier failure is
    // withdrawn.
    setServiceError(QString());
    emit cloudCountChanged();
    emit loadedCount(m_serverCount);
}

void CCloudModelCtrl::onLoadedCloudPage(QNetworkReply* reply) {
    SCatalogueReply parsed;
    if (!takeReply(reply, parsed)) return;
    for (const QJsonValue& value : parsed.list) addListItem(value.toObject());
    sortByName(m_entries);
    emit modelsChanged();
    // Adds up what the service sent, not what was new to the list. With a count of 65 and pages of
    // 30 the sum goes 30, 60, 65, and the third page ends the refresh.
    m_loadedEntries += parsed.list.size();
    // An empty page ends the paging as the last one does.
    if (parsed.list.isEmpty()) m_loadedEntries = std::max(m_loadedEntries, m_serverCount);
    emit loadedPage(parsed.pageNo, parsed.pageSize);
}

void CCloudModelCtrl::addListItem(const QJsonObject& item) {
    const ModelRecord record = recordFromJson(item);
    // Recorded before the branch for downloaded models returns, since it is their names that
    // pruneRemovedModels looks up.
    m_namesSeen.append(record.name);
    // A downloaded model keeps its entry, state and place in m_downloaded; the helper compares the
    // old and new records and fetches just what has changed.
    if (CModelInfo* downloaded = m_downloaded.value(record.name)) {
        m_helper.refreshDownloadedModel(downloaded, item, m_network, m_cloudDir);
        return;
    }
    // A refresh tried again meets the entries of its first pages.
    const auto listed = std::find_if(m_entries.begin(), m_entries.end(),
                                     [&](const CModelInfo* entry) { return entry->name() == record.name; });
    CModelInfo* entry = listed != m_entries.end() ? *listed : new CModelInfo(this);
    entry->setRecord(record);
    entry->setCategory(categoryOfLabel(record.label));
    entry->setSize(record.size);
    entry->setName(record.name);
    // The state is set for new entries alone, so an entry met again keeps the state it has
    // reached.
    if (listed == m_entries.end()) {
        entry->setState(CModelInfo::ModelInCloud);
        m_entries.append(entry);
    }
    m_helper.downloadThumbnail(entry, m_network, m_cloudDir);
}

void CCloudModelCtrl::requestNextPage(int pageNo) {
    // Asks for one page at a time, counting on from the page number in the reply. Once the sum
    // reaches the service's count the list of names is complete, and pruning may begin.
    if (m_loadedEntries < m_serverCount)
        requestPage(pageNo + 1, m_pageSize, &CCloudModelCtrl::onLoadedCloudPage);
    else
        pruneRemovedModels();
}

void CCloudModelCtrl::pruneRemovedModels() {
    // keys() returns a list of its own, so removing from the map inside the loop does not disturb
    // the iteration.
    const QStringList names = m_downloaded.keys();
    for (const QString& name : names) {
        if (m_namesSeen.contains(name)) continue;
        m_downloaded.remove(name);
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if ((*it)->name() != name) {
                ++it;
                continue;
            }
            (*it)->deleteLater();
            // The entry is taken from the list at once but deleted later by the event loop.
            // modelsChanged goes out in between, so the view can drop its pointer first.
            it = m_entries.erase(it);
        }
    }
    emit modelsChanged();
    emit localCountChanged();
    emit cloudCountChanged();
}

// The entry's state decides what a click means: a catalogue entry is downloaded, one already on
// disk is imported into the open project.
void CCloudModelCtrl::onClick(QString name) {
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [&](const CModelInfo* entry) { return entry->name() == name; });
    if (found == m_entries.end()) return;
    CModelInfo* entry = *found;
    if (entry->state() == CModelInfo::ModelInCloud) {
        // Only a download that starts is awaited, and each one ends it, also when it fails.
        const bool started = m_helper.downloadModel(
            entry, m_network, m_cloudDir, [this](CModelInfo* model, bool unpacked, const QString& reason) {
                // Lowered before onModelDownloaded runs, which reads the count to see whether
                // other downloads are still under way.
                --m_pendingDownloads;
                if (unpacked)
                    onModelDownloaded(model);
                else if (BIZHUB::IMessageBoxMgr* boxes = MessageBoxes())
                    boxes->ShowTip(QStringLiteral("提示"), model->name() + QStringLiteral(" 下载失败：") + reason);
            });
        // Raising the count after the call is early enough, because the helper reports the end
        // from the event loop and never inside downloadModel.
        if (started) ++m_pendingDownloads;
    } else if (entry->state() == CModelInfo::ModelInLocal) {
        m_helper.importModel(entry, m_cloudDir, [this](CModelInfo* model) { onModelImported(model); });
    }
}

void CCloudModelCtrl::onModelDownloaded(CModelInfo* entry) {
    m_downloaded.insert(entry->name(), entry);
    emit localCountChanged();
    emit cloudCountChanged();
    // The import runs to its end inside this call, so a new modId is set before the cache is
    // written and before placing starts. The empty completion keeps onModelImported from doing the
    // same steps again.
    m_helper.importModel(entry, m_cloudDir, CCloudModelHelper::Completion());
    saveCloudCache();
    if (CSceneModel* list = sceneModel()) list->updateSceneModel();
    // With two downloads running, the first to end sees 1 and returns; the second sees 0, switches
    // the page and starts placing its model.
    if (m_pendingDownloads > 0) return;
    showLocalPage();
    if (CSceneModel* list = sceneModel()) list->startPlacing(entry->modId());
}

// Reached after a successful import alone, since the helper does not call the completion
// otherwise. The cache is saved because the import has changed the entry's modId.
void CCloudModelCtrl::onModelImported(CModelInfo* entry) {
    saveCloudCache();
    if (CSceneModel* list = sceneModel()) list->updateSceneModel();
    showLocalPage();
    if (CSceneModel* list = sceneModel()) list->startPlacing(entry->modId());
}

void CCloudModelCtrl::showLocalPage() {
    BIZHUB::IBizViewContext* view = BIZHUB::FindViewContext();
    auto* frame = view ? dynamic_cast<QQuickWidget*>(view->GetFrame()) : nullptr;
    QQuickItem* root = frame ? frame->rootObject() : nullptr;
    auto* page = root ? root->findChild<QQuickItem*>(QStringLiteral("sceneModelView")) : nullptr;
    // indexOfMethod wants the full signature with its parentheses, invokeMethod the bare name. The
    // test keeps a page without that function from raising a warning.
    if (page && page->metaObject()->indexOfMethod("goLocalPage()") >= 0) QMetaObject::invokeMethod(page, "goLocalPage");
}

CSceneModel* CCloudModelCtrl::sceneModel() const {
    auto* controllers = BIZHUB::FindMgr<CViewControllerMgr>(kViewControllerMgrName);
    return controllers ? controllers->getController<CSceneModel>() : nullptr;
}

void CCloudModelCtrl::OnProjectReady() {
    ZKSmartDB::IZKDBProj* project = CCloudModelHelper::currentProject();
    ZKSmartDB::IZKDBProjMgr* projects = CCloudModelHelper::projectManager();
    // Both are needed to list the templates present; without them nothing is imported or saved.
    if (!project || !projects) return;
    const QSet<QString> present = presentTemplates(project, *projects);
    // Imports a template that has no GUID yet or whose GUID this project lacks. The modId belongs
    // to the project of the last import, so opening another project usually imports the template
    // again and replaces it.
    for (CModelInfo* entry : m_localTemplates)
        if (entry->modId().isEmpty() || !present.contains(entry->modId()))
            m_helper.importModel(entry, m_localDir, CCloudModelHelper::Completion());
    if (CSceneModel* list = sceneModel()) list->updateSceneModel();
    saveCloudCache();
    saveLocalTemplates();
}

}  // namespace Terrix
