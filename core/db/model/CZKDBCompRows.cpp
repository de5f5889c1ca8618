// The component row and BIM-property row JSON, and the BIM properties read
// from the project store with server fallback.
#include "core/db/model/CZKDBComp.h"

#include <atomic>

#include "core/db/base/RuntimeInternals.h"
#include "core/db/model/detail/CompRowScan.h"
#include "core/db/store/datastore/CZKDBDataStore.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/geomodel/CZKIMMatrix4.h"

namespace ZKSmartDB {

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using Json = ZKSmartTool::CZKTLJson;

// Turns a component into its stored JSON row and back, and finds its BIM properties.
// LoadStoredText and LoadInfo fill the same members, one from scanned text and the other from a
// parsed document, so a change to the row's layout concerns both of them and SaveInfo.
// LoadBimProperty looks in memory, then in the project store, then asks the server through
// fetchBimRow, which runs on another thread and puts the row into the store, from where it is read
// again.
constexpr int kCompDataVersion = 2;

// Shared by all components and atomic, so it can be changed while another thread reads it. The
// default is five seconds.
std::atomic<long long> bimFetchWaitMs{5000};

ZKSmartFormat::SZKFTGuid guidOf(const Json& value)
{
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(value.AsStr());
    return guid;
}

// The Json is taken by value, which relies on a copy still referring to the same node of the row;
// SaveInfo uses its local Json variables in the same way. Rows hold the transposed matrix, and
// readTransposed turns it back.
void writeTransposed(const CZKIMTransf& transf, Json json)
{
    CZKTLGeoTool::CvtMatrixToJson(CZKIMMatrix4::Cast(transf).Transpose(), json);
}

// On false the transform keeps its value. LoadInfo also uses the result to learn whether the row
// had a patch transform.
bool readTransposed(const Json& json, CZKIMTransf& transf)
{
    CZKIMMatrix4 matrix;
    if (!CZKTLGeoTool::CvtJsonToMatrix(json, matrix))
        return false;
    transf = matrix.Transpose().ToTransf();
    return true;
}

// The scanned form of readTransposed: 16 numbers, row by row.
bool readTransposed(const std::vector<double>& values, CZKIMTransf& transf)
{
    constexpr std::size_t kMatrixSize = 16;
    if (values.size() != kMatrixSize)
        return false;
    CZKIMMatrix4 matrix;
    // Value 7 goes to row 7 / 4 = 1 and column 7 % 4 = 3, and the transpose below moves it to row
    // 3, column 1.
    for (std::size_t k = 0; k < kMatrixSize; ++k)
        matrix[int(k / 4)][int(k % 4)] = values[k];
    transf = matrix.Transpose().ToTransf();
    return true;
}

// The scanned form of CZKTLGeoTool::CvtJsonToBorderInfo.
ZKSmartPyramid::SZKTLBorderInfo borderOf(const detail::SCompRowValues& row)
{
    ZKSmartPyramid::SZKTLBorderInfo border;
    if (row.border.size() < 2)
        return border;
    // The numbers are x, y pairs and an odd last one is ignored: 7 numbers give 3 points. Each
    // point takes the z of a default position; the level comes from bottom.
    for (std::size_t i = 0; i < row.border.size() / 2; ++i)
        border.border.emplace_back(row.border[2 * i], row.border[2 * i + 1],
                                   ZKIM::GeometryPrimitiveResource::CZKIMPosition().GetZ());
    border.height = row.height;
    border.bottom = row.bottom;
    return border;
}

std::wstring wide(const std::string& text)
{
    return CZKTLStrTool::CvtUtf8ToWStr(text);
}

// Rows hold GUIDs in the canonical form; any other text takes the wide way.
// Set in place, the GUID keeps its name's buffer.
void setGuid(ZKSmartFormat::SZKFTGuid& guid, const std::string& text)
{
    if (!guid.SetCanonicalText(text))
        guid.SetText(wide(text));
}

ZKSmartFormat::SZKFTGuid guidOf(const std::string& text)
{
    ZKSmartFormat::SZKFTGuid guid;
    setGuid(guid, text);
    return guid;
}

}  // namespace

void CZKDBComp::SetBimFetchWait(std::chrono::milliseconds wait)
{
    bimFetchWaitMs = wait.count();
}

// Writes the members directly instead of through the setters, so loading does not mark the
// component changed. Assembly and BIM project GUIDs are added to those already there, so it is
// meant for a freshly made component.
bool CZKDBComp::LoadInfo(const Json& row)
{
    // Without the key a new component keeps -1, which SaveInfo treats as no index.
    if (row.HasObjKey(L"index"))
        m_index = row[L"index"].AsInt();
    m_guid.SetText(row[L"id"].AsStr());
    m_bimGuid = guidOf(row[L"bimId"]);
    m_locationGuid = guidOf(row[L"locationId"]);
    m_type = row[L"type"].AsStr();
    m_innerType = row[L"innerType"].AsStr();
    m_name = row[L"name"].AsStr();
    m_mainType = row[L"mainType"].AsStr();
    m_subType = row[L"subType"].AsStr();
    m_floor = row[L"floor"].AsStr();
    m_specialty = row[L"specialty"].AsStr();
    m_groupId = row[L"groupId"].AsStr();
    m_code = row[L"code"].AsStr();
    m_dir = row[L"dir"].AsStr();
    m_system = row[L"system"].AsStr();
    CZKTLGeoTool::CvtJsonToBorderInfo(row, m_borderInfo);
    const Json subProjects = row[L"subProjectIds"];
    // The row holds a pair and the sub-project GUID is its second entry; SaveInfo writes an empty
    // string as the first. An array of any other length is ignored.
    if (subProjects.IsArray() && subProjects.GetArySize() == 2)
        m_subProjGuid = guidOf(subProjects[1]);
    const Json asses = row[L"assemblyIds"];
    for (unsigned long long i = 0; i < asses.GetArySize(); ++i)
        m_assGuidSet.insert(guidOf(asses[i]));
    const Json bimProjects = row[L"bimProjectIds"];
    for (unsigned long long i = 0; i < bimProjects.GetArySize(); ++i)
        m_bimProjGuidAry.push_back(guidOf(bimProjects[i]));
    const Json properties = row[L"properties"];
    std::vector<std::wstring> keys;
    properties.GetObjKeyAry(keys);
    for (const std::wstring& key : keys)
        m_paramMap[key] = properties[key].AsStr();
    const Json cim = row[L"cimProperties"];
    // The object is kept as text, so its layout may differ from the string once given to
    // SetCimProperty.
    if (!cim.IsEmpty())
        m_cimProperty = cim.Serialize();
    readTransposed(row[L"groupTransf"], m_groupTransf);
    // The presence of a readable matrix is itself the flag; there is no separate field for it.
    m_hasPatchTransf = readTransposed(row[L"patchTransf"], m_patchTransf);
    return true;
}

bool CZKDBComp::LoadStoredText(const std::string& text)
{
    // Everything is scanned into a local first, so a text that fails halfway has not changed any
    // member.
    detail::SCompRowValues row;
    if (!detail::ScanCompRow(text, row))
        return false;
    if (row.hasIndex)
        m_index = row.index;
    setGuid(m_guid, row.id);
    setGuid(m_bimGuid, row.bimId);
    setGuid(m_locationGuid, row.locationId);
    m_type = wide(row.type);
    m_innerType = wide(row.innerType);
    m_name = wide(row.name);
    m_mainType = wide(row.mainType);
    m_subType = wide(row.subType);
    m_floor = wide(row.floor);
    m_specialty = wide(row.specialty);
    m_groupId = wide(row.groupId);
    m_code = wide(row.code);
    m_dir = wide(row.dir);
    m_system = wide(row.system);
    m_borderInfo = borderOf(row);
    if (row.subProjectIds.size() == 2)
        setGuid(m_subProjGuid, row.subProjectIds[1]);
    for (const std::string& id : row.assemblyIds)
        m_assGuidSet.insert(guidOf(id));
    for (const std::string& id : row.bimProjectIds)
        m_bimProjGuidAry.push_back(guidOf(id));
    for (const auto& [key, value] : row.properties)
        m_paramMap[wide(key)] = wide(value);
    readTransposed(row.groupTransf, m_groupTransf);
    m_hasPatchTransf = readTransposed(row.patchTransf, m_patchTransf);
    return true;
}

// With saving disabled it returns before the row is touched.
bool CZKDBComp::SaveInfo(Json& row) const
{
    if (!m_saveEnable)
        return false;
    if (m_index >= 0)
        row[L"index"] = m_index;
    row[L"id"] = m_guid.GetText();
    row[L"bimId"] = m_bimGuid.GetText();
    row[L"locationId"] = m_locationGuid.GetText();
    row[L"type"] = m_type;
    row[L"innerType"] = m_innerType;
    row[L"name"] = m_name;
    row[L"mainType"] = m_mainType;
    row[L"subType"] = m_subType;
    row[L"floor"] = m_floor;
    row[L"specialty"] = m_specialty;
    row[L"groupId"] = m_groupId;
    row[L"projectId"] = m_proj ? m_proj->GetGuid().GetText() : std::wstring();
    row[L"code"] = m_code;
    row[L"dir"] = m_dir;
    row[L"system"] = m_system;
    row[L"dataVersion"] = kCompDataVersion;
    // The text "none" marks a component without a sub-project. Otherwise two entries are written,
    // because the loaders accept only an array of exactly two.
    if (m_subProjGuid.text != L"none") {
        Json subProjects = row[L"subProjectIds"];
        subProjects.AryPushBack() = std::wstring();
        subProjects.AryPushBack() = m_subProjGuid.GetText();
    }
    Json asses = row[L"assemblyIds"];
    // Emptied first, since AryPushBack would append to GUIDs already in a row that is being
    // reused.
    asses = Json();
    for (const SZKFTGuid& guid : m_assGuidSet)
        asses.AryPushBack() = guid.GetText();
    CZKTLGeoTool::CvtBorderInfoToJson(m_borderInfo, row);
    if (!m_paramMap.empty()) {
        Json properties = row[L"properties"];
        for (const auto& entry : m_paramMap)
            properties[entry.first] = entry.second;
    }
    if (!m_bimProjGuidAry.empty()) {
        Json bimProjects = row[L"bimProjectIds"];
        for (const SZKFTGuid& guid : m_bimProjGuidAry)
            bimProjects.AryPushBack() = guid.GetText();
    }
    Json cim;
    // Parsed so that it is nested in the row as JSON and not as a quoted string. If parsing yields
    // nothing, the key is left out.
    Json::Parse(m_cimProperty, cim);
    if (!cim.IsEmpty())
        row[L"cimProperties"] = cim;
    if (!m_groupTransf.identity())
        writeTransposed(m_groupTransf, row[L"groupTransf"]);
    // Decided by the flag and not by an identity test as above, because the loaders take the key's
    // presence as the flag: an identity patch transform must be written too.
    if (m_hasPatchTransf)
        writeTransposed(m_patchTransf, row[L"patchTransf"]);
    return true;
}

bool CZKDBComp::SaveBimProperty(Json& row) const
{
    if (!m_saveEnable || m_bimPropMap.empty())
        return false;
    if (m_index >= 0)
        row[L"index"] = m_index;
    row[L"id"] = m_guid.GetText();
    row[L"projectId"] = m_proj ? m_proj->GetGuid().GetText() : std::wstring();
    Json properties = row[L"bimProperties"];
    for (const auto& [key, property] : m_bimPropMap) {
        Json entry = properties[key];
        // Clears fields from an earlier save, because empty ones are skipped below and would
        // otherwise keep their old value. A property with only a name and a value ends up with two
        // keys.
        entry = Json();
        const std::pair<const wchar_t*, const std::wstring*> fields[] = {
            {L"name", &property.name}, {L"value", &property.value}, {L"unit", &property.unit},
            {L"group", &property.group}};
        for (const auto& field : fields)
            if (!field.second->empty())
                entry[field.first] = *field.second;
    }
    return true;
}

bool CZKDBComp::LoadBimProperty(BimPropertyMap& properties)
{
    // Properties already in memory win, even when a server refresh is on.
    if (!m_bimPropMap.empty()) {
        properties = m_bimPropMap;
        return true;
    }
    CZKDBDataStore* store = m_proj ? m_proj->GetDataStore() : nullptr;
    if (!store)
        return false;
    Json row;
    const bool local = store->ReadRow(KIND_BIMPROP, m_guid, row);
    ProjMgrInternal* mgr = projMgr();
    const bool refresh = mgr && mgr->IsServerRefresh();
    // Without a row here, the service is asked once, unless the store holds its whole set.
    if (!local && !refresh && (m_bimNone || store->HoldsServerBimProps()))
        return false;
    // With a local row and no refresh, no fetch is made. With a local row and a refresh, a failed
    // or slow fetch falls back to the local row. Without a local row the fetch has to succeed.
    if (!local || refresh) {
        if (fetchBimRow()) {
            // Starts from an empty document so that nothing of the older local row is mixed into
            // the fetched one.
            row = Json();
            if (!store->ReadRow(KIND_BIMPROP, m_guid, row))
                return false;
        } else if (!local) {
            return false;
        }
    }
    readBimProperties(row);
    properties = m_bimPropMap;
    return true;
}

// Needs a project with a data store, which LoadBimProperty has checked. A valid future means an
// earlier call already started the fetch, so no second one is started.
bool CZKDBComp::fetchBimRow()
{
    CZKDBDataStore* store = m_proj->GetDataStore();
    if (!m_bimFetch.valid()) {
        const SZKFTGuid guid = m_guid;
        // The async policy matters: a deferred task would never report ready to wait_for. The task
        // holds its own copy of the GUID and only a pointer to the store, which therefore has to
        // outlive it.
        m_bimFetch =
            std::async(std::launch::async, [store, guid] { return store->FetchRowIfAny(KIND_BIMPROP, guid); });
    }
    // The fetch goes on past the wait; a later call takes its result.
    if (m_bimFetch.wait_for(std::chrono::milliseconds(bimFetchWaitMs.load())) != std::future_status::ready)
        return false;
    // get() leaves the future invalid, so a later call can start a new fetch.
    const ZKSmartTool::Result<bool> fetched = m_bimFetch.get();
    // Only a successful answer of false means the service has no row. A failed fetch does not set
    // the flag and may be tried again.
    if (fetched && !fetched.value())
        m_bimNone = true;
    return fetched && fetched.value();
}

void CZKDBComp::readBimProperties(const Json& row)
{
    const Json properties = row[L"bimProperties"];
    std::vector<std::wstring> keys;
    properties.GetObjKeyAry(keys);
    for (const std::wstring& key : keys) {
        const Json entry = properties[key];
        SZKDBBimProperty& property = m_bimPropMap[key];
        property.name = entry[L"name"].AsStr();
        property.value = entry[L"value"].AsStr();
        property.unit = entry[L"unit"].AsStr();
        property.group = entry[L"group"].AsStr();
    }
}

}  // namespace ZKSmartDB
