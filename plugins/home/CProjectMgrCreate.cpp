// New local projects from the project information card, the region and
// extended attributes they carry, the country and region lists, and the
// component codes of a project.
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <QtDebug>

#include <vector>

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/store/net/CZKDBNetAccess.h"
#include "plugins/home/CProjectMgr.h"
#include "plugins/home/ProjectRequests.h"

namespace HalvoEditor {

namespace {

const std::wstring kBelongsRegion = L"Pa_BelongsRegion";
const std::wstring kExtendedAttr = L"Pa_ExtendedAttr";

QString CompactText(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// present tells whether the parameter held JSON at all: it is false for empty or malformed text. A
// stored array counts as present but gives an empty object, so its members then read as empty
// strings.
QJsonObject StoredObject(ZKSmartDB::IZKDBProj* project, const std::wstring& key, bool& present) {
    const QJsonDocument stored = QJsonDocument::fromJson(QString::fromStdWString(project->GetParam(key)).toUtf8());
    present = !stored.isNull();
    return stored.object();
}

// The region members of the record, in its field order.
struct RegionField {
    const char* key;
    QString SProjectInfoData::*field;
};
// SetBelongsRegion and GetBelongsRegion both walk this table. A key changed here no longer finds
// the values that projects already hold under the old one.
const RegionField kRegionFields[] = {
    {"provinceId", &SProjectInfoData::provinceId}, {"provinceName", &SProjectInfoData::provinceName},
    {"cityId", &SProjectInfoData::cityId},         {"cityName", &SProjectInfoData::cityName},
    {"regionId", &SProjectInfoData::regionId},     {"regionName", &SProjectInfoData::regionName}};

// The service's list reply as a JSON document; false with the Part's log lines.
bool ReadListReply(const char* operation, const pplx::task<std::wstring>& request,
                   const std::shared_ptr<std::wstring>& result, QJsonDocument& document) {
    // The request writes its text into result, so result is read only after WaitRequest has
    // returned without an error.
    QString error;
    WaitRequest(request, error);
    if (!error.isEmpty()) {
        qDebug().noquote() << QString("CProjectMgr::%1 error : ").arg(operation) + error;
        return false;
    }
    document = QJsonDocument::fromJson(QString::fromStdWString(*result).toUtf8());
    // Only empty or malformed text counts as no data. The reply "[]" is a valid document and
    // passes as an empty list.
    if (document.isNull()) {
        qDebug().noquote() << QString("CProjectMgr::%1 has no data!").arg(operation);
        return false;
    }
    qDebug().noquote() << QString::fromStdWString(*result);
    return true;
}

}  // namespace

// Creates the project in the data directory and fills in its attributes. The result is null when
// the manager is not there or the creation fails.
ZKSmartDB::IZKDBProj* CProjectMgr::CreateProject(const SProjectInfoData& info) {
    if (!m_projMgr) return nullptr;
    const QString guid = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    // Longitude comes first, then latitude, with height 0. Text that is not a number turns into 0.
    const ZKIM::GeometryPrimitiveResource::CZKIMPosition centre(info.longitude.toDouble(), info.latitude.toDouble(),
                                                                0);
    ZKSmartDB::IZKDBProj* project = m_projMgr->CreateProj(GuidOf(guid), info.name.toStdWString(),
                                                          info.type.toStdWString(), centre, DataDirW());
    if (project) {
        // This runs before SetType and stores something only if the project already reports "CIM",
        // so it relies on the type handed to CreateProj above.
        SetBelongsRegion(project, info);
        project->SetType(info.type.toStdWString());
        project->SetConfig(info.templateContent.toStdWString());
        project->SetCode(info.code.toStdWString());
        project->SetParam(L"basemap", info.basemap.toStdWString());
        SetExtendedAttr(project, info.extendedAttrs);
        // One save after all attributes are set, so an attribute added to this block belongs above
        // this line.
        m_projMgr->SaveChange();
    }
    AddSdkLocalProject(project);
    return project;
}

// Replaces the whole stored region of a CIM project; a project of another type is left alone and
// gives false. Fields that are empty in info are stored as empty strings.
bool CProjectMgr::SetBelongsRegion(ZKSmartDB::IZKDBProj* project, const SProjectInfoData& info) {
    if (!project || project->GetType() != L"CIM") return false;
    QJsonObject region;
    for (const RegionField& member : kRegionFields) region.insert(member.key, info.*member.field);
    project->SetParam(kBelongsRegion, CompactText(region).toStdWString());
    return true;
}

// info stays untouched when the result is false. Once a region is found, all six fields are
// overwritten, and a key missing from the stored text empties its field.
bool CProjectMgr::GetBelongsRegion(ZKSmartDB::IZKDBProj* project, SProjectInfoData& info) {
    if (!project || project->GetType() != L"CIM") return false;
    bool present = false;
    const QJsonObject region = StoredObject(project, kBelongsRegion, present);
    if (!present) return false;
    for (const RegionField& member : kRegionFields) info.*member.field = region.value(member.key).toString();
    return true;
}

// Stores the department pair only: other entries of attrs are dropped, and a missing one is stored
// as an empty string. Without an organisation the parameter stays as it is.
void CProjectMgr::SetExtendedAttr(ZKSmartDB::IZKDBProj* project, const QMap<QString, QString>& attrs) {
    if (!project || !HasOrganisation()) return;
    const QJsonObject dept{{"deptId", attrs.value("deptId")}, {"deptName", attrs.value("deptName")}};
    project->SetParam(kExtendedAttr, CompactText(dept).toStdWString());
}

// The keys depend on the organisation: the department pair with one, the app pair without. Each
// key read is set in attrs, empty if the stored text lacks it; other entries of attrs stay.
void CProjectMgr::GetExtendedAttr(ZKSmartDB::IZKDBProj* project, QMap<QString, QString>& attrs) {
    if (!project) return;
    bool present = false;
    const QJsonObject stored = StoredObject(project, kExtendedAttr, present);
    if (!present) return;
    const QStringList keys = HasOrganisation() ? QStringList{"deptId", "deptName"} : QStringList{"appID", "appName"};
    for (const QString& key : keys) attrs[key] = stored.value(key).toString();
}

bool CProjectMgr::GetCountryList(QString& countryId) {
    auto countries = NewResultText();
    QJsonDocument document;
    if (!ReadListReply("GetCountryList", m_projMgr->GetNetAccess()->GetCountryList(countries), countries, document))
        return false;
    // An empty list gives true with an empty id, so a caller has to look at both.
    countryId = document.array().isEmpty() ? QString() : document.array().first().toObject().value("id").toString();
    return true;
}

bool CProjectMgr::GetChildRegions(const QString& parentId, QJsonArray& regions) {
    auto children = NewResultText();
    QJsonDocument document;
    if (!ReadListReply("GetCountryList",
                       m_projMgr->GetNetAccess()->GetAdministrativeRegion(parentId.toStdWString(), children), children,
                       document))
        return false;
    // A reply that is valid JSON but no array also ends here, as an empty list with true.
    regions = document.array();
    return true;
}

bool CProjectMgr::GetCompCodeMap(const QString& guid, QMap<QString, QString>& codes) {
    // Has to be asked before GetProj, which opens the local copy itself and would make each
    // project look open.
    const bool wasOpen = m_projMgr->OpenProj(GuidOf(guid), std::wstring()) != nullptr;
    ZKSmartDB::IZKDBProj* project = GetProj(guid);
    if (!project) return false;
    // The components are loaded first, because GetCompAry then collects them from the project.
    m_projMgr->LoadProjComp(project);
    std::vector<ZKSmartDB::IZKDBComp*> comps;
    m_projMgr->GetCompAry(project, comps, std::wstring());
    for (ZKSmartDB::IZKDBComp* comp : comps) {
        const std::wstring code = comp->GetCode();
        // The map goes from component guid to code. Components without a code are left out, and
        // entries already in codes stay.
        if (!code.empty()) codes[TextOf(comp->GetGuid())] = QString::fromStdWString(code);
    }
    // A project others hold open stays open.
    if (!wasOpen) m_projMgr->CloseProj(GuidOf(guid));
    return true;
}

}  // namespace HalvoEditor
