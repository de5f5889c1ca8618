#pragma once

#include <vector>

#include "platform/engine/Objects.h"

namespace Unigine {

// An object whose vertices and indices code writes directly, in a vertex
// format of float attributes; one surface. Attribute 0 holds positions, which
// triangle surfaces are hit by; drawing reads 1 as point size, 2 as normal and
// 3 as patch id. Never written to node files.
class ObjectDynamic : public Object {
public:
    enum { IMMUTABLE_VERTEX = 1, DYNAMIC_VERTEX = 2, DYNAMIC_INDICES = 4 };
    enum { MODE_POINTS = 0, MODE_LINES = 1, MODE_TRIANGLES = 2 };
    enum { TYPE_FLOAT = 1 };
    struct Attribute {
        int offset;  // bytes from the vertex start, a multiple of 4
        int type;    // TYPE_FLOAT
        int size;    // components, 1-4
    };

    static Ptr<ObjectDynamic> create(int flags = 0);
    static Ptr<ObjectDynamic> cast(const Ptr<Node>& node) { return node.dynamicAs<ObjectDynamic>(); }

    // Refused (logged) unless every attribute is a float of 1-4 components at a
    // 4-byte offset; the vertices are emptied.
    int setVertexFormat(const Attribute* attributes, int num);
    int getNumAttributes() const { return int(attributes_.size()); }
    void setSurfaceMode(int mode, int surface);
    int getSurfaceMode(int surface) const;

    void allocateVertex(int num);
    void allocateIndices(int num);
    void clearVertex() { vertices_.clear(); }
    void clearIndices() { indices_.clear(); }
    int getNumVertex() const;
    int getNumIndices() const { return int(indices_.size()); }
    // Appends a vertex holding the values in the attribute (others 0); its number, -1 when refused.
    int addVertexFloat(int attribute, const float* values, int size);
    int setVertexFloat(int vertex, int attribute, const float* values, int size);
    int getVertexFloat(int vertex, int attribute, float* values, int size) const;
    void addIndex(int index) { indices_.push_back(index); }
    void addIndicesArray(const int* indices, int num);
    void setIndicesArray(const int* indices, int num);
    int getIndex(int num) const;
    void setBoundBox(const Math::BoundBox& box) {
        box_ = box;
        boundsChanged();
    }
    // Drawing shows the vertices and indices as the last flush left them.
    void flushVertex() { revision_ = detail::nextDrawRevision(); }
    void flushIndices() { revision_ = detail::nextDrawRevision(); }

    Math::BoundBox getBoundBox(int surface) const override;
    using Object::getBoundBox;
    int saveXml(const Ptr<Xml>&) const override { return 0; }
    detail::DrawGeometry getDrawGeometry() const override;

protected:
    ObjectDynamic();
    Ptr<Node> copyKind() const override;
    int intersectSurface(int surface, const Math::vec3& p0, const Math::vec3& p1, Math::vec3* point,
                         Math::vec3* normal, int* index, int* instance) const override;

private:
    // Floats of one vertex.
    size_t stride() const;
    bool checkAttribute(int attribute, int size, const char* what) const;
    Math::vec3 position(int vertex) const;

    std::vector<Attribute> attributes_;
    std::vector<float> vertices_;
    std::vector<int> indices_;
    Math::BoundBox box_;
    int mode_ = MODE_TRIANGLES;
    uint64_t revision_ = detail::nextDrawRevision();
};

}  // namespace Unigine
