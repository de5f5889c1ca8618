// The glTF side of the engine-scene import: mesh bands of ordinary objects and
// the level-of-detail files of clusters.
#include "apps/console/CZKCSUnigineImport.h"

#include <algorithm>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBResMgr.h"
#include "core/db/model/CZKDBModCluster.h"
#include "core/db/model/CZKDBModMesh.h"
#include "core/db/model/CZKDBModWaterMesh.h"
#include "core/engine/scene/object/IZKUNSceneObject.h"
#include "core/tool/formats/builder/CZKTLGltfSence.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace {

using ZKSmartPyramid::MatMap;
using ZKSmartPyramid::SZKTLBorderInfo;
using ZKSmartTool::CZKTLJson;

// Triangles per glTF file.
constexpr unsigned int kGltfWeightLimit = 100000;
// The lower end of a near band.
constexpr double kNearestVisible = -1e9;

}  // namespace

// Sorts an object's surfaces into two groups around maxMin, the largest of their lower distances,
// and writes each group as a band of its own. With surfaces visible at 0 to 40 and 50 to 1000,
// maxMin is 50 and maxMax 1000: 40 is below 50, so the first goes to the near band, the second to
// the far one. A single surface always lands in the far band.
bool CZKCSUnigineImport::WriteMeshBands(SceneObject* object, const ZKSmartPyramid::SurfaceMap& surfaces, Mods& mods)
{
    // The first entry is read without a test, so the caller must pass at least one surface.
    double maxMin = surfaces.begin()->first.minVisibleDistance;
    double maxMax = surfaces.begin()->first.maxVisibleDistance;
    for (const auto& entry : surfaces) {
        maxMin = std::max(maxMin, entry.first.minVisibleDistance);
        maxMax = std::max(maxMax, entry.first.maxVisibleDistance);
    }
    MatMap nearBand;
    MatMap farBand;
    // Merging by material joins the geometry of surfaces that share a material within one band;
    // their own distances are dropped here in favour of the band's.
    for (const auto& entry : surfaces)
        (entry.first.maxVisibleDistance < maxMin ? nearBand : farBand)[entry.first.mat].Merge(entry.second);
    // One counter serves both bands, because their files share a folder and a base name;
    // restarting it would give the near band the file names of the far one.
    int serial = 0;
    WriteMeshBand(object, farBand, maxMin, maxMax, serial, mods);
    // The near band ends at the distance where the far band begins, which leaves no gap between
    // them.
    WriteMeshBand(object, nearBand, kNearestVisible, maxMin, serial, mods);
    return true;
}

// Creates one model for each file that could be written, all with the band's distances and the
// object's transform. The band comes back empty, since WriteGltfFiles clears the map it is given.
void CZKCSUnigineImport::WriteMeshBand(SceneObject* object, MatMap& band, double minVisible, double maxVisible,
                                       int& serial, Mods& mods)
{
    if (band.empty())
        return;
    for (const WrittenGltf& file : WriteGltfFiles(ObjectFolder(object, L"modgltf"), band, serial)) {
        // The cast gives both branches the common base pointer type; two different derived
        // pointers would not compile in one conditional expression.
        ZKSmartDB::CZKDBMod* mod = object->IsWaterMesh() ? static_cast<ZKSmartDB::CZKDBMod*>(new ZKSmartDB::CZKDBModWaterMesh)
                                                         : new ZKSmartDB::CZKDBModMesh;
        mod->SetMaxVisible(maxVisible);
        mod->SetMinVisible(minVisible);
        mod->SetPath(file.path);
        mod->SetBorderInfo(file.border);
        mod->SetTransf(object->GetTransform());
        // The raw pointer passes to the list; nothing here deletes it.
        mods.push_back(mod);
    }
}

// Splits the geometry by the triangle limit and returns the files that were saved, leaving out
// those that failed. The serial moves on for a failed part too: starting at 3 with three parts, a
// failure of the second returns _3 and _5 and leaves the serial at 6.
std::vector<CZKCSUnigineImport::WrittenGltf> CZKCSUnigineImport::WriteGltfFiles(const std::wstring& base, MatMap& map,
                                                                                int& serial)
{
    std::vector<MatMap> parts;
    CZKTLGeoTool::SplitTrangleGetherMatMap(map, kGltfWeightLimit, parts);
    // From here on the parts alone are read, and the caller gets its map back empty.
    map.clear();
    std::vector<WrittenGltf> written;
    for (const MatMap& part : parts) {
        std::wstring name;
        CZKTLStrTool::FormatStr(name, L"%s_%d", base.c_str(), serial++);
        const std::wstring pureName = CZKTLFileTool::GetPureName(name);
        ZKSmartTool::CZKTLGltfSence gltf;
        gltf.SetSaveImageSize(m_imageWidth, m_imageHeight);
        gltf.SaveInit(pureName, m_root + name + L".gltf", m_dataPath, L"");
        gltf.AddNodeMesh(L"common", pureName + L".zkbin", part, false);
        if (!gltf.SaveToFile())
            continue;
        gltf.GetAllSaveFileSet(m_writtenFiles);
        WrittenGltf file;
        // The path stays relative to m_root, which is put in front only for saving.
        file.path = name + L".gltf";
        CZKTLGeoTool::GetMatMapBorderInfo(part, file.border);
        written.push_back(file);
    }
    return written;
}

// Writes each surface entry as a level of detail, lists the levels in modlod.json and adds one
// cluster model that places them at every instance. When the list cannot be written, no model is
// added.
bool CZKCSUnigineImport::WriteCluster(SceneObject* object, const ZKSmartPyramid::SurfaceMap& surfaces, Mods& mods)
{
    const std::wstring clusterFolder = ObjectFolder(object, L"clustergltf") + L"/";
    // The base starts with the cluster folder, and AddLodEntries relies on that when it cuts the
    // folder's length off each path.
    const std::wstring base = clusterFolder + object->GetGuid().GetText();
    CZKTLJson lods;
    CZKTLJson::Parse(L"[]", lods);
    SZKTLBorderInfo total;
    int serial = 0;
    for (const auto& entry : surfaces) {
        MatMap level;
        // A copy is needed because WriteGltfFiles empties its map while the surfaces are const.
        level[entry.first.mat] = entry.second;
        const std::vector<WrittenGltf> files = WriteGltfFiles(base, level, serial);
        AddLodEntries(files, clusterFolder, entry.first, lods);
        for (const WrittenGltf& file : files)
            CZKTLGeoTool::AddBorderInfo(total, file.border);
    }
    if (!WriteLodFile(clusterFolder, lods, total))
        return false;

    std::vector<ZKIM::GeometryPrimitiveResource::CZKIMTransf> instances;
    object->GetClusterTransforms(instances);
    SZKTLBorderInfo clusterBorder;
    std::vector<ZKSmartPyramid::SZKTLRelInclude> includes;
    for (const auto& transf : instances) {
        // The levels' common border is moved afresh for each instance, so transforms do not add
        // up. A border from 0 to 1 in x, placed at 10 and at 20, widens the cluster's border to 10
        // to 21.
        SZKTLBorderInfo placed = total;
        CZKTLGeoTool::TransfBorderInfo(transf, placed);
        CZKTLGeoTool::AddBorderInfo(clusterBorder, placed);
        ZKSmartPyramid::SZKTLRelInclude include;
        include.guid.SetText(L"");
        include.transf = transf;
        includes.push_back(include);
    }
    auto* cluster = new ZKSmartDB::CZKDBModCluster;
    cluster->SetPath(clusterFolder + L"modlod.json");
    cluster->SetBorderInfo(clusterBorder);
    cluster->SetRelIncludeAry(includes);
    cluster->SetTransf(object->GetTransform());
    mods.push_back(cluster);
    return true;
}

// A level split over three files yields three entries with the same distances. With the folder
// "a/b/", the path "a/b/g_0.gltf" is stored as "g_0.gltf".
void CZKCSUnigineImport::AddLodEntries(const std::vector<WrittenGltf>& files, const std::wstring& clusterFolder,
                                       const ZKSmartPyramid::SZKTLSurfaceIndex& band, CZKTLJson& lods)
{
    for (const WrittenGltf& file : files) {
        CZKTLJson lod;
        lod[L"max_visible_distance"] = band.maxVisibleDistance;
        lod[L"min_visible_distance"] = band.minVisibleDistance;
        // Relative to the cluster folder, case kept: the path names a file.
        lod[L"path"] = file.path.substr(clusterFolder.size());
        lods.AryPushBack() = lod;
    }
}

bool CZKCSUnigineImport::WriteLodFile(const std::wstring& clusterFolder, const CZKTLJson& lods,
                                      const SZKTLBorderInfo& border)
{
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox box;
    border.GetBox(box);
    CZKTLJson corners;
    CZKTLGeoTool::CvtPtAryToJson({box.LowPt(), box.HighPt()}, corners);
    CZKTLJson description;
    description[L"generator"] = L"Kelvarnsoft";
    // The corners are stored as JSON text inside a string, whereas the levels below are nested as
    // a real array; a reader has to parse the box a second time.
    description[L"modbox"] = corners.Serialize();
    description[L"modlod"] = lods;
    const std::wstring file = m_root + clusterFolder + L"modlod.json";
    CZKTLFileTool::CreateAbsentDir(file);
    description.FileSerialize(file);
    if (!CZKTLFileTool::IsFileExist(file))
        return false;
    m_writtenFiles.insert(file);
    return true;
}
