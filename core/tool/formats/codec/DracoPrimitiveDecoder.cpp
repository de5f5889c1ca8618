/*
 * Turns a Draco-compressed triangle mesh into parallel lists of point values and a list of
 * triangles. The counts in the header are first held against the data's length and the caller's
 * bounds, and only then does the Draco library decode the mesh. The attributes are next copied out
 * point by point, followed by the faces. The first failing step ends the work with its status; the
 * output lists are written directly, so a failure during copying can leave some of them already
 * replaced.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include <draco/compression/decode.h>

#include "core/tool/formats/codec/DracoMeshCounts.h"
#include "core/tool/formats/codec/PrimitiveCodec.h"

namespace ZKSmartTool {
namespace {

using ygltf::SceneTriangle;
using ygltf::SceneVec2;
using ygltf::SceneVec3;

constexpr const char* kDecodeFailedMessage = "Failed to decode the input data";

// Draco converts bool components through C++ bool, which is undefined for a
// stored byte other than 0 and 1: these are read as bytes, any non-zero one as 1.
template <std::size_t N>
bool readBoolValue(const draco::PointAttribute& attribute, draco::AttributeValueIndex index,
                   std::array<float, N>& value) {
    // Components the attribute lacks stay 0, and those beyond N are ignored: a two-component
    // attribute read into three floats leaves the third at 0.
    value.fill(0.0f);
    const std::uint8_t* at = attribute.GetAddress(index);
    const int used = std::min<int>(attribute.num_components(), static_cast<int>(N));
    for (int component = 0; component < used; ++component, ++at) {
        // Checked for each component, before the byte is read, because the attribute's buffer may
        // end inside a value.
        if (!attribute.IsAddressValid(at)) return false;
        value[component] = *at != 0 ? 1.0f : 0.0f;
    }
    return true;
}

// One value per point, so that every list lines up with the positions; an
// absent or empty attribute leaves `values` empty. False when a value does not
// convert.
template <std::size_t N>
bool readValues(const draco::Mesh& mesh, const draco::PointAttribute* attribute,
                std::vector<std::array<float, N>>& values) {
    values.clear();
    if (!attribute || attribute->size() == 0) return true;
    values.resize(mesh.num_points());
    const bool bools = attribute->data_type() == draco::DT_BOOL;
    for (draco::PointIndex point(0); point < mesh.num_points(); ++point) {
        // Draco stores a repeated value once and maps points to it. If points 0 and 3 both map to
        // value 2, each gets its own copy here, which is what keeps the lists parallel.
        const draco::AttributeValueIndex index = attribute->mapped_index(point);
        std::array<float, N>& value = values[point.value()];
        if (bools ? !readBoolValue(*attribute, index, value) : !attribute->ConvertValue<float, N>(index, value.data()))
            return false;
    }
    return true;
}

// One whole number per point, rounded half away from zero.
bool readWholeNumbers(const draco::Mesh& mesh, const draco::PointAttribute* attribute, std::vector<float>& numbers) {
    std::vector<std::array<float, 1>> values;
    if (!readValues(mesh, attribute, values)) return false;
    numbers.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) numbers[i] = std::round(values[i][0]);
    return true;
}

// Corners address points, the index shared by every attribute list.
bool readTriangles(const draco::Mesh& mesh, std::vector<SceneTriangle>& triangles) {
    // Cleared before the face test, so a mesh without faces leaves an empty list rather than the
    // caller's old triangles.
    triangles.clear();
    if (mesh.num_faces() == 0) return false;
    triangles.resize(mesh.num_faces());
    for (draco::FaceIndex face(0); face < mesh.num_faces(); ++face) {
        const draco::Mesh::Face& corners = mesh.face(face);
        for (int corner = 0; corner < 3; ++corner) triangles[face.value()][corner] = corners[corner].value();
    }
    return true;
}

// The header's counts within what the data's length and the bounds allow.
Status checkCounts(const void* data, std::int32_t length, const DracoPrimitiveBounds& bounds) {
    const Result<DracoMeshCounts> counts = ReadDracoMeshCounts(data, length);
    if (!counts) return counts.status();
    // A 64-bit length keeps the products below from wrapping. A negative length cannot get here,
    // since reading the counts has already failed for it.
    const std::uint64_t bytes = static_cast<std::uint64_t>(length);
    const std::string faces = std::to_string(counts->faces) + " triangles";
    const std::string vertices = std::to_string(counts->vertices) + " vertices";
    const std::string ofBytes = " in " + std::to_string(length) + " bytes of Draco data";
    // For 100 bytes of data the limits are 25600 triangles and 12800 vertices; a count equal to
    // its limit still passes.
    if (counts->faces > bytes * kDracoMostTrianglesPerByte) return Status::Failure(faces + ofBytes);
    if (counts->vertices > bytes * kDracoMostVerticesPerByte) return Status::Failure(vertices + ofBytes);
    // The bound is an upper limit only: a mesh with fewer triangles than the indices give is
    // accepted.
    if (bounds.triangles && counts->faces > bounds.triangles)
        return Status::Failure("Draco data of " + faces + " where the indices give " +
                               std::to_string(bounds.triangles));
    if (bounds.points && counts->vertices > bounds.points)
        return Status::Failure("Draco data of " + vertices + " where the positions give " +
                               std::to_string(bounds.points));
    return Status();
}

// Asks for the geometry type before decoding, so that a point cloud is refused without being
// decoded. The buffer refers to the caller's bytes and does not copy them, so they must stay in
// place until the mesh is returned.
Result<std::unique_ptr<draco::Mesh>> decodeMesh(const void* data, std::int32_t length) {
    draco::DecoderBuffer buffer;
    buffer.Init(static_cast<const char*>(data), static_cast<std::size_t>(length));
    auto type = draco::Decoder::GetEncodedGeometryType(&buffer);
    if (!type.ok()) return Status::Failure(type.status().error_msg_string());
    if (type.value() != draco::TRIANGULAR_MESH) return Status::Failure(kDecodeFailedMessage);
    draco::Decoder decoder;
    auto decoded = decoder.DecodeMeshFromBuffer(&buffer);
    if (!decoded.ok()) return Status::Failure(decoded.status().error_msg_string());
    std::unique_ptr<draco::Mesh> mesh = std::move(decoded).value();
    if (!mesh) return Status::Failure(kDecodeFailedMessage);
    return mesh;
}

}  // namespace

Status DecodeDracoPrimitive(const void* data, std::int32_t length, std::vector<SceneVec3>& positions,
                            std::vector<SceneVec2>& texcoords, std::vector<SceneVec3>& normals,
                            std::vector<float>& batchIds, std::vector<float>& materialIds,
                            std::vector<SceneTriangle>& triangles, const DracoPrimitiveBounds& bounds) {
    if (!data || length < 0) return Status::Failure("no Draco data");
    // Must stay ahead of decodeMesh, which allocates according to the same header counts.
    if (Status counts = checkCounts(data, length, bounds); !counts) return counts;
    const Result<std::unique_ptr<draco::Mesh>> decoded = decodeMesh(data, length);
    if (!decoded) return decoded.status();
    // `decoded` keeps ownership, so this pointer and the attributes taken from it hold until the
    // function returns.
    const draco::Mesh* mesh = decoded.value().get();
    const draco::PointAttribute* positionAttribute = mesh->GetNamedAttribute(draco::GeometryAttribute::POSITION);
    // Tested here because readValues treats a missing or empty attribute as success, which is
    // right for the optional lists but not for positions.
    if (!positionAttribute || positionAttribute->size() == 0) return Status::Failure("Draco mesh without positions");
    if (!readValues(*mesh, positionAttribute, positions) ||
        !readValues(*mesh, mesh->GetNamedAttribute(draco::GeometryAttribute::TEX_COORD), texcoords) ||
        !readValues(*mesh, mesh->GetNamedAttribute(draco::GeometryAttribute::NORMAL), normals) ||
        !readWholeNumbers(*mesh, mesh->GetNamedAttribute(draco::GeometryAttribute::GENERIC, 0), batchIds) ||
        !readWholeNumbers(*mesh, mesh->GetNamedAttribute(draco::GeometryAttribute::GENERIC, 1), materialIds)) {
        return Status::Failure("Draco attribute value that does not convert");
    }
    if (!readTriangles(*mesh, triangles)) return Status::Failure("Draco mesh without faces");
    return Status();
}

}  // namespace ZKSmartTool
