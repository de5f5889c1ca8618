/*
 * Keeps an object's own copy of a mesh for drawing, hit tests and saving. Whatever replaces the
 * mesh here also takes a new draw revision, and that number is what marks the cached triangle
 * trees as out of date. The surface list is rebuilt from the mesh when one is loaded or assigned,
 * and node files store the mesh path, not the geometry.
 */
#include "platform/engine/Objects.h"
#include "platform/engine/detail/MeshAccess.h"

namespace Unigine {

namespace {

std::vector<std::string> surfaceNames(const Mesh& mesh) {
    std::vector<std::string> names;
    for (int i = 0; i < mesh.getNumSurfaces(); ++i) names.push_back(mesh.getSurfaceName(i));
    return names;
}

}  // namespace

ObjectMesh::ObjectMesh(int type) : Object(type), mesh_(Mesh::create()) {}

void ObjectMesh::loadMesh(const char* path) {
    meshName_ = path;
    // Cleared first, so a failed read doesn't leave the old geometry behind; the path is kept and
    // is still saved.
    mesh_->clear();
    if (!mesh_->load(path)) Log::error("%s: can't read mesh \"%s\"", getTypeName(), path);
    mesh_->createBounds();
    resetSurfaces(surfaceNames(*mesh_));
    revision_ = detail::nextDrawRevision();
}

int ObjectMesh::assignMesh(const Ptr<Mesh>& mesh, const char* what) {
    if (!mesh) {
        Log::error("%s(): no mesh", what);
        return 0;
    }
    // A copy, so later changes to the caller's mesh don't show here until it is assigned again.
    detail::MeshAccess::copy(*mesh, *mesh_);
    mesh_->createBounds();
    resetSurfaces(surfaceNames(*mesh_));
    revision_ = detail::nextDrawRevision();
    return 1;
}

detail::DrawGeometry ObjectMesh::getDrawGeometry() const {
    detail::DrawGeometry geometry;
    geometry.mesh = &detail::MeshAccess::data(*mesh_);
    geometry.revision = revision_;
    return geometry;
}

int ObjectMesh::getMesh(const Ptr<Mesh>& mesh) const {
    if (!mesh) {
        Log::error("%s::getMesh(): no mesh", getTypeName());
        return 0;
    }
    detail::MeshAccess::copy(*mesh_, *mesh);
    return 1;
}

Math::BoundBox ObjectMesh::getBoundBox(int surface) const {
    if (surface < 0 || surface >= getNumSurfaces()) return Object::getBoundBox(surface);
    return mesh_->getBoundBox(surface);
}

const std::vector<detail::TriangleTree>& ObjectMesh::triangleTrees() const {
    // Trees are built on the first search after a change, one per surface in order, so a surface
    // number is also its tree's index.
    if (treesRevision_ != revision_) {
        triangleTrees_.clear();
        for (const detail::MeshSurface& surface : detail::MeshAccess::data(*mesh_).surfaces)
            triangleTrees_.emplace_back(surface);
        treesRevision_ = revision_;
    }
    return triangleTrees_;
}

// The mesh's own search, through the surface's tree.
int ObjectMesh::intersectSurface(int surface, const Math::vec3& p0, const Math::vec3& p1, Math::vec3* point,
                                 Math::vec3* normal, int* index, int*) const {
    const std::vector<detail::TriangleTree>& trees = triangleTrees();
    // A number without a tree goes to the mesh's own search, which takes the surface number as
    // given.
    if (surface < 0 || size_t(surface) >= trees.size())
        return mesh_->getIntersection(p0, p1, point, normal, index, surface);
    const detail::MeshSurface& s = detail::MeshAccess::data(*mesh_).surfaces[size_t(surface)];
    const Math::vec3 direction = p1 - p0;
    float t = 0.0f;
    int first = -1;
    if (!trees[size_t(surface)].nearest(s, p0, direction, t, first)) return 0;
    detail::describeTriangleHit(s, p0, direction, t, first, point, normal, index);
    return 1;
}

int ObjectMesh::saveXml(const Ptr<Xml>& xml) const {
    if (!Object::saveXml(xml)) return 0;
    xml->addChild("mesh_name")->setData(meshName_.c_str());
    return 1;
}

bool ObjectMesh::loadKind(const Xml& xml) {
    const int found = xml.findChild("mesh_name");
    // An empty name, as saved for a mesh without a file, is skipped instead of being logged as
    // unreadable. Loading resets the surfaces, so it comes before the base class reads its part.
    if (found >= 0 && *xml.getChild(found)->getData()) loadMesh(xml.getChild(found)->getData());
    return Object::loadKind(xml);
}

void ObjectMesh::copyMeshObject(ObjectMesh& to) const {
    detail::MeshAccess::copy(*mesh_, *to.mesh_);
    to.meshName_ = meshName_;
    // The copy draws its own mesh data, so it takes a number of its own; the trees aren't copied
    // but built when the copy is first searched.
    to.revision_ = detail::nextDrawRevision();
    copyObjectState(to);
}

Ptr<ObjectMeshStatic> ObjectMeshStatic::create(const Ptr<Mesh>& mesh) {
    Ptr<ObjectMeshStatic> object = Ptr<ObjectMeshStatic>::adopt(new ObjectMeshStatic);
    if (mesh) object->setMesh(mesh);
    return object;
}

Ptr<ObjectMeshStatic> ObjectMeshStatic::create(const char* path, int) {
    Ptr<ObjectMeshStatic> object = Ptr<ObjectMeshStatic>::adopt(new ObjectMeshStatic);
    if (path && *path) object->loadMesh(path);
    return object;
}

Ptr<Node> ObjectMeshStatic::copyKind() const {
    Ptr<ObjectMeshStatic> copy = Ptr<ObjectMeshStatic>::adopt(new ObjectMeshStatic);
    copyMeshObject(*copy);
    return copy;
}

}  // namespace Unigine
