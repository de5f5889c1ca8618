#include "plugins/editor/core/CTerrainController.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>

#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/store/net/CZKDBNetAccess.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/editor/core/CLayerImportWorker.h"
#include "plugins/editor/core/CProgressController.h"
#include "plugins/editor/core/CResourceListModels.h"
#include "plugins/editor/core/CEditFrame.h"
#include "plugins/editor/core/CViewControllerMgr.h"
#include "plugins/editor/core/EditorKeys.h"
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
        const auto* entry = static_cast<CTerrainListData*>(model.entry(row));
        if (!entry->addr().trimmed().isEmpty()) pairs.emplace_back(Trimmed(entry->path()), Trimmed(entry->addr()));
    }
    return pairs;
}

// The non-empty trimmed texts of the entries' property.
std::vector<std::wstring> Addresses(const CResourceListModel& model, const char* property) {
    std::vector<std::wstring> addresses;
    for (int row = 0; row < model.rowCount(); ++row) {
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

CTerrainController::CTerrainController()
    : m_terrain(std::make_unique<CTerrainListModel>()),
      m_photo(std::make_unique<CPhotographyListModel>()),
      m_i3s(std::make_unique<CI3SListModel>()) {}

CTerrainController::~CTerrainController() = default;

void CTerrainController::InitContext(QQmlContext* context) {
    context->setContextProperty(QStringLiteral("terrainCtrl"), this);
    context->setContextProperty(QStringLiteral("terModel"), m_terrain.get());
    context->setContextProperty(QStringLiteral("photoModel"), m_photo.get());
    context->setContextProperty(QStringLiteral("i3sModel"), m_i3s.get());
}

QJsonArray CTerrainController::getGisUrlByType(int nType) {
    const char* type = LayerType(nType);
    ZKSmartDB::IZKDBProjMgr* projMgr = DbProjMgr();
    ZKSmartDB::CZKDBNetAccess* net = type && projMgr ? projMgr->GetNetAccess() : nullptr;
    if (!net) return {};
    const auto reply = std::make_shared<std::wstring>();
    std::wstring error;
    try {
        error = net->GetLayerListByType(QString::fromLatin1(type).toStdWString(), reply).get();
    } catch (const std::exception& failure) {
        error = QString::fromUtf8(failure.what()).toStdWString();
    }
    if (!error.empty())
        qDebug().noquote() << "get CTerrainController::GetGisUrlByType faild type:  " << type
                           << " error:" << QString::fromStdWString(error);
    const QJsonDocument document = QJsonDocument::fromJson(QString::fromStdWString(*reply).toUtf8());
    QJsonArray layers;
    for (const QJsonValue& element : document.array()) {
        const QJsonObject layer = element.toObject();
        layers.append(QJsonObject{{QStringLiteral("id"), layer.value(QStringLiteral("id"))},
                                  {QStringLiteral("url"), layer.value(QStringLiteral("url"))}});
    }
    return layers;
}

void CTerrainController::slotTerImportAction(bool) {
    const TerrainPairs terrain = TerrainAddresses(*m_terrain);
    const std::vector<std::wstring> photo = Addresses(*m_photo, "addr");
    const std::vector<std::wstring> i3s = Addresses(*m_i3s, "url");
    // The workers get the project here, on the thread that owns the proxy.
    ZKSmartDB::IZKDBProj* project = CurrentProject();
    if (!photo.empty()) {
        m_photoBusy = 1;
        auto* worker = new CQxsyImportWorker(project, photo);
        connect(worker, &CLayerImportWorker::sigSyncStart, this, &CTerrainController::onPhotoStart);
        connect(worker, &CLayerImportWorker::sigSyncEnd, this, &CTerrainController::onPhotoEnd);
        worker->start(QThread::InheritPriority);
    }
    if (!i3s.empty()) {
        m_i3sBusy = 1;
        auto* worker = new CI3SImportWorker(project, i3s);
        connect(worker, &CLayerImportWorker::sigSyncStart, this, &CTerrainController::onI3sStart);
        connect(worker, &CLayerImportWorker::sigSyncEnd, this, &CTerrainController::onI3sEnd);
        worker->start(QThread::InheritPriority);
    }
    if (!terrain.empty()) importTer();
    m_terrain->clear();
    m_photo->clear();
    m_i3s->clear();
}

void CTerrainController::importTer() {
    ZKSmartDB::IZKDBProj* project = CurrentProject();
    if (!project) return;
    m_tileComps.clear();
    try {
        for (const auto& [terrain, map] : TerrainAddresses(*m_terrain))
            if (ZKSmartDB::IZKDBComp* comp = project->AddTileLayer(terrain, map, false))
                m_tileComps.append(QString::fromStdWString(comp->GetGuid().GetText()));
    } catch (const std::exception& failure) {
        qDebug().noquote() << "CTerrainController::importTer ImportTile error: " << failure.what();
    }
    finishImport();
}

void CTerrainController::onPhotoStart() {
    m_photoBusy = 1;
    if (CProgressController* progress = Progress()) {
        progress->openProgressDialog();
        progress->setPhotoActivity(true);
    }
}

void CTerrainController::onPhotoEnd(const QStringList& compGuids) {
    m_photoBusy = 0;
    if (CProgressController* progress = Progress()) progress->setPhotoActivity(false);
    m_photoComps.append(compGuids);
    finishImport();
}

void CTerrainController::onI3sStart() {
    m_i3sBusy = 1;
    if (CProgressController* progress = Progress()) {
        progress->openProgressDialog();
        progress->setI3SActivity(true);
    }
}

void CTerrainController::onI3sEnd(const QStringList& compGuids) {
    m_i3sBusy = 0;
    if (CProgressController* progress = Progress()) progress->setI3SActivity(false);
    m_i3sComps.append(compGuids);
    finishImport();
}

void CTerrainController::finishImport() {
    if (IsImporting()) return;
    if (CProgressController* progress = Progress()) progress->closeProgressDialog();
    ZKSmartDB::IZKDBProj* project = CurrentProject();
    if (!project) return;
    if (ZKSmartDB::IZKDBProjMgr* projMgr = DbProjMgr()) projMgr->LoadProjComp(project);
    if (auto* comps = BIZHUB::FindMgr<QORA::UNIGINE::ICompMgr>(QORA::UNIGINE::kCompMgrName))
        comps->ReloadProjectComps(QString::fromStdWString(project->GetGuid().GetText()));
    IGisResourceItems* tree = GisTree();
    const std::pair<QStringList*, void (IGisResourceItems::*)(const QStringList&)> kinds[] = {
        {&m_tileComps, &IGisResourceItems::addTileItems},
        {&m_photoComps, &IGisResourceItems::addQxsyItems},
        {&m_i3sComps, &IGisResourceItems::addI3sItems}};
    for (const auto& [comps, add] : kinds) {
        if (comps->isEmpty()) continue;
        if (tree) (tree->*add)(*comps);
        comps->clear();
    }
    emit importFinished();
}

}  // namespace Terrix
