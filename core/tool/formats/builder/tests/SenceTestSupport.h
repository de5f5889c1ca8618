/*
 * Supplies test data and a way to check results: MakeStrip builds a small triangle mesh in memory,
 * MapOf files such a mesh under one material, and ReadScene loads a written glTF file back as a
 * scene model. Reading passes through parsing, buffer loading and scene conversion in that order,
 * and a failure at any of these gives null.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/tool/formats/gltf/glTFBuffers.h"
#include "core/tool/formats/gltf/glTFFile.h"
#include "core/tool/formats/scene/SceneReader.h"
#include "core/tool/geometry/GeoToolMaps.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "testing/TempDir.h"

namespace sencetest {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKIM::GeometryModelResource::SZKIMTexCoord;
using ZKSmartPyramid::MatMap;
using ZKSmartPyramid::SZKTLMat;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

// A strip of `count` / 2 quads along x in the z = 0 plane, with normals +z and uvs.
inline SZKLGZkgGeoTrangle MakeStrip(int count, double shift = 0.0)
{
    SZKLGZkgGeoTrangle set;
    for (int i = 0; i < count; ++i) {
        // Integer division pairs the vertices: 0 and 1 stand at x = shift, 2 and 3 at x = shift +
        // 1. The shift moves positions only, so shifted strips keep equal uvs.
        set.positions.emplace_back(shift + i / 2, i % 2, 0.0);
        set.normals.emplace_back(0.0, 0.0, 1.0);
        set.uvs.push_back({static_cast<double>(i / 2), static_cast<double>(i % 2)});
    }
    // Neighbouring triangles share two vertices: a count of 4 gives 0 1 2 and 1 2 3, and a count
    // below 3 gives none.
    for (int i = 0; i + 2 < count; ++i) {
        set.indices.push_back(i);
        set.indices.push_back(i + 1);
        set.indices.push_back(i + 2);
    }
    return set;
}

inline MatMap MapOf(const SZKTLMat& mat, const SZKLGZkgGeoTrangle& set)
{
    MatMap map;
    map[mat].AddGeoTrangle(set);
    return map;
}

// The scene model of a written file, with its buffers loaded.
inline std::unique_ptr<ygltf::SceneGroup> ReadScene(const std::wstring& file)
{
    const std::string path = CZKTLStrTool::CvtWStrToUtf8(file);
    std::wstring extension = CZKTLFileTool::GetExtName(file);
    // Lowering the case first lets ".GLTF" take the text reader too; every other extension goes to
    // the binary reader.
    CZKTLStrTool::MakeLower(extension);
    ygltf::Result<std::unique_ptr<ygltf::glTF>> read =
        extension == L".gltf" ? ygltf::ReadGltfText(path) : ygltf::ReadGltfBinaryFile(path);
    if (!read || !ygltf::ResolveBuffers(*read.value(), ygltf::DirectoryOfPath(path), false))
        return nullptr;
    ygltf::Result<std::unique_ptr<ygltf::SceneGroup>> scene = ygltf::GltfToScene(*read.value());
    return scene ? std::move(scene).value() : nullptr;
}

}  // namespace sencetest
