#pragma once

// Turns the scene objects of a running engine into records of a project of the
// model database: nodes the packer wrote stay engine nodes, clusters become
// level-of-detail descriptions ("modlod.json") over glTF files, other objects
// glTF mesh bands by visible range. Every object that yields records gets one
// component whose "Param_CvtId" is the object's GUID.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/tool/geometry/GeoToolMaps.h"
#include "core/tool/geometry/PyramidRecords.h"
#include "core/tool/util/CZKTLJson.h"
#include "platform/format/SZKFTGuid.h"

namespace ZKSmartDB {
class CZKDBMod;
class IZKDBProj;
}  // namespace ZKSmartDB

namespace ZKSmartUnigine {
class IZKUNSceneObject;
}

class CZKCSUnigineImport
{
public:
    explicit CZKCSUnigineImport(ZKSmartDB::IZKDBProj* project);

    void SetImageLimit(std::uint32_t width, std::uint32_t height);
    // Empties the project's folder below its root, packs the node layer named
    // like the project, imports every scene object and saves. False when the
    // engine is missing or the packer finds no such layer; an object that
    // yields no records is skipped.
    bool RunUnigineImport();

private:
    using Mods = std::vector<ZKSmartDB::CZKDBMod*>;
    using SceneObject = ZKSmartUnigine::IZKUNSceneObject;

    // One glTF file written for a band or a level.
    struct WrittenGltf
    {
        std::wstring path;  // relative to the project root, beginning with "/"
        ZKSmartPyramid::SZKTLBorderInfo border;
    };

    bool ImportSceneObject(SceneObject* object);
    bool ConvertUnigineNode(SceneObject* object, Mods& mods);
    bool GetObjectBorder(SceneObject* object, ZKSmartPyramid::SZKTLBorderInfo& border);
    void CollectSurfaces(SceneObject* object, ZKSmartPyramid::SurfaceMap& surfaces);
    void ResolveTexturePath(std::wstring& path) const;
    static void ConvertSpecGloss(ZKSmartPyramid::SZKTLMat& mat);
    bool WriteMeshBands(SceneObject* object, const ZKSmartPyramid::SurfaceMap& surfaces, Mods& mods);
    void WriteMeshBand(SceneObject* object, ZKSmartPyramid::MatMap& band, double minVisible, double maxVisible,
                       int& serial, Mods& mods);
    std::vector<WrittenGltf> WriteGltfFiles(const std::wstring& base, ZKSmartPyramid::MatMap& map, int& serial);
    bool WriteCluster(SceneObject* object, const ZKSmartPyramid::SurfaceMap& surfaces, Mods& mods);
    static void AddLodEntries(const std::vector<WrittenGltf>& files, const std::wstring& clusterFolder,
                              const ZKSmartPyramid::SZKTLSurfaceIndex& band, ZKSmartTool::CZKTLJson& lods);
    bool WriteLodFile(const std::wstring& clusterFolder, const ZKSmartTool::CZKTLJson& lods,
                      const ZKSmartPyramid::SZKTLBorderInfo& border);
    // Registers a file below the root, by its path relative to it, with the resource manager.
    void RegisterFile(const std::wstring& relPath);
    std::wstring ObjectFolder(SceneObject* object, const wchar_t* kind) const;

    ZKSmartDB::IZKDBProj* m_project;
    std::uint32_t m_imageWidth = 0;
    std::uint32_t m_imageHeight = 0;
    std::wstring m_root;
    std::wstring m_dataPath;
    std::set<ZKSmartFormat::SZKFTGuid> m_exportedObjects;
    std::map<std::wstring, std::wstring> m_pathMap;
    std::set<std::wstring> m_writtenFiles;
};
