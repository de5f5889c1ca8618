// Terrain holes: their planes in the terrain material's data images, the hole
// lists of the materials they cut, and the wall and floor meshes.
#include <cmath>

#include "core/engine/api/IZKUNContext.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/scene/manager/BaseMaterialNames.h"
#include "core/engine/scene/manager/CZKUNSceneHoles.h"
#include "core/engine/wrap/mat/CZKUNMat.h"
#include "core/engine/wrap/mesh/MeshSurfaces.h"
#include "core/engine/wrap/util/MaterialUtils.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/Materials.h"
#include "platform/engine/Objects.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMMeshShellAlgorithm.h"
#include "platform/geomodel/CZKIMPlane.h"

using Unigine::Ptr;
using ZKIM::GeometryModelResource::SZKIMTexCoord;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPlane;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartFormat::SZKFTGuid;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

namespace ZKSmartUnigine {

namespace {

constexpr const char* kHoleState = "hole";
constexpr int kIndexImageSize = 128;
constexpr int kPlaneImageSize = 256;
// One texel per hole, so 128 * 128 = 16384 holes.
constexpr int kMaxHoles = kIndexImageSize * kIndexImageSize;
// One texel per plane, 256 * 256 = 65536. That is four for each possible hole, so footprints with
// more planes than that can fill this image before the index image.
constexpr int kMaxPlanes = kPlaneImageSize * kPlaneImageSize;
// Texel 0 of a material's list holds the count.
constexpr int kMaxMaterialHoles = kMaxHoles - 1;
// Scene units covered by one repeat of the texture: a distance of 12.8 moves the coordinate by
// 0.5.
constexpr double kTextureRepeat = 25.6;
const ZKSmartZkg::SZKLGZkgClr kEarthColour(237, 189, 101, 255);

std::string EngineName(const SZKFTGuid& guid) {
    return CZKTLStrTool::CvtWStrToUtf8(guid.GetText());
}

Ptr<Unigine::Image> NewTable(int size) {
    const Ptr<Unigine::Image> image = Unigine::Image::create();
    image->create2D(size, size, Unigine::Image::FORMAT_RGBA32F);
    return image;
}

// Texels are numbered row by row: in an image 128 wide, n = 300 lands at x = 44, y = 2.
void SetTexel(Unigine::Image& image, int n, float r, float g, float b, float a) {
    const int width = image.getWidth();
    Unigine::Image::Pixel texel;
    texel.f[0] = r;
    texel.f[1] = g;
    texel.f[2] = b;
    texel.f[3] = a;
    image.set2D(n % width, n / width, texel);
}

// Binds the image to the material's texture of the name; a name the material
// does not have is refused.
void BindTable(const Ptr<Unigine::Material>& material, const char* name, const Ptr<Unigine::Image>& image) {
    const int slot = material->findTexture(name);
    if (slot < 0) {
        Unigine::Log::warning("CZKUNSceneManager: material \"%s\" has no texture \"%s\"\n", material->getName(), name);
        return;
    }
    material->setTextureImage(slot, image);
}

// The border part of a hole record.
ZKSmartPyramid::SZKTLBorderInfo Border(const ZKSmartPyramid::SZKTLHoleInfo& hole) {
    return static_cast<const ZKSmartPyramid::SZKTLBorderInfo&>(hole);
}

}  // namespace

CZKUNSceneHoles::CZKUNSceneHoles(IZKUNContext* context) : m_context(context) {}

CZKUNSceneHoles::~CZKUNSceneHoles() {
    DropMeshes();
}

void CZKUNSceneHoles::Init() {
    DropMeshes();
    m_container = Unigine::NodeDummy::create();
}

// Only the nodes go. Planes, indices and mask paths are kept, but a mesh comes back only when its
// hole is queued again after Init.
void CZKUNSceneHoles::DropMeshes() {
    DeleteNodeTree(m_container);
    m_container.clear();
}

void CZKUNSceneHoles::Add(const SZKFTGuid& guid, const ZKSmartPyramid::SZKTLHoleInfo& hole, bool withWalls) {
    m_holes.emplace(guid, SZKUNHoleRecord{hole, withWalls});
    RebuildPlanes();
}

void CZKUNSceneHoles::Remove(const SZKFTGuid& guid) {
    if (m_holes.erase(guid)) {
        RebuildPlanes();
        DeleteMesh(guid);
    }
    // Outside the branch because SetMaskImage accepts a path for a GUID that is not registered as
    // a hole.
    m_textures.erase(guid);
}

void CZKUNSceneHoles::SetMaterialHoles(const SZKFTGuid& material, const std::set<SZKFTGuid>& holes) {
    const Ptr<Unigine::Material> found = Unigine::Materials::get()->findMaterial(EngineName(material).c_str());
    if (!found) return;
    if (holes.empty()) {
        // Switching the state off is enough to stop the cutting; the list bound earlier is left in
        // place.
        found->setState(kHoleState, 0);
        return;
    }
    found->setState(kHoleState, 1);
    const Ptr<Unigine::Image> list = NewTable(kIndexImageSize);
    int count = 0;
    for (const SZKFTGuid& hole : holes) {
        const std::int32_t index = GetIndex(hole);
        if (index < 0) continue;  // not registered, or beyond the hole images
        // Checked before the increment below, so the last hole written goes to texel 16383, the
        // final one of the image.
        if (count == kMaxMaterialHoles) {
            Unigine::Log::warning("CZKUNSceneManager::SetMaterialHoles(): a material takes up to %d holes\n",
                                  kMaxMaterialHoles);
            break;
        }
        // The increment comes first, which leaves texel 0 free. Holes with indices 4, -1 and 7
        // give 4 in texel 1, 7 in texel 2 and a count of 2.
        SetTexel(*list, ++count, float(index), 1.0f, 1.0f, 0.0f);
    }
    // Written last, because the number of skipped holes is known only after the loop.
    SetTexel(*list, 0, float(count), 1.0f, 1.0f, 0.0f);
    BindTable(found, "hole_id", list);
}

// Touches nothing but the locked set, which is what lets other threads call it. Several requests
// for one hole before the next build become a single entry.
void CZKUNSceneHoles::QueueMesh(const SZKFTGuid& guid) {
    const std::lock_guard<std::mutex> lock(m_lock);
    m_queued.insert(guid);
}

void CZKUNSceneHoles::SetMaskImage(const SZKFTGuid& guid, const std::wstring& path) {
    // Remembered for CreateMeshObject, which sets the texture again on each rebuild; the material
    // is also changed at once, so a mesh already using it needs no rebuild.
    m_textures[guid] = path;
    CZKUNMat(FindOrInheritMaterial(EngineName(guid), kHoleMeshBaseName))
        .SetAlbedoTexture(CZKTLStrTool::CvtWStrToUtf8(path));
}

std::int32_t CZKUNSceneHoles::GetIndex(const SZKFTGuid& guid) const {
    const auto found = m_indices.find(guid);
    return found == m_indices.end() ? -1 : found->second;
}

void CZKUNSceneHoles::BuildQueuedMeshes() {
    std::set<SZKFTGuid> queued;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        // Swapping keeps the lock short: meshes are built without it, and a GUID queued meanwhile
        // waits for the next call.
        queued.swap(m_queued);
    }
    for (const SZKFTGuid& guid : queued) {
        const auto found = m_holes.find(guid);
        // A hole may have been removed since it was queued, or never registered; its request is
        // simply dropped.
        if (found == m_holes.end() || !found->second.withWalls) continue;
        // The old mesh goes first, since meshes are found by name and two of one name must not
        // remain. If walls or floor then fail, the hole has no mesh until it is queued again.
        DeleteMesh(guid);
        SZKLGZkgGeoTrangle walls, floor;
        if (BuildWalls(found->second, walls) && BuildFloor(found->second, floor)) CreateMeshObject(guid, walls, floor);
    }
}

void CZKUNSceneHoles::RebuildPlanes() {
    // Indices are given out afresh in GUID order, so adding or removing one hole can shift those
    // after it. A list written by SetMaterialHoles holds the indices of its moment and has to be
    // set again after such a shift.
    m_indices.clear();
    const Ptr<Unigine::Material> terrain = Unigine::Materials::get()->findMaterial(kTerrainBaseName);
    const Ptr<Unigine::Image> indexImage = NewTable(kIndexImageSize);
    const Ptr<Unigine::Image> planeImage = NewTable(kPlaneImageSize);
    int k = 0, p = 0;
    for (const auto& [guid, record] : m_holes) {
        std::vector<CZKIMPlane> planes;
        CZKTLGeoTool::GetBorderInfoPlaneAry(Border(record.hole), record.hole.transf, planes);
        // Tested before anything is written, so a hole is stored whole or not at all. The loop
        // goes on, as a later hole with fewer planes may still fit; one left out gets no index,
        // and material lists skip it.
        if (k == kMaxHoles || p + int(planes.size()) > kMaxPlanes) {
            Unigine::Log::warning("CZKUNSceneManager: the hole images hold up to %d holes and %d planes; "
                                  "hole %s cuts nothing\n",
                                  kMaxHoles, kMaxPlanes, EngineName(guid).c_str());
            continue;
        }
        // Start and number of the hole's planes. A hole with 6 planes followed by one with 5 gives
        // (0, 6) and (6, 5), and the next would start at 11.
        SetTexel(*indexImage, k, float(p), float(planes.size()), 1.0f, 0.0f);
        for (const CZKIMPlane& plane : planes) {
            std::vector<double> values;
            CZKTLGeoTool::CvtPlaneToVec4(plane, values);
            SetTexel(*planeImage, p++, float(values[0]), float(values[1]), float(values[2]), float(values[3]));
        }
        m_indices[guid] = k++;
    }
    // The indices are complete even without a terrain material, so the hole lists of other
    // materials can still be made.
    if (!terrain) return;
    BindTable(terrain, "hole_index", indexImage);
    BindTable(terrain, "hole_plane", planeImage);
}

bool CZKUNSceneHoles::BuildWalls(const SZKUNHoleRecord& record, SZKLGZkgGeoTrangle& walls) const {
    IZKUNEngineMgr* engineMgr = m_context ? m_context->GetEngineMgr() : nullptr;
    if (!engineMgr) return false;
    const std::vector<CZKIMPosition>& points = record.hole.border;
    const double bottom = record.hole.bottom, top = record.hole.bottom + record.hole.height;
    const CZKIMTransf& transf = record.hole.transf;
    // One column: where it meets the scene, then its foot.
    const auto column = [&](double x, double y, double s, std::vector<CZKIMPosition>& positions,
                            std::vector<SZKIMTexCoord>& uvs) {
        // Heights are applied in the hole's own frame and transformed afterwards, so the column
        // follows the hole's transform.
        const CZKIMPosition foot = CZKIMPosition(x, y, bottom) * transf;
        CZKIMPosition surface;
        if (!engineMgr->IntersectSegment(foot, CZKIMPosition(x, y, top) * transf, surface)) return false;
        // Surface first, foot second: even positions are upper ends and odd ones lower ends, which
        // the triangle indices below rely on.
        positions.push_back(surface);
        positions.push_back(foot);
        uvs.push_back({s / kTextureRepeat, surface.DistToPt(foot) / kTextureRepeat});
        uvs.push_back({s / kTextureRepeat, 0.0});
        return true;
    };
    double s = 0.0;
    // The border is expected closed, its last point repeating the first: five points give the four
    // sides of a rectangle.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const CZKIMPosition& from = points[i];
        const CZKIMPosition& to = points[i + 1];
        const double dx = to.GetX() - from.GetX(), dy = to.GetY() - from.GetY();
        const double length = std::hypot(dx, dy);
        // Rounded down: a side 3.4 long gets columns at 0, 1 and 2 plus one at its end, so the
        // last panel is 1.4 wide. A side of length 0 has no steps, so the divisions by length are
        // not reached.
        const int steps = int(length);
        std::vector<CZKIMPosition> positions;
        std::vector<SZKIMTexCoord> uvs;
        for (int j = 0; j < steps; ++j) {
            if (!column(from.GetX() + j * dx / length, from.GetY() + j * dy / length, s, positions, uvs))
                return false;
            s += 1.0;
        }
        // Adds the remainder, 0.4 for a side of 3.4, so s is the true distance along the border
        // and the texture runs on across corners.
        s += length - steps;
        if (!column(to.GetX(), to.GetY(), s, positions, uvs)) return false;
        // Taken before this side's positions are appended, since the corner numbers below count
        // from the side's own first vertex.
        const auto first = std::int32_t(walls.positions.size());
        // Each panel joins two neighbouring columns with two triangles: for j = 0 they are 0, 1, 2
        // and 2, 1, 3.
        for (int j = 0; j < steps; ++j)
            for (int corner : {2 * j, 2 * j + 1, 2 * j + 2, 2 * j + 2, 2 * j + 1, 2 * j + 3})
                walls.indices.push_back(first + corner);
        walls.positions.insert(walls.positions.end(), positions.begin(), positions.end());
        walls.uvs.insert(walls.uvs.end(), uvs.begin(), uvs.end());
    }
    return true;
}

bool CZKUNSceneHoles::BuildFloor(const SZKUNHoleRecord& record, SZKLGZkgGeoTrangle& floor) const {
    const std::vector<CZKIMPosition>& points = record.hole.border;
    if (points.empty()) return false;
    CZKIMBoundingBox box;
    CZKTLGeoTool::GetBorderInfoBoundingBox(Border(record.hole), CZKIMTransf(), box);
    const CZKIMPosition lower = box.LowPt();
    const auto first = std::int32_t(floor.positions.size());
    // Leaves out the closing point, so a border of five points has four corners.
    const int count = int(points.size()) - 1;
    std::vector<CZKIMPosition> ring;
    // The shell is the corner count followed by the corner numbers, {4, 0, 1, 2, 3} for a
    // rectangle.
    std::vector<int> shell = {count};
    for (int i = 0; i < count; ++i) {
        const CZKIMPosition& p = points[i];
        ring.push_back(p);
        shell.push_back(i);
        // Triangulation uses the untransformed ring while the mesh gets the transformed point at
        // the bottom height. Both are filled in the same order, so the resulting indices fit
        // either.
        floor.positions.push_back(CZKIMPosition(p.GetX(), p.GetY(), record.hole.bottom) * record.hole.transf);
        floor.uvs.push_back({(p.GetX() - lower.GetX()) / kTextureRepeat, (p.GetY() - lower.GetY()) / kTextureRepeat});
    }
    std::vector<int> indices;
    const bool triangulated = ZKIM::ALGORITHM::CZKIMMeshShellAlgorithm::CvtShellToTrangleAry(ring, shell, indices);
    // Copied even when triangulation failed; the returned false makes BuildQueuedMeshes discard
    // the floor.
    for (int index : indices) floor.indices.push_back(first + index);
    return triangulated;
}

void CZKUNSceneHoles::CreateMeshObject(const SZKFTGuid& guid, const SZKLGZkgGeoTrangle& walls,
                                       const SZKLGZkgGeoTrangle& floor) {
    if (!m_container) return;
    const std::string name = EngineName(guid);
    CZKUNMat material(FindOrInheritMaterial(name, kHoleMeshBaseName));
    const auto texture = m_textures.find(guid);
    // The material may outlive a hole of the same GUID that had a mask image.
    if (texture != m_textures.end()) {
        material.SetAlbedoTexture(CZKTLStrTool::CvtWStrToUtf8(texture->second));
    } else {
        material.SetAlbedoTexture("");
        material.SetAlbedoColor(kEarthColour);
    }
    material.EnableTwoSidedFace(true);

    const Ptr<Unigine::Mesh> mesh = Unigine::Mesh::create();
    if (!AddTrangleSurface(mesh, walls, true) || !AddTrangleSurface(mesh, floor, true)) {
        Unigine::Log::warning("CZKUNSceneManager: hole %s gives no mesh\n", name.c_str());
        return;
    }
    // The box of the walls, the first surface, serves the whole mesh, because the floor's corners
    // are feet of wall columns.
    mesh->setBoundBox(mesh->getBoundBox(0));
    const Ptr<Unigine::ObjectMeshStatic> object = Unigine::ObjectMeshStatic::create("", 0);
    HandOverNode(object);
    // DeleteMesh finds the object by this name, so it has to stay the GUID text.
    object->setName(name.c_str());
    object->setMesh(mesh, 1);
    object->setMaterial(material.GetMatPtr(), "*");
    m_container->addChild(object);
}

void CZKUNSceneHoles::DeleteMesh(const SZKFTGuid& guid) {
    const Ptr<Unigine::Node> mesh = FindChildNode(EngineName(guid), m_container);
    if (!mesh) return;
    m_container->removeChild(mesh);
    DeleteNodeTree(mesh);
}

}  // namespace ZKSmartUnigine
