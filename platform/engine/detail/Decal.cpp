/*
 * Keeps a decal's material, radius and visible distances on top of the node state, and adds a
 * variant that projects through a mesh. Saving and loading go up the class chain: each level calls
 * its base first, then handles its own XML element. DecalMesh holds a Mesh of its own, and
 * contents are copied in and out of it, so a caller's mesh can change later without touching the
 * decal.
 */
#include "platform/engine/Objects.h"
#include "platform/engine/detail/KindXml.h"
#include "platform/engine/detail/MaterialLookup.h"
#include "platform/engine/detail/MeshAccess.h"
#include "platform/engine/detail/NodeFile.h"

namespace Unigine {

Decal::Decal(int type) : Node(type), material_(Materials::get()->findMaterial("decal_base")) {}

int Decal::setMaterial(const char* name) {
    const Ptr<Material> found = detail::findMaterialByText(name);
    if (!found) {
        Log::error("Decal::setMaterial(): unknown material \"%s\"", name ? name : "");
        return 0;
    }
    material_ = found;
    return 1;
}

int Decal::saveXml(const Ptr<Xml>& xml) const {
    if (!Node::saveXml(xml)) return 0;
    const Ptr<Xml> decal = xml->addChild("decal");
    // With no material the attribute is left out, and loading then keeps the material the decal
    // already has.
    if (material_) decal->setArg("material", material_->getGUID().getString());
    decal->setArg("radius", detail::formatDouble(radius_).c_str());
    decal->setArg("min_visible_distance", detail::formatDouble(minVisibleDistance_).c_str());
    decal->setArg("max_visible_distance", detail::formatDouble(maxVisibleDistance_).c_str());
    return 1;
}

// Returns false when the element is missing or a number does not parse. An absent attribute keeps
// the current value, and an unknown material only warns without making the result false.
bool Decal::loadKind(const Xml& xml) {
    const int found = xml.findChild("decal");
    if (found < 0) return false;
    const Ptr<Xml> decal = xml.getChild(found);
    bool whole = true;
    if (decal->isArg("material")) {
        if (const Ptr<Material> material = detail::findMaterialByReference(decal->getArg("material")))
            material_ = material;
        else
            detail::warnMissingMaterial(decal->getArg("material"));
    }
    // The &= still evaluates its right side after a failure, so a bad radius does not stop the
    // distances from being read.
    if (decal->isArg("radius")) whole &= detail::parseFloat(decal->getArg("radius"), radius_);
    if (decal->isArg("min_visible_distance"))
        whole &= detail::parseFloat(decal->getArg("min_visible_distance"), minVisibleDistance_);
    if (decal->isArg("max_visible_distance"))
        whole &= detail::parseFloat(decal->getArg("max_visible_distance"), maxVisibleDistance_);
    return whole;
}

void Decal::copyDecalState(Decal& to) const {
    copyNodeState(to);
    to.material_ = material_;
    to.radius_ = radius_;
    to.minVisibleDistance_ = minVisibleDistance_;
    to.maxVisibleDistance_ = maxVisibleDistance_;
}

DecalMesh::DecalMesh() : Decal(DECAL_MESH), mesh_(Mesh::create()), revision_(detail::nextDrawRevision()) {}

detail::DrawGeometry DecalMesh::getDrawGeometry() const {
    detail::DrawGeometry geometry;
    // This points into the decal's own mesh, so the geometry must not be used after the decal is
    // gone.
    geometry.mesh = &detail::MeshAccess::data(*mesh_);
    geometry.revision = revision_;
    return geometry;
}

Ptr<DecalMesh> DecalMesh::create(const Ptr<Mesh>& mesh, float radius, const char* material) {
    Ptr<DecalMesh> decal = Ptr<DecalMesh>::adopt(new DecalMesh);
    if (mesh) {
        // The mesh is filled before the decal is handed out, so the revision taken in the
        // constructor still fits it.
        detail::MeshAccess::copy(*mesh, *decal->mesh_);
        decal->mesh_->createBounds();
    }
    decal->setRadius(radius);
    // Without a name, or with an unknown one, the decal keeps the material its constructor looked
    // up.
    if (material && *material) decal->setMaterial(material);
    return decal;
}

int DecalMesh::getMesh(const Ptr<Mesh>& mesh) const {
    if (!mesh) {
        Log::error("DecalMesh::getMesh(): no mesh");
        return 0;
    }
    detail::MeshAccess::copy(*mesh_, *mesh);
    return 1;
}

int DecalMesh::saveXml(const Ptr<Xml>& xml) const {
    if (!Decal::saveXml(xml)) return 0;
    // Only the path is written, not the vertices.
    xml->addChild("mesh_name")->setData(meshName_.c_str());
    return 1;
}

bool DecalMesh::loadKind(const Xml& xml) {
    bool whole = Decal::loadKind(xml);
    const char* path = detail::childData(xml, "mesh_name");
    if (path && *path) {
        // The path is kept even if the read below fails, so saving again does not lose it.
        meshName_ = path;
        if (!mesh_->load(path)) {
            Log::error("DecalMesh: can't read mesh \"%s\"", path);
            whole = false;
        }
        mesh_->createBounds();
        // The mesh object stays the same when its contents are replaced, so only a new revision
        // tells users of getDrawGeometry() about the change.
        revision_ = detail::nextDrawRevision();
    }
    return whole;
}

Ptr<Node> DecalMesh::copyKind() const {
    // The constructor gives the copy its own mesh and its own revision.
    Ptr<DecalMesh> copy = Ptr<DecalMesh>::adopt(new DecalMesh);
    detail::MeshAccess::copy(*mesh_, *copy->mesh_);
    copy->meshName_ = meshName_;
    copyDecalState(*copy);
    return copy;
}

}  // namespace Unigine
