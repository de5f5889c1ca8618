/*
 * Gathers what is known of one project into an SProjectInfoData record and hands it to m_info,
 * which the page reads. showProjectInfo asks the local registry first and the server's list
 * second, so a project found in both is shown from the local data. The project manager and the
 * registry are fetched from CHomeApp at each use and not stored, since the application object may
 * let them go. Init fills the organisation model from what the project manager holds at that
 * moment; later changes there do not reach it.
 */
#include "plugins/home/CInfoCardController.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>

#include <QStandardItem>
#include <QtDebug>

#include "core/db/base/IZKDBProj.h"
#include "framework/editorshared/ReadJsonFile.h"
#include "framework/utility/ConfinedPath.h"
#include "framework/utility/CTreeModel.h"
#include "plugins/home/AppDataFiles.h"
#include "plugins/home/CHomeApp.h"
#include "plugins/home/CLocalProjectInfoMgr.h"
#include "plugins/home/CProjectInfo.h"
#include "plugins/home/CProjectMgr.h"

namespace HalvoEditor {

namespace {

// Fixed notation with 12 decimals keeps small values out of exponent form: 0.00001 becomes
// "0.000010000000".
QString Coordinate(double value) { return QString::number(value, 'f', 12); }

void FillLocalProjInfo(CProjectMgr* projects, const QString& guid, SProjectInfoData& record) {
    ZKSmartDB::IZKDBProj* project = guid.isEmpty() ? nullptr : projects->GetProj(guid);
    // The record is left untouched when the project cannot be had.
    if (!project) return;
    record.guid = guid;
    record.name = QString::fromStdWString(project->GetName());
    record.type = QString::fromStdWString(project->GetType());
    record.image = QString::fromStdWString(project->GetImagePath());
    record.code = QString::fromStdWString(project->GetCode());
    record.basemap = QString::fromStdWString(project->GetParam(L"basemap"));
    record.proj4 = QString::fromStdWString(project->GetProj4());
    const QString config = QString::fromStdWString(project->GetConfig());
    // The configuration counts as a template only if it parses as a JSON object or array; empty or
    // broken text leaves both template fields alone.
    if (!QJsonDocument::fromJson(config.toUtf8()).isNull()) {
        record.templateFile = QStringLiteral("CompTemplate.json");
        record.templateContent = config;
    }
    const auto centre = project->GetGeoCenter();
    record.longitude = Coordinate(centre.GetX());
    record.latitude = Coordinate(centre.GetY());
    projects->GetExtendedAttr(project, record.extendedAttrs);
    projects->GetBelongsRegion(project, record);
}

// Works depth first: the node's children are hung below the item before the item joins its parent,
// which then owns the whole branch.
void AddOrgItems(QStandardItem* parent, const HalvoSDK::TOrgNode& node) {
    auto* item = new QStandardItem;
    item->setData(QVariantMap{{"id", QString::fromStdWString(node.id)},
                              {"name", QString::fromStdWString(node.name)},
                              {"canSelect", node.isProject}},
                  NWUTILITY::CTreeModel::TitleRole);
    for (const HalvoSDK::TOrgNode& child : node.children) AddOrgItems(item, child);
    parent->appendRow(item);
}

}  // namespace

// Both objects are created without a parent, so the destructor deletes them, and the page's
// context only borrows them.
CInfoCardController::CInfoCardController()
    : m_expandAttrPath(GetAppDir() + "/ProjectExpandAttr.json"),
      m_info(new CProjectInfo),
      m_orgModel(new NWUTILITY::CTreeModel) {}

CInfoCardController::~CInfoCardController() {
    delete m_orgModel;
    delete m_info;
}

void CInfoCardController::Init() {
    QJsonObject expandAttrs;
    EditorShared::ReadJsonFile(m_expandAttrPath, expandAttrs);
    m_info->LoadExpandAttr(expandAttrs);
    if (CProjectMgr* projects = CHomeApp::GetInstance().GetMgr<CProjectMgr>())
        AddOrgItems(m_orgModel->invisibleRootItem(), projects->GetOrgTree());
}

void CInfoCardController::RegisterContext(QQmlContext* context) {
    context->setContextProperty("proInfoModel", QVariant::fromValue(m_info));
    context->setContextProperty("infoCardCtrl", QVariant::fromValue(this));
    context->setContextProperty("orgModel", QVariant::fromValue(m_orgModel));
}

SProjectInfoData CInfoCardController::GetProjInfo() const { return m_info->GetProjInfo(); }

void CInfoCardController::showProjectInfo(QString projGuid) {
    CProjectMgr* projects = CHomeApp::GetInstance().GetMgr<CProjectMgr>();
    CLocalProjectInfoMgr* registry = CHomeApp::GetInstance().GetMgr<CLocalProjectInfoMgr>();
    if (!projects) return;
    SProjectInfoData record;
    if (registry && registry->GetLocalGuids().contains(projGuid)) {
        FillLocalProjInfo(projects, projGuid, record);
        m_info->LoadProjInfo(record, true);
        return;
    }
    const TServerProj server = projects->FindServerProject(projGuid);
    // An empty guid means the server's list has no such project; the card then keeps the record it
    // showed before.
    if (server.guid.empty()) return;
    // The id is the server's text: its image stays in the image folder, or there is none.
    const QString imageDir = GetAppDir() + "/projImage";
    QString image;
    QString refusal;
    if (NWUTILITY::ConfinedPath(imageDir, projGuid + ".jpg", image, refusal)) {
        QDir().mkpath(imageDir);
        // An earlier picture goes first, so that a download that brings nothing does not leave it
        // on the card as if it were current.
        QFile::remove(image);
        projects->downLoadProjRes(projGuid, QStringLiteral("projimage.jpg"), image);
    } else {
        qWarning().noquote() << "no image for project " + projGuid + ": " + refusal;
    }
    record.guid = projGuid;
    record.name = QString::fromStdWString(server.name);
    if (server.type == 0) record.type = QStringLiteral("CIM");
    if (server.type == 1) record.type = QStringLiteral("BIM");
    record.image = image;
    // These are texts already and are copied as sent, without the 12 decimals a local project
    // gets.
    record.longitude = QString::fromStdWString(server.longitude);
    record.latitude = QString::fromStdWString(server.latitude);
    record.code = QString::fromStdWString(server.iotCode);
    record.basemap = QString::fromStdWString(server.earthConfig);
    record.proj4 = QString::fromStdWString(server.proj4);
    for (const auto& [key, value] : server.attributes)
        record.extendedAttrs.insert(QString::fromStdWString(key), QString::fromStdWString(value));
    // The template fields stay unset for a server project, as only FillLocalProjInfo writes them.
    m_info->LoadProjInfo(record, false);
}

}  // namespace HalvoEditor
