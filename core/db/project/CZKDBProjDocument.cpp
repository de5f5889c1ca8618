/*
 * Splits a project row into the row proper and its parameters and gives typed access to both. Take
 * fills the two parts without reporting a change; later writes go through Set or SetParam, which
 * store the value and then call the change callback. Structured parameters, such as the BIM
 * resource box and the level map, are kept as JSON text inside a single parameter, so their
 * readers parse that text at each call.
 */
#include "core/db/project/CZKDBProjDocument.h"

#include <cwchar>
#include <utility>
#include <vector>

#include "core/tool/geometry/CZKTLGeoTool.h"

namespace ZKSmartDB {

namespace {

constexpr const wchar_t* kBimResBox = L"Param_BimResBox";
constexpr const wchar_t* kLevelInfoMap = L"Param_LevelInfoMap";
constexpr const wchar_t* k3DTileMinLvl = L"Param_3DTileMinLvl";

}  // namespace

CZKDBProjDocument::CZKDBProjDocument(std::function<void()> changed) : m_changed(std::move(changed)) {}

std::wstring CZKDBProjDocument::Take(const Json& row)
{
    m_row = row;
    m_type.reset();
    // Has to be read before the key is removed in the next step.
    const std::wstring id = m_row[L"id"].AsStr();
    m_row.RemoveByObjKey(L"id");
    // A row without parameters has none; those of the row read before are not its own.
    m_params = m_row.HasObjKey(L"properties") ? m_row[L"properties"] : Json();
    m_row.RemoveByObjKey(L"properties");
    return id;
}

std::wstring CZKDBProjDocument::Text(const wchar_t* key) const
{
    return m_row[key].AsStr();
}

// Fills the cache on first use, which is why m_type is mutable; Take and Set empty it.
const std::wstring& CZKDBProjDocument::Type() const
{
    if (!m_type)
        m_type = Text(L"type");
    return *m_type;
}

void CZKDBProjDocument::Set(const wchar_t* key, const Json& value)
{
    m_row[key] = value;
    // The cached type is dropped before the callback runs, so a callback that asks for Type reads
    // the new value.
    if (key != nullptr && std::wcscmp(key, L"type") == 0)
        m_type.reset();
    m_changed();
}

double CZKDBProjDocument::Number(const wchar_t* key)
{
    return m_row[key].AsDouble();
}

CZKDBProjDocument::CZKIMPosition CZKDBProjDocument::GetGeoCenter()
{
    CZKIMPosition centre;
    CZKTLGeoTool::CvtJsonToPt(m_row[L"center"][L"coordinates"], centre);
    return centre;
}

void CZKDBProjDocument::SetGeoCenter(const CZKIMPosition& centre)
{
    Json point;
    point[L"srid"] = 4326;
    point[L"type"] = L"Point";
    // CvtPtToJson fills the "coordinates" node of the point, and Set then stores the whole point
    // as one change.
    Json coordinates = point[L"coordinates"];
    CZKTLGeoTool::CvtPtToJson(centre, coordinates);
    Set(L"center", point);
}

ZKSmartTool::CZKTLJson CZKDBProjDocument::GetAssignProj() const
{
    return m_row[L"assignProj"];
}

void CZKDBProjDocument::GetDirTree(Json& tree) const
{
    if (m_row.HasObjKey(L"dirTree"))
        tree = m_row[L"dirTree"];
}

void CZKDBProjDocument::SetConfig(const std::wstring& jsonText)
{
    Json config;
    Json::Parse(jsonText, config);
    Set(L"config", config);
}

std::wstring CZKDBProjDocument::GetConfig() const
{
    return m_row.HasObjKey(L"config") ? m_row[L"config"].Serialize() : std::wstring();
}

void CZKDBProjDocument::SetParam(const std::wstring& key, const std::wstring& value)
{
    m_params[key] = value;
    m_changed();
}

std::wstring CZKDBProjDocument::GetParam(const std::wstring& key) const
{
    return m_params[key].AsStr();
}

// Extends the box instead of replacing it. Both checks come before the first AddPosition, so a
// false answer leaves the box untouched.
bool CZKDBProjDocument::AddBimResCorners(CZKIMBoundingBox& box) const
{
    const std::wstring text = GetParam(kBimResBox);
    if (text.empty())
        return false;
    Json corners;
    Json::Parse(text, corners);
    std::vector<CZKIMPosition> points;
    if (!CZKTLGeoTool::CvtJsonToPtAry(corners, points) || points.size() != 2)
        return false;
    box.AddPosition(points[0]);
    box.AddPosition(points[1]);
    return true;
}

void CZKDBProjDocument::SetBimResBox(const CZKIMBoundingBox& box)
{
    Json corners;
    CZKTLGeoTool::CvtPtAryToJson({box.LowPt(), box.HighPt()}, corners);
    SetParam(kBimResBox, corners.Serialize());
}

void CZKDBProjDocument::SetLevelInfoMap(const LevelInfoMap& levels)
{
    // An earlier stored map stays in place, and no change is reported.
    if (levels.empty())
        return;
    Json map;
    for (const auto& [key, level] : levels) {
        Json entry = map[key];
        entry[L"level"] = level.level;
        entry[L"height"] = level.height;
        entry[L"order"] = level.order;
    }
    SetParam(kLevelInfoMap, map.Serialize());
}

void CZKDBProjDocument::GetLevelInfoMap(LevelInfoMap& levels) const
{
    const std::wstring text = GetParam(kLevelInfoMap);
    if (text.empty())
        return;
    Json map;
    Json::Parse(text, map);
    std::vector<std::wstring> keys;
    map.GetObjKeyAry(keys);
    for (const std::wstring& key : keys) {
        const Json entry = static_cast<const Json&>(map)[key];
        // emplace does not overwrite, so a level the caller's map already holds under this key is
        // not replaced.
        levels.emplace(key, SZKDBLevelInfo{entry[L"level"].AsDouble(), entry[L"height"].AsDouble(),
                                           entry[L"order"].AsInt()});
    }
}

bool CZKDBProjDocument::HasLevelInfoMap() const
{
    return !GetParam(kLevelInfoMap).empty();
}

void CZKDBProjDocument::Set3DTileMinLvl(int level)
{
    SetParam(k3DTileMinLvl, std::to_wstring(level));
}

int CZKDBProjDocument::Get3DTileMinLvl() const
{
    // wcstol stops at the first character that is no digit: "12abc" gives 12 and an empty text 0,
    // so a stored 0 and a missing value look alike.
    return int(std::wcstol(GetParam(k3DTileMinLvl).c_str(), nullptr, 10));
}

}  // namespace ZKSmartDB
