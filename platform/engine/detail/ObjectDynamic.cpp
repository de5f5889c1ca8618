/*
 * Stores vertices and indices that calling code writes directly: one flat float array, cut into
 * vertices by a format of float attributes, and one index list. The format comes first, since
 * setVertexFormat() fixes the stride by which the other vertex methods find their floats, and it
 * empties the vertices. Drawing gets pointers to the live arrays along with a revision number,
 * while hit tests walk the same arrays and count only in triangle mode.
 */
#include <algorithm>

#include "platform/engine/Objects.h"
#include "platform/engine/detail/SegmentTriangle.h"

namespace Unigine {

namespace {

constexpr int MAX_ATTRIBUTES = 16;
// The limit itself is allowed as an offset, so a vertex can reach 1024 / 4 + 4 = 260 floats.
constexpr int MAX_ATTRIBUTE_OFFSET = 1024;

}  // namespace

ObjectDynamic::ObjectDynamic() : Object(OBJECT_DYNAMIC) {}

Ptr<ObjectDynamic> ObjectDynamic::create(int) {
    Ptr<ObjectDynamic> object = Ptr<ObjectDynamic>::adopt(new ObjectDynamic);
    object->resetSurfaces({"dynamic"});
    return object;
}

int ObjectDynamic::setVertexFormat(const Attribute* attributes, int num) {
    if (!attributes || num < 1 || num > MAX_ATTRIBUTES) {
        Log::error("ObjectDynamic::setVertexFormat(): bad attribute count %d", num);
        return 0;
    }
    // All attributes are checked before any is stored, so a refused format leaves the old one and
    // its vertices in place.
    for (int i = 0; i < num; ++i) {
        const Attribute& a = attributes[i];
        if (a.type != TYPE_FLOAT || a.size < 1 || a.size > 4 || a.offset < 0 || a.offset % 4 ||
            a.offset > MAX_ATTRIBUTE_OFFSET) {
            Log::error("ObjectDynamic::setVertexFormat(): attribute %d is refused", i);
            return 0;
        }
    }
    attributes_.assign(attributes, attributes + num);
    // Floats written under the old stride would be cut at the wrong places, so they go; the
    // indices stay.
    vertices_.clear();
    return 1;
}

void ObjectDynamic::setSurfaceMode(int mode, int surface) {
    if (surface != 0 || mode < MODE_POINTS || mode > MODE_TRIANGLES) {
        Log::error("ObjectDynamic::setSurfaceMode(): bad mode %d or surface %d", mode, surface);
        return;
    }
    mode_ = mode;
}

int ObjectDynamic::getSurfaceMode(int surface) const {
    return surface == 0 ? mode_ : -1;
}

// The furthest end of an attribute, so gaps count too: three floats at byte 0 and three at byte 16
// give max(3, 7) = 7. Without a format it is 0, which getNumVertex() must not divide by.
size_t ObjectDynamic::stride() const {
    size_t floats = 0;
    for (const Attribute& a : attributes_) floats = std::max(floats, size_t(a.offset / 4 + a.size));
    return floats;
}

int ObjectDynamic::getNumVertex() const {
    const size_t floats = stride();
    return floats ? int(vertices_.size() / floats) : 0;
}

void ObjectDynamic::allocateVertex(int num) {
    if (num > 0) vertices_.reserve(size_t(num) * stride());
}

void ObjectDynamic::allocateIndices(int num) {
    if (num > 0) indices_.reserve(size_t(num));
}

bool ObjectDynamic::checkAttribute(int attribute, int size, const char* what) const {
    if (attribute >= 0 && attribute < getNumAttributes() && size >= 1 && size <= attributes_[size_t(attribute)].size)
        return true;
    Log::error("ObjectDynamic::%s(): bad attribute %d or size %d", what, attribute, size);
    return false;
}

int ObjectDynamic::addVertexFloat(int attribute, const float* values, int size) {
    if (!values || !checkAttribute(attribute, size, "addVertexFloat")) return -1;
    const int vertex = getNumVertex();
    // The check above proves that a format exists, so the stride is at least 1 and the new zeroed
    // floats make exactly one vertex, numbered by the count taken before.
    vertices_.resize(vertices_.size() + stride(), 0.0f);
    setVertexFloat(vertex, attribute, values, size);
    return vertex;
}

int ObjectDynamic::setVertexFloat(int vertex, int attribute, const float* values, int size) {
    if (!values || !checkAttribute(attribute, size, "setVertexFloat")) return 0;
    if (vertex < 0 || vertex >= getNumVertex()) {
        Log::error("ObjectDynamic::setVertexFloat(): bad vertex %d", vertex);
        return 0;
    }
    // The vertex start is counted in floats and the attribute offset in bytes, hence the division.
    // With fewer values than the attribute has components, the rest keep their contents.
    float* at = &vertices_[size_t(vertex) * stride() + size_t(attributes_[size_t(attribute)].offset / 4)];
    std::copy(values, values + size, at);
    return 1;
}

int ObjectDynamic::getVertexFloat(int vertex, int attribute, float* values, int size) const {
    if (!values || !checkAttribute(attribute, size, "getVertexFloat")) return 0;
    if (vertex < 0 || vertex >= getNumVertex()) {
        Log::error("ObjectDynamic::getVertexFloat(): bad vertex %d", vertex);
        return 0;
    }
    const float* at = &vertices_[size_t(vertex) * stride() + size_t(attributes_[size_t(attribute)].offset / 4)];
    std::copy(at, at + size, values);
    return 1;
}

void ObjectDynamic::addIndicesArray(const int* indices, int num) {
    if (indices && num > 0) indices_.insert(indices_.end(), indices, indices + num);
}

void ObjectDynamic::setIndicesArray(const int* indices, int num) {
    indices_.clear();
    addIndicesArray(indices, num);
}

int ObjectDynamic::getIndex(int num) const {
    if (num >= 0 && num < getNumIndices()) return indices_[size_t(num)];
    Log::error("ObjectDynamic::getIndex(): bad index number %d", num);
    return 0;
}

Math::BoundBox ObjectDynamic::getBoundBox(int surface) const {
    return surface == 0 ? box_ : Math::BoundBox();
}

detail::DrawGeometry ObjectDynamic::getDrawGeometry() const {
    detail::DrawGeometry geometry;
    geometry.revision = revision_;
    detail::DynamicVertices& drawn = geometry.dynamic;
    // These point at the object's own arrays, so they hold only while the object lives.
    drawn.vertices = &vertices_;
    drawn.indices = &indices_;
    drawn.stride = int(stride());
    drawn.mode = mode_;
    for (int a = 0; a < detail::DynamicVertices::NUM_ATTRIBUTES && a < getNumAttributes(); ++a) {
        drawn.offsets[a] = attributes_[size_t(a)].offset / 4;
        drawn.sizes[a] = attributes_[size_t(a)].size;
    }
    return geometry;
}

Math::vec3 ObjectDynamic::position(int vertex) const {
    // Components the attribute lacks stay 0, so a two-float position lies in the plane z = 0.
    float xyz[3] = {0, 0, 0};
    const int size = std::min(3, attributes_[0].size);
    std::copy_n(&vertices_[size_t(vertex) * stride() + size_t(attributes_[0].offset / 4)], size, xyz);
    return {xyz[0], xyz[1], xyz[2]};
}

int ObjectDynamic::intersectSurface(int surface, const Math::vec3& p0, const Math::vec3& p1, Math::vec3* point,
                                    Math::vec3* normal, int* index, int*) const {
    if (surface != 0 || mode_ != MODE_TRIANGLES || attributes_.empty()) return 0;
    const int vertices = getNumVertex();
    const Math::vec3 direction = p1 - p0;
    // t runs from 0 at p0 to 1 at p1, so 2 lies beyond the segment: the first hit replaces it, and
    // the final test reads it as no hit.
    float nearest = 2.0f;
    // Stops at the last whole triple: with 7 indices, i takes 0 and 3, and the seventh is ignored.
    for (size_t i = 0; i + 2 < indices_.size(); i += 3) {
        const int a = indices_[i], b = indices_[i + 1], c = indices_[i + 2];
        // Indices are stored unchecked, so a triangle naming a missing vertex is skipped before
        // position() reads it.
        if (a < 0 || b < 0 || c < 0 || a >= vertices || b >= vertices || c >= vertices) continue;
        const Math::vec3 va = position(a), vb = position(b), vc = position(c);
        float t = 0.0f;
        if (!detail::segmentHitsTriangle(p0, direction, va, vb, vc, t) || t >= nearest) continue;
        nearest = t;
        if (point) *point = p0 + direction * t;
        if (normal) *normal = Math::normalize(Math::cross(vb - va, vc - va));
        if (index) *index = int(i);
    }
    return nearest <= 1.0f;
}

Ptr<Node> ObjectDynamic::copyKind() const {
    // revision_ isn't copied: the copy keeps the number drawn at its own construction.
    Ptr<ObjectDynamic> copy = Ptr<ObjectDynamic>::adopt(new ObjectDynamic);
    copy->attributes_ = attributes_;
    copy->vertices_ = vertices_;
    copy->indices_ = indices_;
    copy->box_ = box_;
    copy->mode_ = mode_;
    copyObjectState(*copy);
    return copy;
}

}  // namespace Unigine
