#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/tool/geometry/GeoToolMaps.h"
#include "core/tool/geometry/PyramidRecords.h"
#include "platform/format/CZKFTEncodeOpt.h"
#include "platform/format/SZKFTGuid.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMTransf.h"
#include "platform/zkg/SZKLGZkgGeo.h"

namespace ZKSmartTool {

struct SZKTLGltfSenceState;

// Writes material maps as a glTF scene (".gltf" with buffer files, ".glb" or
// ".b3dm") and reads such files back into material maps. One object either
// writes or reads one scene. Geometry is converted between the native Z-up
// frame and the glTF Y-up frame; textures are copied into the output folder
// once per content, under the MD5 of the written file.
class CZKTLGltfSence
{
public:
    using MatMap = ZKSmartPyramid::MatMap;
    using CZKIMTransf = ZKIM::GeometryPrimitiveResource::CZKIMTransf;

    CZKTLGltfSence();
    ~CZKTLGltfSence();
    CZKTLGltfSence(const CZKTLGltfSence&) = delete;
    CZKTLGltfSence& operator=(const CZKTLGltfSence&) = delete;

    // Writing. SaveInit starts the scene (a second call does nothing); the adding
    // and batch calls need it. Textures are looked up under `textureBaseDir`;
    // `textureRelDir`, relative to the output folder, is where they may lie already.
    void SaveInit(const std::wstring& sceneName, const std::wstring& outputFile, const std::wstring& textureBaseDir,
                  const std::wstring& textureRelDir);
    // Largest texture size; 0 in either means no limit.
    void SetSaveImageSize(unsigned width, unsigned height);
    // Embeds texture pixels into binary output.
    void SetSaveImageBinary(bool embed);
    // Kept, not owned, until SaveToFile returns; null uses the default options.
    void SetEncodeOpt(const ZKSmartLzma::CZKFTEncodeOpt* options);
    // A node with one mesh of the map. With `batch`, plain materials are merged
    // into one mesh whose vertices carry material ids, and the batch PBR records
    // are replaced by theirs. `bufferName` names the buffer file of text output.
    void AddNodeMesh(const std::wstring& nodeName, const std::wstring& bufferName, const MatMap& map, bool batch);
    bool IsHaveMeshByName(const std::wstring& name) const;
    // A mesh for instancing, placed by AddNodeRel or DealBatchRel; false when the
    // map gives no geometry.
    bool AddRelMesh(const std::wstring& name, const std::wstring& bufferName, const MatMap& map);
    void AddNodeRel(const std::wstring& nodeName, const std::pair<std::wstring, CZKIMTransf>& placement);
    // Registers one component instance; returns its batch id.
    int DealBatch(const std::wstring& className, const std::wstring& guid, int index, const std::wstring& dir,
                  const std::wstring& info);
    // A new batch id stamped on the vertices of `map` that carry none.
    void DealBatchForMatMap(const std::wstring& className, const std::wstring& guid, int index,
                            const std::wstring& dir, const std::wstring& info, MatMap& map);
    // A new batch id placing registered meshes by the given transforms.
    void DealBatchRel(const std::wstring& className, const std::wstring& guid, int index, const std::wstring& dir,
                      const std::wstring& info, const std::map<std::wstring, std::vector<CZKIMTransf>>& placements);
    // Source texture path -> written texture file, shared between scenes.
    void GetNewTextureFileMap(std::map<std::wstring, std::wstring>& files) const;
    void SetNewTextureFileMap(const std::map<std::wstring, std::wstring>& files);
    // Every file the scene wrote or refers to.
    void GetAllSaveFileSet(std::set<std::wstring>& files) const;
    // False when no scene was started or any file of the set could not be written.
    bool SaveToFile();
    bool IsBinary() const;

    // Reading. The file must lie under `rootDir`; external buffers and images are
    // listed by GetRelFileAry before LoadRelData reads the buffers.
    bool LoadInit(const std::wstring& file, const std::wstring& rootDir);
    // External uris of buffers and images; with `resolve`, as paths relative to
    // the root folder, starting with "/".
    bool GetRelFileAry(std::vector<std::wstring>& buffers, std::vector<std::wstring>& images, bool resolve) const;
    // Box of the declared position bounds, in the native frame; needs LoadInit.
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox GetBoundingBox() const;
    bool LoadRelData();
    // One entry per mesh placed by the default scene (skinned meshes excepted).
    void GetMatMapGether(std::vector<ZKSmartPyramid::SZKTLMatMapGether>& gethers);
    // The reason the last LoadInit, LoadRelData or SaveToFile returned false,
    // when the glTF reader, converter or writer gave one; empty otherwise.
    const std::string& GetLastError() const;
    bool GetBatchClassAry(std::vector<ZKSmartFormat::SZKFTGuid>& guids) const;
    bool GetBatchPbrMatAry(std::vector<ZKSmartPyramid::SZKTLSimpPbrMat>& records) const;
    // Hands the decoded images over to the caller, who owns them afterwards.
    void PopImageMap(std::map<std::wstring, ZKSmartZkg::SZKLGZkgGeoImage*>& images);
    // One entry per skinned mesh, keyed by copies of `surface` carrying each material.
    void GetSketalAnimInfo(std::vector<ZKSmartPyramid::SZKTLSkeletalMeshInfo>& meshes,
                           ZKSmartPyramid::SZKTLSurfaceIndex& surface);

private:
    std::unique_ptr<SZKTLGltfSenceState> m_state;
};

}  // namespace ZKSmartTool
