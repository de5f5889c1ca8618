#pragma once

// A project's document: the project row without "id" and "properties", and
// the "properties" object of parameters, with the typed reads and writes of
// their keys. Every write is told to the change callback. Reads through the
// row add the keys they ask for as null, as the row's own accessors do.
#include <functional>
#include <optional>
#include <string>

#include "core/db/base/IZKDBProj.h"

namespace ZKSmartDB {

class CZKDBProjDocument
{
public:
    using Json = ZKSmartTool::CZKTLJson;
    using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;
    using CZKIMBoundingBox = ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;

    explicit CZKDBProjDocument(std::function<void()> changed);

    // Keeps the row, its "properties" apart (no parameters without one), and
    // answers its "id"; no change is told.
    std::wstring Take(const Json& row);
    const Json& Row() const { return m_row; }
    const Json& Params() const { return m_params; }

    // A key of the row as text, and a key set to a value.
    std::wstring Text(const wchar_t* key) const;
    void Set(const wchar_t* key, const Json& value);
    double Number(const wchar_t* key);
    // The "type" key as text, read from the row once until the row or the
    // key is written.
    const std::wstring& Type() const;

    // The "center" point in degrees, written as an SRID 4326 point.
    CZKIMPosition GetGeoCenter();
    void SetGeoCenter(const CZKIMPosition& centre);
    Json GetAssignProj() const;
    // Leaves tree as it was without a "dirTree".
    void GetDirTree(Json& tree) const;
    // The "config" object from JSON text, and back; empty text without one.
    void SetConfig(const std::wstring& jsonText);
    std::wstring GetConfig() const;

    void SetParam(const std::wstring& key, const std::wstring& value);
    std::wstring GetParam(const std::wstring& key) const;
    // Adds the two stored corners of the BIM resource box to box; false
    // without two readable corners.
    bool AddBimResCorners(CZKIMBoundingBox& box) const;
    void SetBimResBox(const CZKIMBoundingBox& box);
    // An empty map is not written; the read adds the stored levels to levels.
    void SetLevelInfoMap(const LevelInfoMap& levels);
    void GetLevelInfoMap(LevelInfoMap& levels) const;
    bool HasLevelInfoMap() const;
    void Set3DTileMinLvl(int level);
    // The leading integer of the stored text, 0 without one.
    int Get3DTileMinLvl() const;

private:
    std::function<void()> m_changed;
    Json m_row;
    Json m_params;
    mutable std::optional<std::wstring> m_type;
};

}  // namespace ZKSmartDB
