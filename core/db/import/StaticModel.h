#pragma once

// The state of the static model mode of the import walker: part files of
// neighbouring components, rel files instancing meshes used by many
// components, and static files holding the triangles of very heavy materials.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/db/import/SZKDBCompRecord.h"
#include "core/tool/formats/builder/CZKTLGltfSence.h"
#include "core/tool/geometry/GeoToolMaps.h"

namespace ZKSmartDB {

class CZKDBModMesh;
class IZKDBComp;

// One rel or static file being filled.
struct SZKDBModelFile
{
    std::unique_ptr<ZKSmartTool::CZKTLGltfSence> scene;
    std::wstring name;
    ZKSmartPyramid::SZKTLBorderInfo border;
    std::set<IZKDBComp*> comps;
    ZKSmartPyramid::MatMap batches;
    std::uint64_t points = 0;
    std::uint32_t instanceCount = 0;
    std::set<ZKSmartFormat::SZKFTGuid> meshGuids;
};

// An included mesh met during the walk.
struct SZKDBRelInclude
{
    ZKSmartPyramid::SZKTLBorderInfo border;
    std::uint32_t points = 0;
    SZKDBModelFile* relFile = nullptr;
    std::uint32_t uses = 0;
    // Uses per referring material, to take instanced points off the heavy materials.
    std::map<ZKSmartPyramid::SZKTLMat, std::uint32_t> usesByMaterial;
    std::uint32_t materialCount = 0;
    std::set<SZKDBCompRecord*> users;
};

struct SZKDBHeavyMaterial
{
    std::uint64_t points = 0;
    SZKDBModelFile* file = nullptr;
};

struct SZKDBStaticModelState
{
    std::unique_ptr<ZKSmartTool::CZKTLGltfSence> partScene;
    std::unique_ptr<CZKDBModMesh> partMod;
    std::wstring partNumber;
    std::uint32_t partCounter = 0;
    ZKSmartPyramid::MatMap partMatMap;
    ZKSmartPyramid::SZKTLBorderInfo partBorder;
    std::map<ZKSmartFormat::SZKFTGuid, SZKDBRelInclude> includeCandidates;
    std::vector<std::unique_ptr<SZKDBModelFile>> relFiles;
    std::int32_t relCounter = -1;
    std::map<ZKSmartPyramid::SZKTLMat, SZKDBHeavyMaterial> heavyMaterials;
    std::vector<std::unique_ptr<SZKDBModelFile>> staticFiles;
    std::int32_t staticCounter = -1;
};

// Vertex positions of every triangle set plus the step-line points.
std::uint32_t GetGatherPointNum(const ZKSmartPyramid::SZKTLTrangleGether& gether);
std::uint64_t GetMapPointNum(const ZKSmartPyramid::MatMap& map);
// The records in spatially compact groups of at most 1000 (at least 500
// where there are that many), in the order of a packed R-tree's leaves.
std::vector<std::vector<SZKDBCompRecord*>> GroupRecords(std::vector<SZKDBCompRecord*> records);

}  // namespace ZKSmartDB
