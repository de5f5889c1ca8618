// The terrain and map tile layer, whose provider is not part of this module yet.
#include "core/db/project/CZKDBProj.h"
#include "core/db/providers/ProjLayerOps.h"

namespace ZKSmartDB {

IZKDBComp* CZKDBProjLayerOps::AddTileLayer(CZKDBProj& proj, const std::wstring& /*terrainUrl*/,
                                           const std::wstring& /*mapUrl*/, bool /*moveCentre*/)
{
    proj.SetLastError(L"terrain and map tile layers are not available");
    return nullptr;
}

}  // namespace ZKSmartDB
