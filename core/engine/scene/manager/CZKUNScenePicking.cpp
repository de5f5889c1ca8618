// Finding GUIDs in space and on screen: the three selection queries and the
// screen pick, which turn engine hits, patch ids and board ids into GUIDs.
#include <cmath>

#include "core/engine/scene/objmgr/MeshGathering.h"
#include "core/engine/wrap/intersect/WorldIntersect.h"
#include "core/engine/scene/manager/CZKUNSceneManager.h"
#include "core/engine/scene/patch/PatchIdPick.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "core/engine/wrap/value/ValueConversions.h"
#include "platform/engine/World.h"

using Unigine::Node;
using Unigine::ObjectMeshCluster;
using Unigine::ObjectMeshStatic;
using Unigine::Ptr;
using Unigine::Math::dmat4;
using Unigine::Math::dvec3;
using Unigine::Math::vec3;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

namespace ZKSmartUnigine {

namespace {

// Instance origins on a box or frustum face still count.
constexpr double kInsideRadius = 0.0001;

// Rejects NaN and infinity in any coordinate, so the queries can return an empty set before the
// engine sees such input.
bool IsFinite(const CZKIMPosition& p) {
    return std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ());
}

bool IsFinite(const Unigine::Math::mat4& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m.get(r, c))) return false;
    return true;
}

// The object's transform in the geometry library's matrix type, ready to be multiplied onto a view
// matrix.
CZKIMMatrix4 ObjectMatrix(CZKUNSceneObject& object) {
    return CZKIMMatrix4::Cast(object.GetTransform());
}

}  // namespace

// The out parameters are written only on success. Success also means that the object's GUID set is
// not empty, which lets callers take its first element when the size is 1 and treat any other size
// as several GUIDs.
bool CZKUNSceneManager::ResolveNode(Ptr<Node> node, Ptr<Node>& registered, CZKUNSceneObject*& object) const {
    const CZKUNNodeRegistry::SZKUNNodeEntry* entry = nullptr;
    node = m_nodes.FindRegistered(node, entry);
    // The null test must come first: entry is read only once a registered node was found.
    if (!node || entry->guid.text == L"none") return false;
    const auto found = m_objects.find(entry->guid);
    if (found == m_objects.end() || !found->second || found->second->GetGuidSetRef().empty()) return false;
    registered = node;
    object = found->second.get();
    return true;
}

template <class NodeType, class InstanceStep>
void CZKUNSceneManager::CollectGuids(const Unigine::Vector<Ptr<NodeType>>& nodes, std::set<SZKFTGuid>& guids,
                                     InstanceStep step) {
    for (const Ptr<NodeType>& node : nodes) {
        Ptr<Node> registered;
        CZKUNSceneObject* object = nullptr;
        if (!ResolveNode(node, registered, object)) continue;
        const std::set<SZKFTGuid>& objectGuids = object->GetGuidSetRef();
        // With a single GUID the engine's hit on the node is answer enough, whatever the node's
        // type; the finer test in step is only for objects that stand for several GUIDs.
        if (objectGuids.size() == 1) {
            guids.insert(*objectGuids.begin());
            continue;
        }
        // The registered node is cast, not the one that was hit, because the hit may be a
        // descendant of it. An object with several GUIDs that is neither a cluster nor a static
        // mesh adds nothing.
        if (const Ptr<ObjectMeshCluster> cluster = ObjectMeshCluster::cast(registered)) {
            step.OnCluster(cluster, *object, guids);
        } else if (const Ptr<ObjectMeshStatic> mesh = ObjectMeshStatic::cast(registered)) {
            step.OnPatchMesh(mesh, *object, guids);
        }
    }
}

std::set<ZKSmartFormat::SZKFTGuid> CZKUNSceneManager::SelectBySegment(const CZKIMPosition& p0,
                                                                      const CZKIMPosition& p1) {
    std::set<SZKFTGuid> guids;
    if (!IsFinite(p0) || !IsFinite(p1)) return guids;
    const dvec3 start = CvtPositionToDVec3(p0);
    const dvec3 end = CvtPositionToDVec3(p1);
    Unigine::Vector<Ptr<Unigine::Object>> objects;
    Unigine::World::get()->getIntersection(start, end, objects);

    // Carries the segment in both number types: the engine's vectors for cluster instances and the
    // geometry library's points for the patch view.
    struct Step {
        CZKUNSceneManager& scene;
        dvec3 start, end;
        CZKIMPosition p0, p1;
        void OnCluster(const Ptr<ObjectMeshCluster>& cluster, CZKUNSceneObject& object, std::set<SZKFTGuid>& out) {
            // All instances share one mesh, so it is fetched once, before the loop.
            const Ptr<Unigine::Mesh> mesh = CopyClusterMesh(cluster);
            for (const auto& [transform, guid] : object.GetClusterInstances()) {
                // Moves the segment into the instance's own space instead of moving the mesh. For
                // an instance shifted by (10, 0, 0), a segment from (10, 0, 5) to (10, 0, -5)
                // becomes (0, 0, 5) to (0, 0, -5). The product and inverse are in double and only
                // the local points narrow to float, so a large world offset is gone before
                // precision is lost.
                const dmat4 inverse = Unigine::Math::inverse(cluster->getWorldTransform() * transform);
                if (mesh->getIntersection(vec3(inverse * start), vec3(inverse * end), nullptr, nullptr, nullptr, 0) ==
                    1)
                    out.insert(guid);
            }
        }
        void OnPatchMesh(const Ptr<ObjectMeshStatic>& mesh, CZKUNSceneObject& object, std::set<SZKFTGuid>& out) {
            const CZKIMVector along = p1 - p0;
            const double length = along.len();
            const CZKIMPosition middle((p0.GetX() + p1.GetX()) / 2, (p0.GetY() + p1.GetY()) / 2,
                                       (p0.GetZ() + p1.GetZ()) / 2);
            // Patches are tested against a volume, so the segment becomes a box around its middle,
            // 2 units wide and high and as deep as the segment is long: a length of 10 gives
            // depths from -5 to 5.
            const CZKIMMatrix4 projection = CZKIMMatrix4::OrthoMatrix(-1, 1, -1, 1, -length / 2, length / 2);
            const CZKIMMatrix4 view =
                CZKIMMatrix4::LookAtMatrix(middle, along.normalise(), CZKIMVector(0, 0, 1)) * ObjectMatrix(object);
            scene.SelectPatchesInView(out, mesh, projection, view);
        }
    } step{*this, start, end, p0, p1};
    CollectGuids(objects, guids, step);
    return guids;
}

std::set<ZKSmartFormat::SZKFTGuid> CZKUNSceneManager::SelectByBox(const CZKIMBoundingBox& box) {
    std::set<SZKFTGuid> guids;
    if (!IsFinite(box.LowPt()) || !IsFinite(box.HighPt())) return guids;
    const Unigine::Math::WorldBoundBox worldBox = CvtBoundingBoxToWorldBoundBox(box);
    // A box the engine type calls invalid selects nothing and does not reach the world query.
    if (!worldBox.isValid()) return guids;
    Unigine::Vector<Ptr<Node>> nodes;
    Unigine::World::get()->getIntersection(worldBox, nodes);

    // The references point to locals of SelectByBox, which outlive the step because CollectGuids
    // uses it only during the call.
    struct Step {
        CZKUNSceneManager& scene;
        const CZKIMBoundingBox& box;
        const Unigine::Math::WorldBoundBox& worldBox;
        void OnCluster(const Ptr<ObjectMeshCluster>& cluster, CZKUNSceneObject& object, std::set<SZKFTGuid>& out) {
            // An instance counts by its origin alone: one whose mesh reaches into the box while
            // its origin lies outside is not selected.
            for (const auto& [transform, guid] : object.GetClusterInstances())
                if (worldBox.inside((cluster->getWorldTransform() * transform).getTranslate(), kInsideRadius))
                    out.insert(guid);
        }
        void OnPatchMesh(const Ptr<ObjectMeshStatic>& mesh, CZKUNSceneObject& object, std::set<SZKFTGuid>& out) {
            const CZKIMPosition low = box.LowPt();
            const CZKIMPosition high = box.HighPt();
            const CZKIMPosition mid = box.MiddlePt();
            // Expresses the box relative to its middle, as seen along +Y with Z up: X becomes the
            // width, Z the height and Y the depth. A box from (0, 0, 0) to (4, 6, 2) has its
            // middle at (2, 3, 1) and gives -2 to 2, -1 to 1 and -3 to 3.
            const CZKIMMatrix4 projection = CZKIMMatrix4::OrthoMatrix(
                low.GetX() - mid.GetX(), high.GetX() - mid.GetX(), low.GetZ() - mid.GetZ(), high.GetZ() - mid.GetZ(),
                low.GetY() - mid.GetY(), high.GetY() - mid.GetY());
            const CZKIMMatrix4 view =
                CZKIMMatrix4::LookAtMatrix(mid, CZKIMVector(0, 1, 0), CZKIMVector(0, 0, 1)) * ObjectMatrix(object);
            scene.SelectPatchesInView(out, mesh, projection, view);
        }
    } step{*this, box, worldBox};
    CollectGuids(nodes, guids, step);
    return guids;
}

std::set<ZKSmartFormat::SZKFTGuid> CZKUNSceneManager::SelectByRect(std::int32_t x0, std::int32_t y0, std::int32_t x1,
                                                                   std::int32_t y1) {
    std::set<SZKFTGuid> guids;
    const Ptr<Unigine::Player> player = GetCurrentPlayer();
    // The engine answers an empty rectangle with the whole view's projection.
    if (!player || x0 == x1 || y0 == y1) return guids;
    const Unigine::Math::mat4 projection = player->getProjectionFromScreen(x0, y0, x1, y1, -1, -1);
    if (!IsFinite(projection)) return guids;
    // The camera's model-view: the inverse of the transform the player views from.
    const dmat4 cameraView = player->getCamera()->getModelview();
    // The same projection and camera view serve the engine query, the instance test and, converted
    // below, the patch test, so all of them judge one and the same volume.
    const Unigine::Math::WorldBoundFrustum frustum(projection, cameraView);
    Unigine::Vector<Ptr<Node>> nodes;
    Unigine::World::get()->getIntersection(frustum, nodes);

    struct Step {
        CZKUNSceneManager& scene;
        const Unigine::Math::WorldBoundFrustum& frustum;
        CZKIMMatrix4 projection, cameraView;
        void OnCluster(const Ptr<ObjectMeshCluster>& cluster, CZKUNSceneObject& object, std::set<SZKFTGuid>& out) {
            // The engine's frustum test has no radius; kInsideRadius is below its precision here.
            for (const auto& [transform, guid] : object.GetClusterInstances())
                if (frustum.inside((cluster->getWorldTransform() * transform).getTranslate())) out.insert(guid);
        }
        void OnPatchMesh(const Ptr<ObjectMeshStatic>& mesh, CZKUNSceneObject& object, std::set<SZKFTGuid>& out) {
            // cameraView is shared by all hits, so each object's own matrix is multiplied in here
            // to take its vertices to world space before the camera's view applies.
            scene.SelectPatchesInView(out, mesh, projection, cameraView * ObjectMatrix(object));
        }
    } step{*this, frustum, CvtMat4ToMatrix4(projection), CvtDMat4ToMatrix4(cameraView)};
    CollectGuids(nodes, guids, step);
    return guids;
}

void CZKUNSceneManager::SelectPatchesInView(std::set<SZKFTGuid>& guids, const Ptr<ObjectMeshStatic>& object,
                                            const CZKIMMatrix4& projection, const CZKIMMatrix4& modelview) {
    // A null object leaves the set as it is; otherwise found GUIDs are added to what the set
    // already holds.
    if (object) m_patches.SelectInView(guids, CopyStaticMesh(object), projection, modelview);
}

// Asks the sources in a fixed order and returns the first usable GUID: spatial index, patch ids,
// boards, then engine objects. The order decides, not the distance: a patch found earlier wins
// over a board or object that may lie nearer. A source whose hit has no usable GUID passes the
// pick on to the next one.
ZKSmartFormat::SZKFTGuid CZKUNSceneManager::PickByScreen(std::int32_t x, std::int32_t y) {
    dvec3 p0, p1;
    if (!ScreenRay(x, y, p0, p1)) return SZKFTGuid();

    // The spatial index.
    if (m_spatialMgr) {
        ZKSmartTool::SZKTLTrianglePickSel hit;
        const CZKIMVector direction = (CvtDVec3ToPosition(p1) - CvtDVec3ToPosition(p0)).normalise();
        if (m_spatialMgr->SearchTriangleByRay(CvtDVec3ToPosition(p0), direction, hit)) {
            // A triangle without batch ids is named by the hit's own GUID. One with batch ids
            // stands for patches, and its first id is looked up in the patch registry; an id that
            // is no longer registered falls through to the sources below.
            if (hit.trangle.batchIds.empty()) {
                if (hit.guid.text != L"none") return hit.guid;
            } else {
                const SZKFTGuid patch = m_patches.GetGuid(hit.trangle.batchIds.front());
                if (patch.text != L"none") return patch;
            }
        }
    }

    // The patch id render, the boards' id render (each only with something
    // to find), then the engine objects.
    const SZKFTGuid patch = m_patches.PickAtScreen(x, y);
    if (patch.text != L"none") return patch;
    // Board id 0 means no board, so the condition both stores the id and tests it.
    if (const std::int32_t board = m_boards.PickAtScreen(x, y)) {
        const SZKFTGuid guid = m_boards.FindGuid(board);
        if (guid.text != L"none") return guid;
    }
    // An engine hit counts only through a registered node, so without any the intersection would
    // be wasted work.
    if (m_nodes.IsEmpty()) return SZKFTGuid();
    const Ptr<Unigine::Object> hit = IntersectWorldByScreen(nullptr, kSceneIntersectionMask, x, y);
    Ptr<Node> registered;
    CZKUNSceneObject* object = nullptr;
    if (!hit || !ResolveNode(hit, registered, object)) return SZKFTGuid();
    const std::set<SZKFTGuid>& objectGuids = object->GetGuidSetRef();
    // Several GUIDs can be told apart here only for a cluster, by its instances; any other object
    // with more than one GUID yields the empty GUID.
    if (objectGuids.size() == 1) return *objectGuids.begin();
    const Ptr<ObjectMeshCluster> cluster = ObjectMeshCluster::cast(registered);
    return cluster ? PickClusterInstance(cluster, *object, p0, p1) : SZKFTGuid();
}

ZKSmartFormat::SZKFTGuid CZKUNSceneManager::PickClusterInstance(const Ptr<ObjectMeshCluster>& cluster,
                                                                CZKUNSceneObject& object, const dvec3& p0,
                                                                const dvec3& p1) {
    // One temporary object is moved from instance to instance and tested with the world-space
    // segment, so the segment needs no conversion, unlike in SelectBySegment.
    Ptr<ObjectMeshStatic> probe = ObjectMeshStatic::create(CopyClusterMesh(cluster));
    SZKFTGuid picked;
    for (const auto& [transform, guid] : object.GetClusterInstances()) {
        probe->setWorldTransform(cluster->getWorldTransform() * transform);
        if (IntersectObjectBySegment(probe, p0, p1, nullptr)) {
            picked = guid;
            // The first instance met in list order is taken, not the one nearest to p0. Leaving by
            // break rather than return makes sure the probe is destroyed below.
            break;
        }
    }
    probe.destroy();
    return picked;
}

}  // namespace ZKSmartUnigine
