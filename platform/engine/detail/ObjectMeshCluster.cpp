/*
 * Repeats one mesh at many transforms and handles boxes, hits, saving and loading for the whole
 * set. Instance transforms are in the cluster's space, so box and hit queries go through the
 * instances, leave the mesh part to ObjectMesh, and bring its result back through each transform.
 * An instance's number is its place in one list, in the order added or loaded.
 */
#include "platform/engine/Objects.h"
#include "platform/engine/detail/SceneBounds.h"
#include "platform/engine/detail/XmlValues.h"

namespace Unigine {

namespace {

// Three rows of four; the fourth row isn't stored.
constexpr int INSTANCE_NUMBERS = 12;

std::string formatInstance(const Math::mat4& transform) {
    std::string text;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            text += (row || column ? " " : "") + detail::formatDouble(transform.get(row, column));
    return text;
}

bool parseInstance(const char* text, Math::mat4& transform) {
    std::vector<float> numbers;
    std::string reason;
    if (!detail::parseFloatNumbers(text, INSTANCE_NUMBERS, numbers, reason)) return false;
    // Starting from the identity fills the fourth row, which the text doesn't hold. The number at
    // index 7 lands in row 1, column 3.
    transform = Math::mat4();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) transform.set(row, column, numbers[size_t(row * 4 + column)]);
    return true;
}

}  // namespace

Ptr<ObjectMeshCluster> ObjectMeshCluster::create(const char* path) {
    Ptr<ObjectMeshCluster> cluster = Ptr<ObjectMeshCluster>::adopt(new ObjectMeshCluster);
    if (path && *path) cluster->loadMesh(path);
    return cluster;
}

int ObjectMeshCluster::createMeshes(const Vector<Math::mat4>& transforms) {
    instances_.insert(instances_.end(), transforms.begin(), transforms.end());
    boundsChanged();
    return 1;
}

Math::mat4 ObjectMeshCluster::getMeshTransform(int num) const {
    if (num >= 0 && num < getNumMeshes()) return instances_[size_t(num)];
    Log::error("ObjectMeshCluster::getMeshTransform(): bad instance number %d", num);
    return {};
}

Math::BoundBox ObjectMeshCluster::getBoundBox(int surface) const {
    // This is the bare mesh's box in its own space; without instances it goes unused and the
    // default box is returned.
    const Math::BoundBox meshBox = ObjectMesh::getBoundBox(surface);
    Math::BoundBox box;
    for (const Math::mat4& instance : instances_) {
        const Math::WorldBoundBox placed = detail::transformBox(meshBox, Math::dmat4(instance));
        if (placed.isValid()) {
            box.expand(Math::vec3(placed.minimum));
            box.expand(Math::vec3(placed.maximum));
        }
    }
    return box;
}

int ObjectMeshCluster::intersectSurface(int surface, const Math::vec3& p0, const Math::vec3& p1, Math::vec3* point,
                                        Math::vec3* normal, int* index, int* instance) const {
    float nearest = 0.0f;
    int hit = 0;
    for (size_t i = 0; i < instances_.size(); ++i) {
        const Math::mat4& transform = instances_[i];
        // Moving the segment into the instance's space lets the one mesh search serve each
        // instance.
        const Math::mat4 toInstance = Math::inverse(transform);
        Math::vec3 localPoint, localNormal;
        int localIndex = -1;
        if (!ObjectMesh::intersectSurface(surface, toInstance * p0, toInstance * p1, &localPoint, &localNormal,
                                          &localIndex, nullptr))
            continue;
        // Distances are compared in the cluster's space, because a scaled instance measures
        // differently: 1 unit inside an instance scaled by 3 is 3 units here.
        const Math::vec3 placed = transform * localPoint;
        const float distance = Math::length(placed - p0);
        // At equal distance the earlier instance stays, and the caller's outputs are written only
        // for a nearer hit.
        if (hit && distance >= nearest) continue;
        hit = 1;
        nearest = distance;
        if (point) *point = placed;
        // The inverse transpose keeps normals at right angles to a stretched surface: with x
        // doubled, (1, 1, 0) becomes (0.5, 1, 0) before normalizing.
        if (normal) *normal = Math::normalize(Math::transpose(Math::inverse(Math::mat3(transform))) * localNormal);
        if (index) *index = localIndex;
        if (instance) *instance = int(i);
    }
    return hit;
}

int ObjectMeshCluster::saveXml(const Ptr<Xml>& xml) const {
    if (!ObjectMesh::saveXml(xml)) return 0;
    for (const Math::mat4& transform : instances_) xml->addChild("instance")->setData(formatInstance(transform).c_str());
    return 1;
}

bool ObjectMeshCluster::loadKind(const Xml& xml) {
    bool whole = ObjectMesh::loadKind(xml);
    for (int i = 0; i < xml.getNumChildren(); ++i) {
        const Ptr<Xml> child = xml.getChild(i);
        if (std::string(child->getName()) != "instance") continue;
        Math::mat4 transform;
        // One bad instance makes the result false but doesn't stop the rest; with the second of
        // three bad, the third gets number 1.
        if (parseInstance(child->getData(), transform))
            instances_.push_back(transform);
        else
            whole = false;
    }
    return whole;
}

Ptr<Node> ObjectMeshCluster::copyKind() const {
    Ptr<ObjectMeshCluster> copy = Ptr<ObjectMeshCluster>::adopt(new ObjectMeshCluster);
    copyMeshObject(*copy);
    copy->instances_ = instances_;
    return copy;
}

}  // namespace Unigine
