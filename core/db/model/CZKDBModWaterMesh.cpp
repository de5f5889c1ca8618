/*
 * Builds water triangles from one of two sources and gives both the water material kind.
 * GetShowInfo splits the stored outline if it has enough points and otherwise hands over to
 * showFile, which loads the glTF file and adds its triangles when the load completes. SetPolygon
 * is the entry for new outlines, also when loading from JSON, so outline and border change
 * together. The outline is shared between threads under m_mutex, and readers work on copies.
 */
#include "core/db/model/CZKDBModWaterMesh.h"

#include "core/db/base/ModTypeKeys.h"
#include "core/db/model/ShowRecords.h"
#include "core/db/model/detail/GltfLoad.h"
#include "core/db/model/detail/ShowTasks.h"
#include "core/tool/geometry/CZKTLGeoTool.h"

namespace ZKSmartDB {

namespace {

using ZKSmartPyramid::SZKTLSurfaceIndex;

constexpr const wchar_t* kPolygonKey = L"polygonInfo";
// Kind 6: the draw manager bases the material on "water_mesh_base".
constexpr std::int32_t kWaterKind = 6;
constexpr int kOutlinePoints = 3;

// Adds each triangle batch once per transform of its mesh: 2 batches with 3 transforms give 6
// additions, and a mesh without transforms gives none. The file's material is kept except for its
// type, which becomes the water kind.
void addFileDraws(ZKSmartTool::CZKTLGltfSence& scene, const SZKTLSurfaceIndex& keyTemplate, SZKDBShowInfo& info)
{
    std::vector<ZKSmartPyramid::SZKTLMatMapGether> meshes;
    scene.GetMatMapGether(meshes);
    for (const ZKSmartPyramid::SZKTLMatMapGether& mesh : meshes)
        for (const auto& [mat, batch] : mesh.matMap) {
            SZKTLSurfaceIndex key = keyTemplate;
            key.mat = mat;
            key.mat.type = kWaterKind;
            for (const auto& entry : batch.trangleMap)
                for (const auto& transf : mesh.transfs) {
                    // Transform changes the triangles in place, so each placement starts from a
                    // fresh copy of the file's batch.
                    ZKSmartZkg::SZKLGZkgGeoTrangle copy = entry.second;
                    copy.Transform(transf);
                    info.FindOrAddItem(key).AddGeoTrangle(copy);
                }
        }
}

}  // namespace

CZKDBModWaterMesh::CZKDBModWaterMesh() = default;

CZKDBModWaterMesh::~CZKDBModWaterMesh() = default;

std::wstring CZKDBModWaterMesh::GetType() const
{
    return ModType::kWaterMesh;
}

void CZKDBModWaterMesh::SetPolygon(const CZKIMPolyline& outline)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_outline = outline;
    }
    // From here on the lock is released, because SetBorderInfo reports and a listener may call
    // GetPolygon, which locks the same mutex.
    ZKSmartPyramid::SZKTLBorderInfo border;
    border.border = outline.GetPoints();
    const ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox box = outline.GetBoundingBox();
    // Points with z from 2 to 5 give bottom 2 and height 3, and a level outline gives height 0. An
    // empty box leaves both at their defaults.
    if (!box.IsEmpty()) {
        border.bottom = box.LowPt().GetZ();
        border.height = box.HighPt().GetZ() - box.LowPt().GetZ();
    }
    SetBorderInfo(border);
}

ZKIM::GeometryPrimitiveResource::CZKIMPolyline CZKDBModWaterMesh::GetPolygon() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_outline;
}

bool CZKDBModWaterMesh::LoadForwardInfo(const Json& /*root*/, const Json& properties)
{
    // A missing key is no error: the present outline stays and nothing is reported. With the key,
    // SetPolygon replaces outline and border and reports.
    if (!properties.HasObjKey(kPolygonKey))
        return true;
    std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPosition> points;
    CZKTLGeoTool::CvtJsonToPtAry(properties[kPolygonKey], points);
    SetPolygon(CZKIMPolyline(points, true));
    return true;
}

bool CZKDBModWaterMesh::SaveForwardInfo(Json& /*root*/, Json& properties) const
{
    const CZKIMPolyline outline = GetPolygon();
    if (outline.CountOfPoint() > 0) {
        Json points = properties[kPolygonKey];
        CZKTLGeoTool::CvtPtAryToJson(outline.GetPoints(), points);
    }
    return true;
}

pplx::task<std::wstring> CZKDBModWaterMesh::GetShowInfo(std::shared_ptr<SZKDBShowInfo> info)
{
    SZKTLSurfaceIndex key;
    key.maxVisibleDistance = GetGeometricError();
    const CZKIMPolyline outline = GetPolygon();
    // With 0, 1 or 2 points there is no area to fill, so the file is used instead.
    if (outline.CountOfPoint() < kOutlinePoints)
        return showFile(info, key);
    key.mat.type = kWaterKind;
    ZKSmartZkg::SZKLGZkgGeoTrangle water;
    // If the split fails, nothing is added and the empty text still counts as success; there is no
    // fallback to the file.
    if (CZKTLGeoTool::SplitePolylineToTrangle(outline, water)) {
        ZKSmartPyramid::SZKTLTrangleGether batch;
        batch.AddGeoTrangle(water);
        info->FindOrAddItem(key) = std::move(batch);
    }
    return pplx::task_from_result(std::wstring());
}

pplx::task<std::wstring> CZKDBModWaterMesh::showFile(const std::shared_ptr<SZKDBShowInfo>& info,
                                                     const SZKTLSurfaceIndex& key)
{
    if (GetPath().empty())
        return pplx::task_from_result(std::wstring(L"path empty"));
    detail::GltfSource source;
    if (!detail::GltfSourceOf(GetProj(), false, false, source))
        return pplx::task_from_result(std::wstring(L"no resource manager"));
    auto scene = std::make_shared<ZKSmartTool::CZKTLGltfSence>();
    // The continuation runs after this method has returned, so it shares ownership of scene and
    // info and holds its own copy of key. An empty text means the load succeeded; any other text
    // is passed on and no triangles are added.
    return detail::TextOnFailure(
        detail::LoadGltf(source, GetPath(), scene).then([scene, key, info](const std::wstring& text) {
            if (text.empty())
                addFileDraws(*scene, key, *info);
            return text;
        }));
}

}  // namespace ZKSmartDB
