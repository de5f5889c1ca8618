/*
 * Builds the scene's meshes from maps that pair a material with its triangle sets and step lines.
 * AddMapPrimitives walks such a map and turns each non-empty set into a primitive, with points and
 * normals moved by the transforms held in the shared state and the material obtained through
 * ToSceneMaterial. SplitBatchMap works one stage earlier, on the maps alone: it folds plain
 * materials into a single entry and leaves their colours and factors as records in the scene. The
 * material ids it writes per vertex are indices into those records, so both must come from the
 * same call.
 */
#include <cmath>

#include "core/tool/formats/builder/detail/SenceSaveSteps.h"

namespace ZKSmartTool::detail {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKSmartPyramid::MatMap;
using ZKSmartPyramid::SZKTLMat;
using ZKSmartPyramid::SZKTLStepLine;
using ZKSmartPyramid::SZKTLTrangleGether;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

namespace {

// Tolerance on the length of a normalised normal; longer or shorter ones are broken.
constexpr double kUnitLengthTolerance = 0.0005;

std::vector<ygltf::SceneVec3> toScenePositions(const std::vector<CZKIMPosition>& positions,
                                               const SZKTLGltfSenceState& state)
{
    std::vector<ygltf::SceneVec3> out;
    out.reserve(positions.size());
    for (const auto& position : positions) {
        const CZKIMPosition moved = position * state.axisTransf;
        out.push_back({static_cast<float>(moved.GetX()), static_cast<float>(moved.GetY()),
                       static_cast<float>(moved.GetZ())});
    }
    return out;
}

// Broken normals (zero length, not a unit vector after normalising) become (1, 1, 1) / sqrt(3).
ygltf::SceneVec3 toSceneNormal(const CZKIMVector& normal, const SZKTLGltfSenceState& state)
{
    CZKIMVector out = normal;
    out.Normalise();
    // The length is tested before the transform is applied, so the replacement direction is not
    // transformed. The normalisation after the branch covers both cases: it scales (1, 1, 1) to
    // unit length and removes a scale the transform may have brought in.
    if (std::fabs(out.len() - 1.0) >= kUnitLengthTolerance)
        out = CZKIMVector(1, 1, 1);
    else
        out = out * state.normalTransf;
    out.Normalise();
    return {static_cast<float>(out.GetX()), static_cast<float>(out.GetY()), static_cast<float>(out.GetZ())};
}

std::vector<float> toFloats(const std::vector<std::int32_t>& values) { return {values.begin(), values.end()}; }

ygltf::SceneMesh* meshFor(SZKTLGltfSenceState& state, ygltf::SceneMesh* mesh)
{
    // The scene owns the mesh through a unique_ptr, so the raw pointer handed back stays valid
    // when the list of meshes grows.
    return mesh != nullptr ? mesh : state.scene->meshes.emplace_back(std::make_unique<ygltf::SceneMesh>()).get();
}

// Without one texture coordinate per position the material loses its diffuse and normal textures.
ygltf::SceneMaterial* setMaterial(SZKTLGltfSenceState& state, const SZKTLMat& mat, const SZKLGZkgGeoTrangle& set)
{
    if (set.uvs.size() == set.positions.size())
        return ToSceneMaterial(state, mat);
    // The material is a map key and is passed as const, so the textures are cleared on a copy.
    // ToSceneMaterial then sees a different record from the textured one.
    SZKTLMat untextured = mat;
    untextured.albedoTexture.clear();
    untextured.normalTexture.clear();
    return ToSceneMaterial(state, untextured);
}

std::unique_ptr<ygltf::ScenePrimitive> trianglePrimitive(SZKTLGltfSenceState& state, const SZKTLMat& mat,
                                                         const SZKLGZkgGeoTrangle& set)
{
    auto primitive = std::make_unique<ygltf::ScenePrimitive>();
    primitive->material = setMaterial(state, mat, set);
    primitive->positions = toScenePositions(set.positions, state);
    primitive->texcoords.reserve(set.uvs.size());
    // The scene counts v from the top while the set counts it from the bottom: v = 0.25 is written
    // as 0.75.
    for (const auto& uv : set.uvs)
        primitive->texcoords.push_back({static_cast<float>(uv.u), static_cast<float>(1.0 - uv.v)});
    primitive->normals.reserve(set.normals.size());
    for (const auto& normal : set.normals)
        primitive->normals.push_back(toSceneNormal(normal, state));
    primitive->triangles.reserve(set.indices.size() / 3);
    // Takes whole triples only. With 7 indices the loop runs at i = 0 and i = 3 and leaves the
    // last one out, where reading on would pass the end of the vector.
    for (std::size_t i = 0; i + 2 < set.indices.size(); i += 3)
        primitive->triangles.push_back({static_cast<std::uint32_t>(set.indices[i]),
                                        static_cast<std::uint32_t>(set.indices[i + 1]),
                                        static_cast<std::uint32_t>(set.indices[i + 2])});
    primitive->batchIds = toFloats(set.batchIds);
    primitive->materialIds = toFloats(set.materialIds);
    primitive->outlineCoords = set.outlineCoords;
    primitive->cornerBytes = set.edgeFlags;
    return primitive;
}

std::unique_ptr<ygltf::ScenePrimitive> linePrimitive(SZKTLGltfSenceState& state, const SZKTLMat& mat,
                                                     const SZKTLStepLine& lines)
{
    auto primitive = std::make_unique<ygltf::ScenePrimitive>();
    // In glTF, mode 1 is LINES: consecutive points pair up into separate segments, so the order of
    // the points matters and no index list is needed.
    primitive->mode = 1;
    primitive->material = ToSceneMaterial(state, mat);
    primitive->positions = toScenePositions(lines.points, state);
    primitive->batchIds = toFloats(lines.batchIds);
    primitive->materialIds = toFloats(lines.materialIds);
    return primitive;
}

ygltf::BatchPbrRecord pbrRecordOf(const SZKTLMat& mat)
{
    ygltf::BatchPbrRecord record;
    // Colour channels run from 0 to 255 in the material and from 0 to 1 in the record: 51 becomes
    // 0.2. Alpha is not carried over.
    record.color = {static_cast<float>(mat.albedoColor.r / 255.0), static_cast<float>(mat.albedoColor.g / 255.0),
                    static_cast<float>(mat.albedoColor.b / 255.0)};
    record.factor1 = static_cast<float>(mat.metalness);
    record.factor2 = static_cast<float>(mat.roughness);
    record.code = static_cast<float>(mat.ZBufferPriority());
    return record;
}

}  // namespace

ygltf::SceneMesh* AddMapPrimitives(SZKTLGltfSenceState& state, const MatMap& map, ygltf::SceneMesh* mesh)
{
    for (const auto& [mat, gether] : map) {
        for (const auto& [flag, set] : gether.trangleMap) {
            if (set.positions.empty())
                continue;
            // The mesh is asked for only after the empty check, so a map with nothing to draw adds
            // no mesh to the scene.
            mesh = meshFor(state, mesh);
            mesh->primitives.push_back(trianglePrimitive(state, mat, set));
        }
        if (!gether.stepLine.points.empty()) {
            mesh = meshFor(state, mesh);
            mesh->primitives.push_back(linePrimitive(state, mat, gether.stepLine));
        }
    }
    return mesh;
}

void SplitBatchMap(SZKTLGltfSenceState& state, const MatMap& map, MatMap& merged, MatMap& rest)
{
    SZKTLTrangleGether plain;
    bool anyMerged = false;
    std::vector<ygltf::BatchPbrRecord> records;
    for (const auto& [mat, gether] : map) {
        if (mat.comTransparent || !mat.albedoTexture.empty() || mat.virEdgeLine) {
            rest.emplace(mat, gether);
            continue;
        }
        // Read before the record is added, so it is that record's own position. Materials sent to
        // `rest` use up no index: if the second of three is textured, the first and third get 0
        // and 1.
        const auto materialIndex = static_cast<std::int32_t>(records.size());
        records.push_back(pbrRecordOf(mat));
        for (const auto& [flag, source] : gether.trangleMap) {
            SZKLGZkgGeoTrangle set = source;
            set.materialIds.assign(set.positions.size(), materialIndex);
            // The flag is asked of the copy once its material ids are filled in, so the set is
            // filed under the layout it has now and not under the key it had in the source map.
            plain.trangleMap[set.GetAttrFlag()].Append(set);
            anyMerged = true;
        }
        SZKTLStepLine lines = gether.stepLine;
        lines.materialIds.assign(lines.points.size(), materialIndex);
        plain.stepLine.Append(lines);
        anyMerged = anyMerged || !lines.points.empty();
    }
    if (anyMerged) {
        SZKTLMat batchMat;
        batchMat.twoSidedFace = true;
        batchMat.texturePbrMat = true;
        merged.emplace(batchMat, std::move(plain));
    }
    // Replaces the scene's earlier records even when nothing was merged, in which case `merged` is
    // left untouched.
    state.scene->pbrRecords = std::move(records);
}

}  // namespace ZKSmartTool::detail
