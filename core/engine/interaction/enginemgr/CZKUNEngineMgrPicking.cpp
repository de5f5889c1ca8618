// The engine manager's picks: thin layers over the world intersection
// functions, and the triangle pick, which reads the hit mesh itself.
#include "core/engine/interaction/enginemgr/CZKUNEngineMgr.h"
#include "core/engine/wrap/intersect/WorldIntersect.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "core/engine/wrap/value/ValueConversions.h"
#include "platform/engine/World.h"

namespace ZKSmartUnigine {

using Unigine::Ptr;
using Unigine::Math::dmat4;
using Unigine::Math::dvec3;
using Unigine::Math::vec3;

namespace {

// PickPoint uses this when nothing is hit: the distance along the view ray, in world units, of the
// point it hands back.
constexpr float kMissDistance = 50.0f;

// The hit of the segment with the first cluster instance and surface, in
// their order, that it meets; the object keeps the transform of the last
// instance tried.
void HitClusterInstance(const Unigine::ObjectMeshCluster& cluster, Unigine::ObjectMeshStatic& object,
                        const dvec3& p0, const dvec3& p1, int& surface, int& index) {
    // When no instance is met, surface and index keep the values they came in with, so the caller
    // must have set both beforehand.
    const dmat4 clusterTransform = cluster.getWorldTransform();
    for (int instance = 0; instance < cluster.getNumMeshes(); ++instance) {
        // An instance's matrix is relative to the cluster, so the cluster's own transform goes on
        // the left. PickTriangle later takes the object's world transform for the corners, which
        // is why the search has to stop at the hit instance.
        object.setWorldTransform(clusterTransform * dmat4(cluster.getMeshTransform(instance)));
        const dmat4 inverse = Unigine::Math::inverse(object.getWorldTransform());
        // The inverse is applied in double precision and only the local result is narrowed to
        // float, so an instance far from the world origin does not lose the small offsets that
        // decide a hit.
        const vec3 local0(inverse * p0), local1(inverse * p1);
        for (int s = 0; s < object.getNumSurfaces(); ++s) {
            const auto hit = Unigine::ObjectIntersection::create();
            if (!object.getIntersection(local0, local1, -1, hit, s)) continue;
            surface = s;
            index = hit->getIndex();
            return;
        }
    }
}

}  // namespace

bool CZKUNEngineMgr::PickTerrain(int x, int y, CZKIMPosition& point) {
    dvec3 hit;
    if (!PickTerrainByScreen(x, y, hit)) return false;
    point = CvtDVec3ToPosition(hit);
    return true;
}

bool CZKUNEngineMgr::IntersectSegment(const CZKIMPosition& p0, const CZKIMPosition& p1, CZKIMPosition& point) {
    dvec3 hit;
    if (!IntersectSceneBySegment(CvtPositionToDVec3(p0), CvtPositionToDVec3(p1), hit)) return false;
    point = CvtDVec3ToPosition(hit);
    return true;
}

bool CZKUNEngineMgr::PickPoint(int x, int y, CZKIMPosition& point) {
    dvec3 hit;
    if (PickPointByScreen(x, y, hit)) {
        point = CvtDVec3ToPosition(hit);
        return true;
    }
    // A miss still returns false but moves the point out along the ray, so callers must go by the
    // return value and not by whether the point changed. If there is no ray either, the point
    // keeps its old value.
    if (GetRayPointByScreen(x, y, hit, kMissDistance)) point = CvtDVec3ToPosition(hit);
    return false;
}

bool CZKUNEngineMgr::PickGroundPoint(int x, int y, CZKIMPosition& point) {
    dvec3 ground;
    // The plane met is the one at height zero; terrain and objects play no part in it.
    if (!GetGroundPointByScreen(x, y, ground, 0.0f)) return false;
    point = CvtDVec3ToPosition(ground);
    return true;
}

// Corners are appended and the vector is never cleared, so two successful picks into one vector
// leave six points. The return value tells whether an object was hit, not whether corners were
// added.
bool CZKUNEngineMgr::PickTriangle(int x, int y, std::vector<CZKIMPosition>& points) {
    dvec3 p0, p1;
    if (!ScreenRay(x, y, p0, p1)) return false;
    const auto record = Unigine::WorldIntersection::create();
    const Ptr<Unigine::Object> object = Unigine::World::get()->getIntersection(p0, p1, -1, record);
    if (!object) return false;

    Ptr<Unigine::ObjectMeshStatic> meshObject = Unigine::ObjectMeshStatic::cast(object);
    // For a plain static mesh the world's record already names the surface and the triangle. For a
    // cluster, HitClusterInstance overwrites both with those of the instance it finds.
    int surface = record->getSurface();
    int index = record->getIndex();
    const Ptr<Unigine::Mesh> mesh = Unigine::Mesh::create();
    if (const auto cluster = Unigine::ObjectMeshCluster::cast(object)) {
        const Ptr<Unigine::Mesh> copy = CopyClusterMesh(cluster);
        // A cluster has one mesh for many instances, so a temporary static object with a copy of
        // that mesh stands at each instance in turn.
        meshObject = Unigine::ObjectMeshStatic::create(copy);
        HitClusterInstance(*cluster, *meshObject, p0, p1, surface, index);
    }
    if (!meshObject) return true;
    meshObject->getMesh(mesh);
    // A hit always lies on a whole triangle; anything else reads nothing.
    if (surface < 0 || surface >= mesh->getNumSurfaces() || index < 0 ||
        index + 2 >= mesh->getNumCIndices(surface))
        return true;
    const vec3 position(meshObject->getWorldPosition());
    const dmat4 transform = meshObject->getWorldTransform();
    // The hit index is the position of the triangle's first corner in the surface's index list, so
    // index 33 reads entries 33, 34 and 35, which needs a list of at least 36.
    for (int corner = 0; corner < 3; ++corner) {
        const vec3 vertex = mesh->getVertex(mesh->getCIndex(index + corner, surface), surface, 0);
        points.push_back(CvtVec3ToPosition(vertex * transform + position));
    }
    return true;
}

}  // namespace ZKSmartUnigine
