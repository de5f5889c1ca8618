/*
 * Keeps an object's own mesh, filled from a file or from a caller's mesh, and answers bounds, hits
 * and drawing from it. Both ways in end with the same steps: bounds are rebuilt, the surface list
 * is reset to the mesh's surface names and a new draw revision is taken. Saving writes the file
 * path, not the geometry.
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

ObjectMeshStatic::ObjectMeshStatic() : Object(OBJECT_MESH_STATIC), mesh_(Mesh::create()) {}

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

// The path is kept before reading, so an object whose file can't be read still saves the name it
// was given. The later steps run after a failure too, which keeps the surface list in line with
// mesh_.
void ObjectMeshStatic::loadMesh(const char* path) {
    meshName_ = path;
    mesh_->clear();
    if (!mesh_->load(path)) Log::error("ObjectMeshStatic: can't read mesh \"%s\"", path);
    mesh_->createBounds();
    resetSurfaces(surfaceNames(*mesh_));
    revision_ = detail::nextDrawRevision();
}

int ObjectMeshStatic::setMesh(const Ptr<Mesh>& mesh, int) {
    if (!mesh) {
        Log::error("ObjectMeshStatic::setMesh(): no mesh");
        return 0;
    }
    detail::MeshAccess::copy(*mesh, *mesh_);
    mesh_->createBounds();
    resetSurfaces(surfaceNames(*mesh_));
    revision_ = detail::nextDrawRevision();
    return 1;
}

detail::DrawGeometry ObjectMeshStatic::getDrawGeometry() const {
    // The revision goes along with the pointer because new contents are put into the same mesh_
    // object.
    return {&detail::MeshAccess::data(*mesh_), revision_};
}

int ObjectMeshStatic::getMesh(const Ptr<Mesh>& mesh) const {
    if (!mesh) {
        Log::error("ObjectMeshStatic::getMesh(): no mesh");
        return 0;
    }
    detail::MeshAccess::copy(*mesh_, *mesh);
    return 1;
}

Math::BoundBox ObjectMeshStatic::getBoundBox(int surface) const {
    if (surface < 0 || surface >= getNumSurfaces()) return Object::getBoundBox(surface);
    return mesh_->getBoundBox(surface);
}

int ObjectMeshStatic::intersectSurface(int surface, const Math::vec3& p0, const Math::vec3& p1, Math::vec3* point,
                                       Math::vec3* normal, int* index) const {
    return mesh_->getIntersection(p0, p1, point, normal, index, surface);
}

int ObjectMeshStatic::saveXml(const Ptr<Xml>& xml) const {
    if (!Object::saveXml(xml)) return 0;
    xml->addChild("mesh_name")->setData(meshName_.c_str());
    return 1;
}

bool ObjectMeshStatic::loadKind(const Xml& xml) {
    // The mesh is loaded first because that resets the surfaces; the other way round it would undo
    // whatever Object::loadKind() had set on them.
    const int found = xml.findChild("mesh_name");
    if (found >= 0 && *xml.getChild(found)->getData()) loadMesh(xml.getChild(found)->getData());
    return Object::loadKind(xml);
}

Ptr<Node> ObjectMeshStatic::copyKind() const {
    // create() goes through setMesh(), which leaves meshName_ alone, so the path is carried over
    // separately.
    Ptr<ObjectMeshStatic> copy = create(mesh_);
    copy->meshName_ = meshName_;
    copyObjectState(*copy);
    return copy;
}

}  // namespace Unigine
