/*
 * Turns the listed addresses into project components and fetches the service's layer lists.
 * slotTerImportAction copies the addresses, starts up to two tasks through startLayers and then
 * adds the tile layers itself in importTer. importTer and endLayers both lead to finishImport,
 * which waits until neither LayerPart is busy. Until then the parts gather their results in
 * m_tileComps, the two comps lists and m_failures. refreshGisLayers is a separate path with its
 * own task id. The task bodies touch no members; their end callbacks store the results.
 */
#include "plugins/editor/core/CTerrainController.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QVariant>

#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/store/net/CZKDBNetAccess.h"
#include "framework/kernel/ProjectTasks.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/IMessageBoxMgr.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/editor/core/CLayerImportWorker.h"
#include "plugins/editor/core/CProgressController.h"
#include "plugins/editor/core/CResourceListModels.h"
#include "plugins/editor/core/CEditFrame.h"
#include "plugins/editor/core/CViewControllerMgr.h"
#include "plugins/editor/core/EditorKeys.h"
#include "plugins/editor/core/EditorLookup.h"
#include "plugins/editor/core/IGisResourceItems.h"
#include "plugins/engine/api/ICompMgr.h"

namespace Terrix {

namespace {

using TerrainPairs = std::vector<std::pair<std::wstring, std::wstring>>;

ZKSmartDB::IZKDBProjMgr* DbProjMgr() {
    ZKSmartDB::IZKDBDirector* director = ZKSmartDB::GetIDBDirector();
    return director ? director->GetProjMgr() : nullptr;
}

// The database project of the proxy's current project, or null.
ZKSmartDB::IZKDBProj* CurrentProject() {
    auto* proxy = BIZHUB::FindMgr<BIZHUB::IProjectProxyMgr>(BIZHUB::kProjectProxyMgrName);
    const BIZHUB::ProjectModel current = proxy ? proxy->GetCurProject() : BIZHUB::ProjectModel();
    return current ? current->GetProject() : nullptr;
}

CViewControllerMgr* ResourceControllers() {
    return BIZHUB::FindMgr<CViewControllerMgr>(kViewControllerMgrName);
}

CProgressController* Progress() {
    CViewControllerMgr* controllers = ResourceControllers();
    return controllers ? controllers->getController<CProgressController>() : nullptr;
}

// Finds the tree by its interface instead of its class. The first controller that implements
// IGisResourceItems wins; null means there is none, and finishImport then skips the tree.
IGisResourceItems* GisTree() {
    CViewControllerMgr* controllers = ResourceControllers();
    IGisResourceItems* tree = nullptr;
    if (controllers)
        controllers->forEachController([&tree](IController& controller) {
            if (!tree) tree = dynamic_cast<IGisResourceItems*>(&controller);
        });
    return tree;
}

std::wstring Trimmed(const QString& text) {
    return text.trimmed().toStdWString();
}

// The (terrain, map) addresses of the entries that have a map address.
TerrainPairs TerrainAddresses(const CTerrainListModel& model) {
    TerrainPairs pairs;
    for (int row = 0; row < model.rowCount(); ++row) {
        // The cast is unchecked and relies on this model holding only CTerrainListData entries.
        const auto* entry = static_cast<CTerrainListData*>(model.entry(row));
        // Only the map address decides: a row with an empty terrain path is kept, with an empty
        // first half.
        if (!entry->addr().trimmed().isEmpty()) pairs.emplace_back(Trimmed(entry->path()), Trimmed(entry->addr()));
    }
    return pairs;
}

// The non-empty trimmed texts of the entries' property.
std::vector<std::wstring> Addresses(const CResourceListModel& model, const char* property) {
    std::vector<std::wstring> addresses;
    for (int row = 0; row < model.rowCount(); ++row) {
        // Read by name through Qt's property system, so a name the entry lacks yields an empty
        // text and the row is silently skipped.
        const QString text = model.entry(row)->property(property).toString().trimmed();
        if (!text.isEmpty()) addresses.push_back(text.toStdWString());
    }
    return addresses;
}

const char* LayerType(int nType) {
    switch (nType) {
    case 0: return "terrain";
    case 1: return "tif";
    case 2: return "tiles";
    default: return nullptr;
    }
}

}  // namespace

// LayerPart gives activity no default value, and startLayers and endLayers call through it, so
// both pointers must be set here.
CTerrainController::CTerrainController()
    : m_terrain(std::make_unique<CTerrainListModel>()),
      m_photoList(std::make_unique<CPhotographyListModel>()),
      m_i3sList(std::make_unique<CI3SListModel>()) {
    m_photo.activity = &CProgressController::setPhotoActivity;
    m_i3s.activity = &CProgressController::setI3SActivity;
}

// The end callbacks hold this object and a reference to one of its parts, so running tasks are
// cancelled and waited for before the members go.
CTerrainController::~CTerrainController() {
    if (m_layersTask) QORA::ProjectTasks::getInstance()->cancelAndWait(m_layersTask);
    for (const LayerPart* part : {&m_photo, &m_i3s})
        if (part->busy) QORA::ProjectTasks::getInstance()->cancelAndWait(part->task);
}

// A QML context does not take ownership of objects set this way; the three lists still belong to
// this controller.
void CTerrainController::InitContext(QQmlContext* context) {
    context->setContextProperty(QStringLiteral("terrainCtrl"), this);
    context->setContextProperty(QStringLiteral("terModel"), m_terrain.get());
    context->setContextProperty(QStringLiteral("photoModel"), m_photoList.get());
    context->setContextProperty(QStringLiteral("i3sModel"), m_i3sList.get());
}

QJsonArray CTerrainController::getGisUrlByType(int nType, QString* error) {
    const char* type = LayerType(nType);
    ZKSmartDB::IZKDBProjMgr* projMgr = DbProjMgr();
    ZKSmartDB::CZKDBNetAccess* net = type && projMgr ? projMgr->GetNetAccess() : nullptr;
    // An unsupported type or missing network access returns an empty list and leaves error
    // untouched, so refreshGisLayers counts it as an empty list and not as a failure.
    if (!net) return {};
    // Shared ownership lets the request hold the reply buffer independently of this function's own
    // scope.
    const auto reply = std::make_shared<std::wstring>();
    std::wstring failure;
    // The request can fail by returning a text or by throwing; both end up in failure, so the code
    // below has one case to handle.
    try {
        failure = net->GetLayerListByType(QString::fromLatin1(type).toStdWString(), reply).get();
    } catch (const std::exception& raised) {
        failure = QString::fromUtf8(raised.what()).toStdWString();
    }
    if (!failure.empty()) {
        qDebug().noquote() << "get CTerrainController::GetGisUrlByType faild type:  " << type
                           << " error:" << QString::fromStdWString(failure);
        if (error) *error = QString::fromStdWString(failure);
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(QString::fromStdWString(*reply).toUtf8());
    QJsonArray layers;
    // A reply that is not a JSON array gives an empty array here, and so an empty result without
    // an error.
    for (const QJsonValue& element : document.array()) {
        const QJsonObject layer = element.toObject();
        layers.append(QJsonObject{{QStringLiteral("id"), layer.value(QStringLiteral("id"))},
                                  {QStringLiteral("url"), layer.value(QStringLiteral("url"))}});
    }
    return layers;
}

void CTerrainController::refreshGisLayers() {
    // The task id doubles as the running flag: the end callback sets it back to 0, also after a
    // cancel, which makes the next refresh possible.
    if (m_layersTask) return;
    m_layersTask = QORA::ProjectTasks::getInstance()->start(
        BIZHUB::MainProjectGuid(), this,
        [](QORA::TaskControl&) {
            QString error;
            QVariantList lists;
            // This order fixes the positions read in the end callback: type 1 lands at 0 for the
            // maps, type 0 at 1 for the terrains, type 2 at 2 for the photo layers.
            for (int type : {1, 0, 2}) {
                lists.append(getGisUrlByType(type, &error));
                // The first failure ends the task, and lists already fetched are not handed over.
                if (!error.isEmpty()) return QORA::TaskResult::failure(error);
            }
            return QORA::TaskResult::success(lists);
        },
        [this](const QORA::TaskResult& result) {
            m_layersTask = 0;
            // A cancelled refresh keeps the earlier lists and error and emits nothing.
            if (result.cancelled) return;
            const QVariantList lists = result.value.toList();
            // value() returns an invalid variant for a position the list lacks, which becomes an
            // empty array.
            m_mapLayers = lists.value(0).toJsonArray();
            m_terrainLayers = lists.value(1).toJsonArray();
            m_photoLayers = lists.value(2).toJsonArray();
            m_gisLayersError = result.reason;
            emit gisLayersChanged();
        });
}

void CTerrainController::slotTerImportAction(bool) {
    const TerrainPairs terrain = TerrainAddresses(*m_terrain);
    const std::vector<std::wstring> photo = Addresses(*m_photoList, "addr");
    const std::vector<std::wstring> i3s = Addresses(*m_i3sList, "url");
    // The tasks get the project here, on the thread that owns the proxy.
    if (ZKSmartDB::IZKDBProj* project = CurrentProject()) {
        // The tasks start before importTer so that their busy flags are already up when it calls
        // finishImport. The other way round, the tile layers would close the import on their own
        // and the tasks would finish it again.
        if (!photo.empty()) startLayers(*project, photo, std::make_shared<CQxsyImportWorker>(), m_photo);
        if (!i3s.empty()) startLayers(*project, i3s, std::make_shared<CI3SImportWorker>(), m_i3s);
    }
    if (!terrain.empty()) importTer();
    // importTer reads m_terrain again, so the lists may be emptied only after it. They are emptied
    // even when there is no current project.
    m_terrain->clear();
    m_photoList->clear();
    m_i3sList->clear();
}

// Runs in the calling thread. A layer that cannot be added is noted as "map address: last database
// error" and the loop goes on; an exception ends the loop, but the layers added before it are kept
// and finishImport still runs.
void CTerrainController::importTer() {
    ZKSmartDB::IZKDBProj* project = CurrentProject();
    if (!project) return;
    m_tileComps.clear();
    try {
        for (const auto& [terrain, map] : TerrainAddresses(*m_terrain)) {
            if (ZKSmartDB::IZKDBComp* comp = project->AddTileLayer(terrain, map, false))
                m_tileComps.append(QString::fromStdWString(comp->GetGuid().GetText()));
            else
                m_failures.append(QString::fromStdWString(map) + QStringLiteral(": ") +
                                  QString::fromStdWString(project->GetProjMgr()->GetLastError()));
        }
    } catch (const std::exception& failure) {
        qDebug().noquote() << "CTerrainController::importTer ImportTile error: " << failure.what();
        m_failures.append(QString::fromUtf8(failure.what()));
    }
    finishImport();
}

void CTerrainController::startLayers(ZKSmartDB::IZKDBProj& project, const std::vector<std::wstring>& addresses,
                                     std::shared_ptr<const CLayerImportWorker> worker, LayerPart& part) {
    // Raised before the task starts, so IsImporting already counts this part.
    part.busy = true;
    if (CProgressController* progress = Progress()) {
        progress->openProgressDialog();
        (progress->*part.activity)(true);
    }
    // Closing the project cancels the task and waits for it before the project goes.
    ZKSmartDB::IZKDBProj* target = &project;
    // The body owns copies of the worker pointer and the addresses, so it does not depend on the
    // lists that slotTerImportAction clears. The end callback refers to part, which has to be one
    // of this controller's members and not a local.
    part.task = QORA::ProjectTasks::getInstance()->start(
        QString::fromStdWString(project.GetGuid().GetText()), this,
        [worker, target, addresses](QORA::TaskControl& control) { return worker->Run(*target, addresses, control); },
        [this, &part](const QORA::TaskResult& result) { endLayers(part, result); });
}

void CTerrainController::endLayers(LayerPart& part, const QORA::TaskResult& result) {
    // Must drop before IsImporting is asked below; otherwise the last part would still see itself
    // as running and the import would never finish.
    part.busy = false;
    part.task = 0;
    if (CProgressController* progress = Progress()) (progress->*part.activity)(false);
    if (result.cancelled) {
        // The project was closed: nothing of this import is shown.
        if (IsImporting()) return;
        if (CProgressController* progress = Progress()) progress->closeProgressDialog();
        // Results of a part that ended earlier are dropped too, or they would turn up in the next
        // import.
        for (LayerPart* each : {&m_photo, &m_i3s}) each->comps.clear();
        m_tileComps.clear();
        m_failures.clear();
        return;
    }
    // Taken whether or not the result is ok, so components reported by a partly failed run still
    // reach the tree.
    part.comps.append(result.value.toStringList());
    if (!result.ok) m_failures.append(result.reason);
    finishImport();
}

void CTerrainController::finishImport() {
    // With tile layers and both tasks in one import, the calls from importTer and from the first
    // task to end return here; the second task's call goes through.
    if (IsImporting()) return;
    if (CProgressController* progress = Progress()) progress->closeProgressDialog();
    // Failures are reported but do not stop the steps below, which still bring in the layers that
    // were added.
    if (!m_failures.isEmpty()) {
        if (BIZHUB::IMessageBoxMgr* boxes = MessageBoxes())
            boxes->ShowTip(QStringLiteral("提示"), QStringLiteral("图层导入失败：\n") + m_failures.join(QLatin1Char('\n')));
        m_failures.clear();
    }
    // Looked up again, because the current project may have changed while the tasks ran.
    ZKSmartDB::IZKDBProj* project = CurrentProject();
    if (!project) return;
    // The database project is loaded first and the component manager reloaded from it next, so
    // that the GUIDs given to the tree below belong to components already loaded.
    if (ZKSmartDB::IZKDBProjMgr* projMgr = DbProjMgr()) projMgr->LoadProjComp(project);
    if (auto* comps = BIZHUB::FindMgr<QORA::UNIGINE::ICompMgr>(QORA::UNIGINE::kCompMgrName))
        comps->ReloadProjectComps(QString::fromStdWString(project->GetGuid().GetText()));
    IGisResourceItems* tree = GisTree();
    // Pairs each list of new GUIDs with the tree method for its kind, so one loop serves the
    // three; a new kind needs just another row.
    const std::pair<QStringList*, void (IGisResourceItems::*)(const QStringList&)> kinds[] = {
        {&m_tileComps, &IGisResourceItems::addTileItems},
        {&m_photo.comps, &IGisResourceItems::addQxsyItems},
        {&m_i3s.comps, &IGisResourceItems::addI3sItems}};
    for (const auto& [comps, add] : kinds) {
        if (comps->isEmpty()) continue;
        if (tree) (tree->*add)(*comps);
        // Emptied even when no tree was found, so that the next import starts with nothing left
        // over.
        comps->clear();
    }
    emit importFinished();
}

}  // namespace Terrix
