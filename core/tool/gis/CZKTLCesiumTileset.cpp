/*
 * Reads and writes a tileset document around a root tile that it holds by value. Loading checks
 * the asset block and then leaves the tree to the root's LoadTile; saving builds the complete JSON
 * before the file is opened. The root points back to its tileset, so construction, copying and
 * assignment each set that link anew.
 */
#include "core/tool/gis/CZKTLCesiumTileset.h"

#include <fstream>

#include <cpprest/json.h>

#include "core/tool/util/CZKTLStrTool.h"
#include "core/tool/util/detail/NativePath.h"

namespace ZKSmartTool {

struct CZKTLCesiumTileset::Data
{
    std::wstring version = L"1.0";
    bool zUpAxis = false;
    CZKTLCesiumTile root;
};

CZKTLCesiumTileset::CZKTLCesiumTileset() : m_data(std::make_unique<Data>())
{
    m_data->root.setOwnTileset(this);
}

CZKTLCesiumTileset::CZKTLCesiumTileset(const CZKTLCesiumTileset& other) : m_data(std::make_unique<Data>(*other.m_data))
{
    // The copied root still points to the other tileset; left so, GetOwnTileset would return the
    // wrong object, and a dangling one after its destruction.
    m_data->root.setOwnTileset(this);
}

// Defined here because unique_ptr needs the complete Data type to delete it.
CZKTLCesiumTileset::~CZKTLCesiumTileset() = default;

CZKTLCesiumTileset& CZKTLCesiumTileset::operator=(const CZKTLCesiumTileset& other)
{
    if (this != &other) {
        *m_data = *other.m_data;
        m_data->root.setOwnTileset(this);
    }
    return *this;
}

bool CZKTLCesiumTileset::LoadFile(const std::wstring& path)
{
    CZKTLJson document;
    CZKTLJson::FileParse(path, document);
    if (document.IsEmpty())
        return false;
    const CZKTLJson& readOnly = document;
    const CZKTLJson asset = readOnly[L"asset"];
    const CZKTLJson version = asset[L"version"];
    m_data->version = version.IsString() ? version.AsStr() : std::wstring();
    const CZKTLJson upAxisValue = asset[L"gltfUpAxis"];
    std::wstring upAxis = upAxisValue.IsString() ? upAxisValue.AsStr() : std::wstring();
    CZKTLStrTool::MakeUpper(upAxis);
    if (upAxis == L"Z")
        m_data->zUpAxis = true;
    // Version and up axis are already stored by now, so a load that fails from here on leaves them
    // changed.
    if (m_data->version.empty())
        return false;
    const CZKTLJson root = readOnly[L"root"];
    if (root.IsEmpty())
        return false;
    return m_data->root.LoadTile(root, m_data->root.GetTransf());
}

bool CZKTLCesiumTileset::SaveFile(const std::wstring& path) const
{
    CZKTLJson asset;
    asset[L"version"] = m_data->version;
    if (m_data->zUpAxis)
        asset[L"gltfUpAxis"] = L"Z";
    CZKTLJson root;
    m_data->root.SaveTile(root);
    CZKTLJson document;
    document[L"asset"] = asset;
    // Readers of the format require the tileset's own geometric error.
    document[L"geometricError"] = m_data->root.GetGeometricError();
    document[L"root"] = root;

    std::ofstream file(detail::toNativePath(path), std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file << document.GetInnerJsonVal().serialize();
    // Closing flushes the buffer, so the check below also catches an error in the last write.
    file.close();
    return !file.fail();
}

void CZKTLCesiumTileset::SetVer(const std::wstring& version)
{
    m_data->version = version;
}

std::wstring CZKTLCesiumTileset::GetVer() const
{
    return m_data->version;
}

void CZKTLCesiumTileset::EnableZUpAxis(bool zUp)
{
    m_data->zUpAxis = zUp;
}

bool CZKTLCesiumTileset::IsZUpAxis() const
{
    return m_data->zUpAxis;
}

// The reference stays valid through LoadFile and assignment, which change the root in place.
CZKTLCesiumTile& CZKTLCesiumTileset::GetRootTile()
{
    return m_data->root;
}

const CZKTLCesiumTile& CZKTLCesiumTileset::GetRootTile() const
{
    return m_data->root;
}

}  // namespace ZKSmartTool
