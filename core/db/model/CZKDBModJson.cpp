// The scene-object JSON of an assembly row.
#include "core/db/model/CZKDBMod.h"

#include <vector>

#include "core/tool/geometry/CZKTLGeoTool.h"
#include "platform/geomodel/CZKIMMatrix4.h"

namespace ZKSmartDB {

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;

constexpr int kDataVersion = 2;

}  // namespace

// A type mismatch returns before anything is changed. A false from LoadForwardInfo comes later,
// when the common fields have already been overwritten.
bool CZKDBMod::LoadInfo(const Json& json)
{
    if (json[L"type"].AsStr() != GetType())
        return false;
    m_data->guid.SetText(json[L"id"].AsStr());
    m_data->geometricError = json[L"geometricError"].AsDouble();
    m_data->path = json[L"path"].AsStr();
    m_data->refine = json[L"refine"].AsStr();
    CZKTLGeoTool::CvtJsonToBorderInfo(json, m_data->borderInfo);
    const Json ids = json[L"componentIds"];
    for (unsigned long long i = 0; i < ids.GetArySize(); ++i) {
        SZKFTGuid guid;
        guid.SetText(ids[i].AsStr());
        m_data->compGuidSet.insert(guid);
    }
    // The JSON holds the transpose of the matrix used in memory, and SaveInfo transposes it back,
    // so both must change together. If the conversion fails, the present transform stays.
    CZKIMMatrix4 matrix;
    if (CZKTLGeoTool::CvtJsonToMatrix(json[L"matrix"], matrix))
        m_data->transf = matrix.Transpose().ToTransf();
    const Json properties = json[L"properties"];
    const Json params = properties[L"params"];
    std::vector<std::wstring> keys;
    params.GetObjKeyAry(keys);
    for (const std::wstring& key : keys)
        m_data->valueMap[key] = params[key].AsStr();
    // A missing range key keeps the present value.
    if (json.HasObjKey(L"minVisible"))
        m_data->minVisible = json[L"minVisible"].AsDouble();
    if (json.HasObjKey(L"maxVisible"))
        m_data->maxVisible = json[L"maxVisible"].AsDouble();
    return LoadForwardInfo(json, properties);
}

bool CZKDBMod::SaveInfo(Json& json) const
{
    Json properties;
    // Runs first, so a refusal leaves the common keys below unwritten.
    if (!SaveForwardInfo(json, properties))
        return false;
    if (!m_data->valueMap.empty()) {
        // The loop writes through params and nothing stores it back, so this relies on operator[]
        // giving a handle to the node inside properties.
        Json params = properties[L"params"];
        for (const auto& entry : m_data->valueMap)
            params[entry.first] = entry.second;
    }
    if (!properties.IsEmpty())
        json[L"properties"] = properties;
    json[L"type"] = GetType();
    json[L"id"] = m_data->guid.GetText();
    json[L"dataVersion"] = kDataVersion;
    Json ids = json[L"componentIds"];
    // Emptied first because the loop only appends; ids from an earlier save into the same json
    // would otherwise remain.
    ids = Json();
    for (const SZKFTGuid& guid : m_data->compGuidSet)
        ids.AryPushBack() = guid.GetText();
    Json matrix = json[L"matrix"];
    matrix = Json();
    CZKTLGeoTool::CvtMatrixToJson(CZKIMMatrix4::Cast(m_data->transf).Transpose(), matrix);
    CZKTLGeoTool::CvtBorderInfoToJson(m_data->borderInfo, json);
    json[L"geometricError"] = m_data->geometricError;
    json[L"path"] = m_data->path;
    json[L"refine"] = m_data->refine;
    json[L"minVisible"] = m_data->minVisible;
    json[L"maxVisible"] = m_data->maxVisible;
    return true;
}

}  // namespace ZKSmartDB
