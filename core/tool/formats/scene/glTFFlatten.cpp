/*
 * Turns glTF primitives into flat scene vertex and index lists, and a node's properties into one
 * matrix. FlattenPrimitive appends the attributes first, because the number of positions then held
 * bounds the vertex numbers it accepts. It then gives appendTopology either the values of the
 * index accessor or the plain sequence 0, 1, 2 and so on. Results go straight into the lists of
 * the scene primitive, so they stay there when a later accessor fails. GetNodeTransform is
 * independent of this and reads only the node.
 */
#include "core/tool/formats/scene/glTFFlatten.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "core/tool/formats/gltf/glTFAccessorView.h"
#include "core/tool/formats/scene/SceneTransforms.h"

namespace ygltf {
namespace {

// Appends count elements, each the first min(components, N) components read
// over a start value.
template <typename Element, typename Read>
void appendElements(const glTFAccessorView& view, const Element& start, std::vector<Element>& list, Read read) {
    // The smaller count guards both sides: components the accessor lacks keep their start value,
    // and components beyond the element's size are ignored. Two components read over {0, 0, 0}
    // leave the third at 0.
    const int used = std::min<int>(view.components(), static_cast<int>(start.size()));
    list.reserve(list.size() + static_cast<std::size_t>(view.count()));
    for (int element = 0; element < view.count(); ++element) {
        Element value = start;
        for (int component = 0; component < used; ++component) value[component] = read(element, component);
        list.push_back(value);
    }
}

template <typename Element>
void appendFloats(const glTFAccessorView& view, const Element& start, std::vector<Element>& list) {
    appendElements(view, start, list, [&view](int e, int c) { return view.GetFloat(e, c); });
}

template <typename Element>
void appendInts(const glTFAccessorView& view, const Element& start, std::vector<Element>& list) {
    appendElements(view, start, list, [&view](int e, int c) { return view.GetInt(e, c); });
}

// Scalar lists of floats: `read` gives component 0 of an element.
template <typename Read>
void appendScalars(const glTFAccessorView& view, std::vector<float>& list, Read read) {
    list.reserve(list.size() + static_cast<std::size_t>(view.count()));
    for (int element = 0; element < view.count(); ++element) list.push_back(read(element));
}

void appendAttribute(const std::string& name, const glTFAccessorView& view, ScenePrimitive& scene) {
    // A name that matches no branch adds nothing and is not an error. Set 0 of texture coordinates
    // and colours is accepted with or without its suffix.
    if (name == "POSITION") {
        appendFloats(view, SceneVec3{0, 0, 0}, scene.positions);
    } else if (name == "NORMAL") {
        appendFloats(view, SceneVec3{0, 0, 0}, scene.normals);
    } else if (name == "TEXCOORD" || name == "TEXCOORD_0") {
        appendFloats(view, SceneVec2{0, 0}, scene.texcoords);
    } else if (name == "TEXCOORD_1") {
        appendFloats(view, SceneVec2{0, 0}, scene.texcoords1);
    } else if (name == "COLOR" || name == "COLOR_0") {
        // The fourth value starts at 1 so that a three-component colour comes out opaque: (0.2,
        // 0.4, 0.6) becomes (0.2, 0.4, 0.6, 1).
        appendFloats(view, SceneVec4{0, 0, 0, 1}, scene.colors);
    } else if (name == "TANGENT") {
        appendFloats(view, SceneVec4{0, 0, 0, 0}, scene.tangents);
    } else if (name == "WEIGHTS_0") {
        appendFloats(view, SceneVec4{0, 0, 0, 0}, scene.skinWeights);
    } else if (name == "JOINTS_0") {
        appendInts(view, SceneJoints{0, 0, 0, 0}, scene.skinJoints);
    } else if (name == "RADIUS") {
        appendScalars(view, scene.radius, [&view](int e) { return view.GetFloat(e, 0); });
    } else if (name == "_BATCHID") {
        // The id is read as an integer and then stored as a float, which holds every whole number
        // exactly only up to 16777216.
        appendScalars(view, scene.batchIds, [&view](int e) { return static_cast<float>(view.GetInt(e, 0)); });
    } else if (name == "_MATERIALID") {
        appendScalars(view, scene.materialIds, [&view](int e) { return static_cast<float>(view.GetInt(e, 0)); });
    }
}

// The index lists of a mode over `count` vertex references; vertex(k) gives
// the k-th reference. A point, line or triangle naming a vertex outside
// [0, vertexCount) is left out.
template <typename Vertex>
void appendTopology(glTFMeshPrimitiveMode mode, int count, int vertexCount, Vertex vertex, ScenePrimitive& scene) {
    // The test runs on signed values, so a negative number is refused before the cast in
    // `triangle` could turn it into a huge unsigned index.
    auto held = [vertexCount](int v) { return v >= 0 && v < vertexCount; };
    auto point = [&](int k) {
        const int v = vertex(k);
        if (held(v)) scene.points.push_back(v);
    };
    auto line = [&](int a, int b) {
        const int va = vertex(a), vb = vertex(b);
        if (held(va) && held(vb)) scene.lines.push_back(SceneLine{va, vb});
    };
    auto triangle = [&](int a, int b, int c) {
        const int va = vertex(a), vb = vertex(b), vc = vertex(c);
        if (held(va) && held(vb) && held(vc))
            scene.triangles.push_back(SceneTriangle{static_cast<std::uint32_t>(va), static_cast<std::uint32_t>(vb),
                                                    static_cast<std::uint32_t>(vc)});
    };
    switch (mode) {
        case glTFMeshPrimitiveMode::NotSet:
        case glTFMeshPrimitiveMode::Points:
            scene.points.reserve(scene.points.size() + count);
            for (int k = 0; k < count; ++k) point(k);
            break;
        case glTFMeshPrimitiveMode::Lines:
            // Only this mode touches the scene mode; loops and strips fill the same line list and
            // leave it as it was.
            scene.mode = 1;
            scene.lines.reserve(scene.lines.size() + count / 2);
            // An unpaired last reference is dropped: five references give the lines (0, 1) and (2,
            // 3).
            for (int k = 0; k + 1 < count; k += 2) line(k, k + 1);
            break;
        case glTFMeshPrimitiveMode::LineLoop:
            // Without this exit a single reference would give a line from a vertex to itself, and
            // an empty list would ask for reference -1.
            if (count < 2) break;
            scene.lines.reserve(scene.lines.size() + count);
            for (int k = 1; k < count; ++k) line(k - 1, k);
            // Closes the loop: four references give 0-1, 1-2, 2-3 and then 3-0.
            line(count - 1, 0);
            break;
        case glTFMeshPrimitiveMode::LineStrip:
            // With no references the size below would wrap around as an unsigned number, and
            // reserve would throw on an empty list.
            if (count < 2) break;
            scene.lines.reserve(scene.lines.size() + count - 1);
            for (int k = 1; k < count; ++k) line(k - 1, k);
            break;
        case glTFMeshPrimitiveMode::Triangles:
            scene.triangles.reserve(scene.triangles.size() + count / 3);
            // One or two references left over at the end form no triangle, so seven references
            // give two.
            for (int k = 0; k + 2 < count; k += 3) triangle(k, k + 1, k + 2);
            break;
        case glTFMeshPrimitiveMode::TriangleStrip:
            if (count < 3) break;
            scene.triangles.reserve(scene.triangles.size() + count - 2);
            // Every second triangle swaps its last two corners to keep the winding.
            for (int k = 2; k < count; ++k) {
                // Four references give (0, 1, 2) for k = 2 and (1, 3, 2) for k = 3.
                if (k % 2 == 0)
                    triangle(k - 2, k - 1, k);
                else
                    triangle(k - 2, k, k - 1);
            }
            break;
        case glTFMeshPrimitiveMode::TriangleFan:
            if (count < 3) break;
            scene.triangles.reserve(scene.triangles.size() + count - 2);
            // Reference 0 is the corner shared by the whole fan: four references give (0, 1, 2)
            // and (0, 2, 3).
            for (int k = 2; k < count; ++k) triangle(0, k - 1, k);
            break;
    }
}

}  // namespace

Status FlattenPrimitive(const glTF& document, const glTFMeshPrimitive& primitive, ScenePrimitive& scenePrimitive) {
    for (const auto& [name, index] : primitive.attributes) {
        const Result<glTFAccessor*> accessor = document.find<glTFAccessor>(index);
        // A failed lookup ends the call, while a null accessor with a good status only skips this
        // attribute.
        if (!accessor) return accessor.status();
        if (!accessor.value()) continue;
        const Result<glTFAccessorView> view = glTFAccessorView::Open(document, *accessor.value());
        if (!view) return view.status();
        if (view->valid()) appendAttribute(name, view.value(), scenePrimitive);
    }
    // Must be counted after the attribute loop, so that the bound includes the positions just
    // appended. With no positions at all the bound is 0 and every point, line or triangle is left
    // out.
    const int vertexCount = static_cast<int>(scenePrimitive.positions.size());
    const Result<glTFAccessor*> indices = document.find<glTFAccessor>(primitive.indices);
    if (!indices) return indices.status();
    if (!indices.value()) {
        appendTopology(primitive.mode, vertexCount, vertexCount, [](int k) { return k; }, scenePrimitive);
        return Status();
    }
    const Result<glTFAccessorView> view = glTFAccessorView::Open(document, *indices.value());
    if (!view) return view.status();
    const glTFAccessorView& indexView = view.value();
    // A view that is not valid counts as empty, so no index is read from it; the Lines mode still
    // sets the scene mode.
    const int indexCount = indexView.valid() ? indexView.count() : 0;
    appendTopology(primitive.mode, indexCount, vertexCount, [&indexView](int k) { return indexView.GetInt(k, 0); },
                   scenePrimitive);
    return Status();
}

SceneMatrix GetNodeTransform(const glTFNode& node) {
    SceneMatrix translation = kSceneIdentityMatrix;
    // In column-major order the translation sits in elements 12 to 14.
    std::copy(node.translation.begin(), node.translation.end(), translation.begin() + 12);
    SceneMatrix scale = kSceneIdentityMatrix;
    // The steps of 5 reach the diagonal elements 0, 5 and 10.
    for (int axis = 0; axis < 3; ++axis) scale[5 * axis] = node.scale[axis];
    const SceneMatrix rotation = RotationMatrix(node.rotation);
    SceneMatrix matrix;
    std::copy(node.matrix.begin(), node.matrix.end(), matrix.begin());
    // With column vectors the rightmost factor acts first: the node's matrix, then scale, rotation
    // and translation. Given an identity matrix, no rotation, scale 2 and translation 3 along x,
    // the point x = 1 goes to 2 and then to 5.
    return MultiplyMatrix(MultiplyMatrix(MultiplyMatrix(translation, rotation), scale), matrix);
}

}  // namespace ygltf
