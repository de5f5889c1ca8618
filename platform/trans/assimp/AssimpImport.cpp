// Reads a 3D file through Assimp: the Assimp library's C entry, which
// ZKSmartTrans resolves by name.
#include "platform/trans/assimp/api/AssimpImport.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <utility>
#include <vector>

#include "platform/geomodel/CZKIMStringAlgorithm.h"
#include "platform/trans/assimp/detail/MaterialAttr.h"
#include "platform/trans/assimp/detail/SceneFrame.h"
#include "platform/trans/assimp/detail/TextureStreams.h"

namespace ZKSmartTrans {

namespace {

using ZKIM::ALGORITHM::CZKIMStringAlgorithm;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartZkg::SZKLGZkgAttr;
using ZKSmartZkg::SZKLGZkgComp;
using ZKSmartZkg::SZKLGZkgCompGeo;
using ZKSmartZkg::SZKLGZkgGeoTrangle;
using ZKSmartZkg::SZKLGZkgSubGeo;

// Joining identical vertices after normals are generated keeps hard edges apart.
constexpr unsigned kPostProcess =
    aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_GenSmoothNormals | aiProcess_SortByPType;
// Generated normals are smoothed only between faces closer than this in direction.
constexpr float kSmoothingAngleDegrees = 60.0f;

// One mesh as a node places it.
struct Placement
{
    // Owned by the importer's scene and valid only as long as the importer lives.
    const aiMesh* mesh = nullptr;
    CZKIMTransf transf;
};

// Both store rows one after the other, the translation in the last column.
CZKIMTransf toTransf(const aiMatrix4x4& matrix)
{
    // Assimp's numbers are copied one by one into doubles, as the native matrix takes them.
    std::array<double, 16> values;
    std::copy(matrix[0], matrix[0] + 16, values.begin());
    CZKIMTransf transf;
    transf.SetCADMatrixData(values.data());
    return transf;
}

// Every mesh of every node with the node's transform in scene coordinates,
// depth first in child order.
std::vector<Placement> placedMeshes(const aiScene& scene)
{
    std::vector<Placement> placements;
    std::vector<std::pair<const aiNode*, CZKIMTransf>> pending;
    if (scene.mRootNode != nullptr)
        pending.emplace_back(scene.mRootNode, CZKIMTransf());
    while (!pending.empty()) {
        // Bound to a copy: a reference into the vector would dangle after pop_back.
        const auto [node, parent] = pending.back();
        pending.pop_back();
        // The left factor acts first: the node's own transform, then that of its parents.
        const CZKIMTransf world = toTransf(node->mTransformation) * parent;
        for (unsigned i = 0; i < node->mNumMeshes; ++i) {
            const unsigned index = node->mMeshes[i];
            // A bad mesh index in the file is passed over and does not fail the import.
            if (index < scene.mNumMeshes && scene.mMeshes[index] != nullptr)
                placements.push_back(Placement{scene.mMeshes[index], world});
        }
        // The stack hands out the last entry first, so children are pushed in reverse: for A and
        // B, B goes in before A and A is visited first.
        for (unsigned i = node->mNumChildren; i-- > 0;)
            pending.emplace_back(node->mChildren[i], world);
    }
    return placements;
}

// Only faces of three corners count, the same test by which placedTriangles picks its faces.
std::uint64_t triangleCount(const aiMesh& mesh)
{
    return static_cast<std::uint64_t>(std::count_if(mesh.mFaces, mesh.mFaces + mesh.mNumFaces,
                                                    [](const aiFace& face) { return face.mNumIndices == 3; }));
}

// Takes the determinant of the upper left 3x3 part; translation has no say. Scaling by (-1, 1, 1)
// gives -1, a mirror, while (-1, -1, 1) gives 1, which is a plain half turn.
bool isMirror(const CZKIMTransf& t)
{
    const double det = t.At(0, 0) * (t.At(1, 1) * t.At(2, 2) - t.At(1, 2) * t.At(2, 1)) -
                       t.At(0, 1) * (t.At(1, 0) * t.At(2, 2) - t.At(1, 2) * t.At(2, 0)) +
                       t.At(0, 2) * (t.At(1, 0) * t.At(2, 1) - t.At(1, 1) * t.At(2, 0));
    return det < 0.0;
}

// The triangles of a mesh moved by `transf`; a mirroring transform gets its
// triangles turned round so that they keep facing outwards.
SZKLGZkgGeoTrangle placedTriangles(const aiMesh& mesh, const CZKIMTransf& transf)
{
    SZKLGZkgGeoTrangle set;
    const unsigned vertexCount = mesh.mNumVertices;
    // Indices are stored as 32-bit signed numbers. A mesh with more vertices than they can address
    // yields an empty set, which the caller skips.
    if (vertexCount > static_cast<unsigned>(std::numeric_limits<std::int32_t>::max()))
        return set;
    const bool mirrored = isMirror(transf);
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        // One corner out of range drops the whole triangle, so the stored indices stay in threes.
        if (face.mNumIndices != 3 ||
            std::any_of(face.mIndices, face.mIndices + 3, [&](unsigned i) { return i >= vertexCount; }))
            continue;
        // Corners are stored as 0, 1, 2, or as 0, 2, 1 when mirrored, since 3 - second gives the
        // one left over.
        const unsigned second = mirrored ? 2 : 1;
        for (unsigned corner : {0u, second, 3 - second})
            set.indices.push_back(static_cast<std::int32_t>(face.mIndices[corner]));
    }
    if (set.indices.empty())
        return set;

    // All vertices are copied in their order, used or not, so that the indices need no renumbering
    // and positions, normals and texture coordinates stay in step.
    set.positions.reserve(vertexCount);
    for (unsigned v = 0; v < vertexCount; ++v)
        set.positions.emplace_back(mesh.mVertices[v].x, mesh.mVertices[v].y, mesh.mVertices[v].z);
    if (mesh.mNormals != nullptr) {
        set.normals.reserve(vertexCount);
        for (unsigned v = 0; v < vertexCount; ++v)
            set.normals.emplace_back(mesh.mNormals[v].x, mesh.mNormals[v].y, mesh.mNormals[v].z);
    }
    // Assimp's texture coordinates start at the bottom left, as the native ones do.
    if (const aiVector3D* uvs = mesh.mTextureCoords[0]) {
        set.uvs.reserve(vertexCount);
        for (unsigned v = 0; v < vertexCount; ++v)
            set.uvs.push_back({uvs[v].x, uvs[v].y});
    }
    // Comes last, once positions and normals are both in the set, so that the move covers them
    // together.
    set.Transform(transf);
    return set;
}

// Metres per scene unit: the file's own unit where Assimp reports one (FBX), else metres.
double metresPerUnit(const Assimp::Importer& importer)
{
    // Only meaningful after ReadFile, as the property is set during the read. 0.01 means a scene
    // in centimetres; zero, negative, infinite or NaN values fall back to 1.
    const double scale = importer.GetPropertyFloat(AI_CONFIG_APP_SCALE_KEY, 1.0f);
    return std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
}

// Reads and checks the whole file first, then builds the result in locals. comp and images are
// written only at the end, so each return of false leaves them as they were.
bool Import3DFile(const std::wstring& path, SZKLGZkgComp& comp,
                  std::map<std::wstring, ZKSmartZkg::SZKLGZkgGeoImageStream>& images, int limit)
{
    std::wstring slashed = path;
    // Paths written with backslashes are accepted too; here a backslash would otherwise be part of
    // a file name.
    std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
    const std::string utf8 = CZKIMStringAlgorithm::UnicodeToAnsi(slashed);
    const std::filesystem::path file(utf8);
    std::error_code error;
    // The overload with an error code reports a failed lookup as false instead of throwing.
    if (utf8.empty() || !std::filesystem::is_regular_file(file, error))
        return false;

    Assimp::Importer importer;
    // Works together with aiProcess_SortByPType, which splits meshes by primitive type and then
    // drops the types named here, leaving points and lines out.
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    importer.SetPropertyFloat(AI_CONFIG_PP_GSN_MAX_SMOOTHING_ANGLE, kSmoothingAngleDegrees);
    // The scene stays the importer's property, so importer must live until the last mesh and
    // material has been read.
    const aiScene* scene = importer.ReadFile(utf8, kPostProcess);
    if (scene == nullptr)
        return false;

    const std::vector<Placement> placements = placedMeshes(*scene);
    // Counted per placement and not per mesh: 500 triangles placed by three nodes count as 1500.
    // The 64-bit sum leaves room for many placements of large meshes.
    std::uint64_t triangles = 0;
    for (const Placement& placement : placements)
        triangles += triangleCount(*placement.mesh);
    // A negative limit counts as 0; cast directly it would become a huge number and let everything
    // through. Checking here spares building a result that is too large.
    if (triangles > static_cast<std::uint64_t>(std::max(limit, 0)))
        return false;

    const CZKIMTransf frame = detail::SceneFrame(*scene, metresPerUnit(importer));
    detail::TextureStreams textures(*scene, file.parent_path(),
                                    CZKIMStringAlgorithm::AnsiToUnicode(file.filename().string()));
    // One attribute per material index, so that meshes sharing a material convert it only once.
    std::map<unsigned, SZKLGZkgAttr> attrs;
    const auto attrOf = [&](unsigned material) {
        auto known = attrs.find(material);
        if (known != attrs.end())
            return known->second;
        SZKLGZkgAttr attr;
        // A mesh with an index outside the material list gets a default attribute, which is
        // remembered like the others.
        if (material < scene->mNumMaterials && scene->mMaterials[material] != nullptr)
            attr = detail::MaterialAttr(*scene->mMaterials[material], textures);
        return attrs.emplace(material, attr).first->second;
    };

    SZKLGZkgComp result;
    result.name = CZKIMStringAlgorithm::AnsiToUnicode(file.stem().string());
    for (const Placement& placement : placements) {
        // The node's placement acts first and the scene's frame after it. A mirror in either shows
        // in the product, so placedTriangles sees their joint effect.
        SZKLGZkgGeoTrangle set = placedTriangles(*placement.mesh, placement.transf * frame);
        // Meshes without a usable triangle leave no empty geometry behind. A file made only of
        // such meshes still succeeds, with a component that has no geometry.
        if (set.IsEmpty())
            continue;
        SZKLGZkgSubGeo sub;
        sub.attr = attrOf(placement.mesh->mMaterialIndex);
        sub.geo.trangles.push_back(std::move(set));
        SZKLGZkgCompGeo geo;
        geo.geo.subGeos.push_back(std::move(sub));
        result.geos.push_back(std::move(geo));
    }
    // From here on nothing returns false, so the caller's objects may be replaced.
    comp = std::move(result);
    // Taken after the loop, because attrOf passes textures to MaterialAttr while the meshes are
    // placed.
    images = textures.TakeImages();
    return true;
}

}  // namespace

}  // namespace ZKSmartTrans

extern "C" {

// C linkage keeps the name unmangled and default visibility exports it, as the lookup by name
// needs. The arguments are still C++ types, so this library and its caller must be built with the
// same layout of them, and the signature must match the type the caller resolves.
__attribute__((visibility("default"))) bool ZKSmartTransCvt3DFileToComp(
    const std::wstring& path, ZKSmartZkg::SZKLGZkgComp& comp,
    std::map<std::wstring, ZKSmartZkg::SZKLGZkgGeoImageStream>& images, int limit)
{
    return ZKSmartTrans::Import3DFile(path, comp, images, limit);
}

}
