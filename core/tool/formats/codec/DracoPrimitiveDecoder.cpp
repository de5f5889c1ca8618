#include <cmath>
#include <iostream>
#include <memory>

#include <draco/compression/decode.h>

#include "core/tool/formats/codec/PrimitiveCodec.h"

namespace ZKSmartTool {
namespace {

using ygltf::SceneTriangle;
using ygltf::SceneVec2;
using ygltf::SceneVec3;

constexpr const char* kDecodeFailedMessage = "Failed to decode the input data";

// Replaces `values` by the attribute's distinct values; an absent or empty
// attribute leaves them empty. False when a value does not convert.
template <std::size_t N>
bool readValues(const draco::PointAttribute* attribute, std::vector<std::array<float, N>>& values) {
    values.clear();
    if (!attribute || attribute->size() == 0) return true;
    values.resize(attribute->size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!attribute->ConvertValue<float, N>(draco::AttributeValueIndex(static_cast<std::uint32_t>(i)),
                                               values[i].data()))
            return false;
    }
    return true;
}

// One whole number per value, rounded half away from zero.
bool readWholeNumbers(const draco::PointAttribute* attribute, std::vector<float>& numbers) {
    std::vector<std::array<float, 1>> values;
    if (!readValues(attribute, values)) return false;
    numbers.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) numbers[i] = std::round(values[i][0]);
    return true;
}

bool readTriangles(const draco::Mesh& mesh, const draco::PointAttribute& positions,
                   std::vector<SceneTriangle>& triangles) {
    triangles.clear();
    if (mesh.num_faces() == 0) return false;
    triangles.resize(mesh.num_faces());
    for (draco::FaceIndex face(0); face < mesh.num_faces(); ++face) {
        const draco::Mesh::Face& corners = mesh.face(face);
        for (int corner = 0; corner < 3; ++corner)
            triangles[face.value()][corner] = positions.mapped_index(corners[corner]).value();
    }
    return true;
}

std::unique_ptr<draco::Mesh> decodeMesh(const void* data, std::int32_t length) {
    draco::DecoderBuffer buffer;
    buffer.Init(static_cast<const char*>(data), static_cast<std::size_t>(length));
    auto type = draco::Decoder::GetEncodedGeometryType(&buffer);
    if (!type.ok()) {
        std::cout << type.status().error_msg_string() << std::endl;
        return nullptr;
    }
    if (type.value() != draco::TRIANGULAR_MESH) {
        std::cout << kDecodeFailedMessage << std::endl;
        return nullptr;
    }
    draco::Decoder decoder;
    auto decoded = decoder.DecodeMeshFromBuffer(&buffer);
    if (!decoded.ok()) {
        std::cout << decoded.status().error_msg_string() << std::endl;
        return nullptr;
    }
    std::unique_ptr<draco::Mesh> mesh = std::move(decoded).value();
    if (!mesh) std::cout << kDecodeFailedMessage << std::endl;
    return mesh;
}

}  // namespace

bool DecodeDracoPrimitive(const void* data, std::int32_t length, std::vector<SceneVec3>& positions,
                          std::vector<SceneVec2>& texcoords, std::vector<SceneVec3>& normals,
                          std::vector<float>& batchIds, std::vector<float>& materialIds,
                          std::vector<SceneTriangle>& triangles) {
    if (!data || length < 0) return false;
    const std::unique_ptr<draco::Mesh> mesh = decodeMesh(data, length);
    if (!mesh) return false;
    const draco::PointAttribute* positionAttribute = mesh->GetNamedAttribute(draco::GeometryAttribute::POSITION);
    if (!positionAttribute || positionAttribute->size() == 0) return false;
    return readValues(positionAttribute, positions) &&
           readValues(mesh->GetNamedAttribute(draco::GeometryAttribute::TEX_COORD), texcoords) &&
           readValues(mesh->GetNamedAttribute(draco::GeometryAttribute::NORMAL), normals) &&
           readWholeNumbers(mesh->GetNamedAttribute(draco::GeometryAttribute::GENERIC, 0), batchIds) &&
           readWholeNumbers(mesh->GetNamedAttribute(draco::GeometryAttribute::GENERIC, 1), materialIds) &&
           readTriangles(*mesh, *positionAttribute, triangles);
}

}  // namespace ZKSmartTool
