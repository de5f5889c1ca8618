#pragma once

// Imports a 3D model file (FBX, OBJ, glTF, ...) as one cluster scene object:
// all triangles in one glTF file with its buffer in the project's cluster
// folder, one batch per material, and a preview picture rendered by the
// engine when the project has one.
#include <set>
#include <string>

#include "core/tool/geometry/GeoToolMaps.h"
#include "core/tool/geometry/PyramidRecords.h"
#include "platform/zkg/SZKLGZkgComp.h"

namespace ZKSmartDB {

class CZKDBModCluster;
class CZKDBProj;

class CZKDB3DFileImport
{
public:
    explicit CZKDB3DFileImport(CZKDBProj* project);
    CZKDB3DFileImport(const CZKDB3DFileImport&) = delete;
    CZKDB3DFileImport& operator=(const CZKDB3DFileImport&) = delete;

    // The new cluster, registered with the project; null, with the reason in
    // the project manager's last error, when the file gives no geometry or
    // its glTF file cannot be written.
    CZKDBModCluster* Import(const std::wstring& path);
    void BuildMatMap(const ZKSmartZkg::SZKLGZkgComp& comp, ZKSmartPyramid::MatMap& matMap);
    CZKDBModCluster* BuildCluster(ZKSmartPyramid::MatMap& matMap);

    // Relative to the resource root once Import succeeded.
    const std::set<std::wstring>& GetSavedFiles() const { return m_savedFiles; }

private:
    // Renders the registered cluster into a picture named by its MD5; the
    // cluster keeps no preview when there is no engine or nothing to render.
    void makePreview(CZKDBModCluster& cluster);
    void savePreview(CZKDBModCluster& cluster, const ZKSmartZkg::SZKLGZkgGeoImage& picture);
    CZKDBModCluster* fail(const std::wstring& reason);

    CZKDBProj* const m_project;
    std::set<std::wstring> m_savedFiles;
    ZKSmartPyramid::SZKTLSaveTextureFileCache m_textureCache;
    std::wstring m_folder;
};

}  // namespace ZKSmartDB
