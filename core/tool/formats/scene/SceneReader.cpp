/*
 * Turns a glTF document into a scene model, one pass per kind of record. The passes here add one
 * scene object per record, so a position in a document list is also the position in the matching
 * scene list, and At can turn document indices into pointers. That fixes the order: materials
 * before meshes, meshes and cameras before nodes, nodes before animations, skins and scenes. Each
 * primitive's geometry comes from plain accessors, a Draco block or a TORVE block. Geometry
 * problems travel as a Status and bad indices as exceptions; GltfToScene folds both into its
 * Result.
 */
#include "core/tool/formats/scene/SceneReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <utility>

#include "core/tool/formats/codec/PrimitiveCodec.h"
#include "core/tool/formats/gltf/glTFAccessorView.h"
#include "core/tool/formats/scene/SceneBatchTable.h"
#include "core/tool/formats/scene/SceneMaterialReader.h"
#include "core/tool/formats/scene/SceneTransforms.h"
#include "core/tool/formats/scene/glTFFlatten.h"

namespace ygltf {
namespace {

// The record at a document position: null for a negative one, std::out_of_range
// beyond the list. The reader's lookups throw; GltfToScene turns that into its
// failure.
template <typename T>
T* At(const std::vector<std::unique_ptr<T>>& list, int index) {
    // A negative index is how the document says "none", so it has to be told apart before the cast
    // below would turn it into a huge position.
    if (index < 0) return nullptr;
    if (static_cast<std::size_t>(index) >= list.size())
        throw std::out_of_range("invalid vector<T> subscript");
    return list[static_cast<std::size_t>(index)].get();
}

// Element k of an accessor as N floats: components 0 .. min(n, N) - 1, zero beyond.
template <std::size_t N>
std::array<float, N> ReadElement(const glTFAccessorView& view, int element) {
    std::array<float, N> value{};
    // The smaller of the two counts bounds the loop, so a two-component element read as three
    // floats gives (x, y, 0), and a four-component one loses its last value.
    const int components = std::min<int>(view.components(), static_cast<int>(N));
    for (int c = 0; c < components; ++c) value[static_cast<std::size_t>(c)] = view.GetFloat(element, c);
    return value;
}

// Every element of the accessor at `index`; nothing for -1 or an accessor whose
// elements do not lie inside its buffer.
template <std::size_t N>
std::vector<std::array<float, N>> ReadElements(const glTF& document, int index) {
    std::vector<std::array<float, N>> values;
    const glTFAccessor* accessor = document.get<glTFAccessor>(index);
    if (!accessor) return values;
    const Result<glTFAccessorView> opened = glTFAccessorView::Open(document, *accessor);
    // An accessor that cannot be opened ends the whole conversion, while one that opens but is not
    // valid only yields an empty list.
    if (!opened) throw std::out_of_range(opened.reason());
    const glTFAccessorView& view = opened.value();
    if (!view.valid()) return values;
    values.reserve(static_cast<std::size_t>(view.count()));
    for (int k = 0; k < view.count(); ++k) values.push_back(ReadElement<N>(view, k));
    return values;
}

// Keeps the first component of each element, so an accessor of a wider type still gives one float
// per element.
std::vector<float> ReadScalars(const glTF& document, int index) {
    std::vector<float> values;
    for (const auto& element : ReadElements<1>(document, index)) values.push_back(element[0]);
    return values;
}

// Decides the route in ReadMeshes: either extension sends the primitive to ReadCompressedGeometry,
// and the plain accessors are then not flattened.
bool IsCompressed(const glTFMeshPrimitive& primitive) {
    return primitive.KHR_draco_mesh_compression || primitive.TORVE_primitive_compression;
}

// Guards later users of the decoded indices, which come from the block and not from the document.
// With 4 positions, (1, 2, 3) passes and (2, 3, 4) fails; with no positions a single triangle is
// enough to fail, while an empty triangle list passes.
bool TrianglesWithinPositions(const ScenePrimitive& primitive) {
    const std::size_t count = primitive.positions.size();
    return std::all_of(primitive.triangles.begin(), primitive.triangles.end(), [count](const SceneTriangle& t) {
        return t[0] < count && t[1] < count && t[2] < count;
    });
}

// Holds the state of one conversion. The document is only referenced and must outlive the reader;
// the scene is owned until Read hands it over, so Read is good for one call.
class GltfSceneReader {
public:
    explicit GltfSceneReader(const glTF& document)
        : m_document(document), m_scene(std::make_unique<SceneGroup>()) {}

    Result<std::unique_ptr<SceneGroup>> Read();

private:
    Status ReadMeshes();
    // Fails when the compressed block is missing or does not decode.
    Status ReadCompressedGeometry(const glTFMeshPrimitive& primitive, ScenePrimitive& out);
    // The bytes of a compressed block; false when the view or its data is missing.
    bool BlockOf(int viewIndex, const std::uint8_t*& data, std::int32_t& length) const;
    void ReadCameras();
    void ReadNodes();
    void ReadAnimations();
    void ReadSkins();
    void ReadScenes();
    int MorphTargetCount(int nodeIndex) const;

    const glTF& m_document;
    std::unique_ptr<SceneGroup> m_scene;
};

Result<std::unique_ptr<SceneGroup>> GltfSceneReader::Read() {
    if (m_document.asset) ReadBatchInfo(m_document, *m_scene);
    ReadImages(m_document, *m_scene);
    ReadMaterials(m_document, *m_scene);
    // Returning here drops the half-filled scene together with the reader, so a caller gets either
    // a whole scene or a failure.
    if (Status meshes = ReadMeshes(); !meshes) return meshes;
    ReadCameras();
    ReadNodes();
    ReadAnimations();
    ReadSkins();
    ReadScenes();
    // A negative index leaves defaultScene as the new group set it; an index past the scenes
    // throws.
    if (m_document.scene >= 0) m_scene->defaultScene = At(m_scene->scenes, m_document.scene);
    // Comes last because it follows the child links and reads the poses that ReadNodes stored.
    UpdateTransforms(*m_scene);
    // The explicit move is needed because m_scene is a member, which a return statement does not
    // move by itself.
    return std::move(m_scene);
}

Status GltfSceneReader::ReadMeshes() {
    for (std::size_t m = 0; m < m_document.meshes.size(); ++m) {
        const glTFMesh& mesh = *m_document.meshes[m];
        auto out = std::make_unique<SceneMesh>();
        ReadTransfInfo(mesh.extras, *out);
        for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
            const glTFMeshPrimitive& primitive = *mesh.primitives[p];
            auto scenePrimitive = std::make_unique<ScenePrimitive>();
            // Gives null for a primitive without a material. The materials must already be in the
            // scene, or a valid index would throw here.
            scenePrimitive->material = At(m_scene->materials, primitive.material);
            if (!IsCompressed(primitive)) {
                if (Status flattened = FlattenPrimitive(m_document, primitive, *scenePrimitive); !flattened)
                    return flattened;
            } else if (Status decoded = ReadCompressedGeometry(primitive, *scenePrimitive); !decoded) {
                // Adds the position to the decoder's reason, as in "could not decode primitive 1
                // of mesh 0: " and the reason; without a reason the text ends after the mesh
                // number. A failure of FlattenPrimitive is passed on unchanged.
                return Status::Failure("could not decode primitive " + std::to_string(p) + " of mesh " +
                                       std::to_string(m) + (decoded.reason().empty() ? "" : ": " + decoded.reason()));
            }
            // Morph targets are read from plain accessors on every route, even when the base
            // geometry came out of a compressed block. Attributes other than the three named ones
            // are ignored.
            for (std::size_t t = 0; t < primitive.targets.size(); ++t) {
                auto target = std::make_unique<SceneMorphTarget>();
                for (const auto& attribute : primitive.targets[t]) {
                    if (attribute.first == "POSITION")
                        target->positions = ReadElements<3>(m_document, attribute.second);
                    else if (attribute.first == "NORMAL")
                        target->normals = ReadElements<3>(m_document, attribute.second);
                    else if (attribute.first == "TANGENT")
                        target->tangents = ReadElements<3>(m_document, attribute.second);
                }
                // With two targets and one mesh weight, only target 0 takes a weight from the
                // mesh; target 1 keeps the one it was created with.
                if (mesh.weights.size() > t) target->weight = mesh.weights[t];
                scenePrimitive->morphTargets.push_back(std::move(target));
            }
            out->primitives.push_back(std::move(scenePrimitive));
        }
        m_scene->meshes.push_back(std::move(out));
    }
    return Status();
}

// Leaves data and length untouched when it returns false. On success data points into the
// document's own buffer, so it holds only while that buffer is unchanged.
bool GltfSceneReader::BlockOf(int viewIndex, const std::uint8_t*& data, std::int32_t& length) const {
    const glTFBufferView* view = m_document.get<glTFBufferView>(viewIndex);
    if (!view) return false;
    const glTFBuffer* buffer = m_document.get<glTFBuffer>(view->buffer);
    if (!buffer || view->byteOffset < 0 || view->byteLength <= 0) return false;
    // Adding as std::size_t avoids int overflow, and the negative cases are already gone. Offset
    // 100 with length 50 needs a buffer holding at least 150 bytes; the check uses the bytes
    // actually present, not the buffer's declared length.
    const std::size_t end =
        static_cast<std::size_t>(view->byteOffset) + static_cast<std::size_t>(view->byteLength);
    if (end > buffer->data.size()) return false;
    data = buffer->data.data() + view->byteOffset;
    length = view->byteLength;
    return true;
}

// The triangles and points a compressed primitive's accessors give; 0 where
// an accessor is absent.
ZKSmartTool::DracoPrimitiveBounds AccessorBounds(const glTF& document, const glTFMeshPrimitive& primitive) {
    ZKSmartTool::DracoPrimitiveBounds bounds;
    // Integer division drops an incomplete triangle: 10 indices count as 3 triangles.
    if (const glTFAccessor* indices = document.get<glTFAccessor>(primitive.indices); indices && indices->count > 0)
        bounds.triangles = static_cast<std::uint64_t>(indices->count) / 3;
    const auto position = primitive.attributes.find("POSITION");
    if (position == primitive.attributes.end()) return bounds;
    if (const glTFAccessor* positions = document.get<glTFAccessor>(position->second);
        positions && positions->count > 0)
        bounds.points = static_cast<std::uint64_t>(positions->count);
    return bounds;
}

// Fills the primitive from its Draco block when it has one, otherwise from its TORVE block. The
// caller must have checked IsCompressed, since the second route uses the TORVE record without
// testing it.
Status GltfSceneReader::ReadCompressedGeometry(const glTFMeshPrimitive& primitive, ScenePrimitive& out) {
    const std::uint8_t* data = nullptr;
    std::int32_t length = 0;
    const Status outOfPositions = Status::Failure("triangles address points beyond the positions");
    if (primitive.KHR_draco_mesh_compression) {
        if (!BlockOf(primitive.KHR_draco_mesh_compression->bufferView, data, length))
            return Status::Failure("the Draco buffer view is missing");
        // The accessor counts go to the decoder along with the block, and the decoder's own reason
        // is returned when it fails.
        if (Status decoded = ZKSmartTool::DecodeDracoPrimitive(data, length, out.positions, out.texcoords, out.normals,
                                                               out.batchIds, out.materialIds, out.triangles,
                                                               AccessorBounds(m_document, primitive));
            !decoded)
            return decoded;
        return TrianglesWithinPositions(out) ? Status() : outOfPositions;
    }
    // Line primitives are marked before decoding; other modes keep the primitive's initial mode.
    if (primitive.mode == glTFMeshPrimitiveMode::Lines) out.mode = 1;
    // A missing block and a failed decode share one failure without a text of its own.
    if (!BlockOf(primitive.TORVE_primitive_compression->bufferView, data, length) ||
        !ZKSmartTool::DecodeCompressedPrimitive(data, length, out.positions, out.texcoords, out.normals,
                                                out.batchIds, out.materialIds, out.outlineCoords, out.triangles,
                                                out.cornerBytes))
        return Status::Failure();
    return TrianglesWithinPositions(out) ? Status() : outOfPositions;
}

void GltfSceneReader::ReadCameras() {
    for (const auto& camera : m_document.cameras) {
        auto out = std::make_unique<SceneCamera>();
        out->name = camera->name;
        out->ortho = camera->type == glTFCameraType::Orthographic;
        // A camera whose record does not match its type keeps its initial values but is still
        // added, because nodes find cameras by position.
        if (out->ortho && camera->orthographic) {
            const glTFCameraOrthographic& ortho = *camera->orthographic;
            // An orthographic camera keeps its half height in yfov and the width as a ratio: xmag
            // 8 and ymag 6 give yfov 6 and aspect 1.333. With ymag 0 the ratio is not computed and
            // aspect stays as it was. WriteCameras multiplies the two back together.
            out->yfov = ortho.ymag;
            if (ortho.ymag != 0) out->aspect = ortho.xmag / ortho.ymag;
            out->near = ortho.znear;
            out->far = ortho.zfar;
        } else if (!out->ortho && camera->perspective) {
            const glTFCameraPerspective& perspective = *camera->perspective;
            out->yfov = perspective.yfov;
            // An aspect ratio of 0 stands for one that is not given, and 16:9 takes its place.
            out->aspect = perspective.aspectRatio != 0 ? perspective.aspectRatio : 16.0f / 9.0f;
            out->near = perspective.znear;
            out->far = perspective.zfar;
        }
        m_scene->cameras.push_back(std::move(out));
    }
}

// Works in two passes, because a child may stand later in the list than its parent and can only be
// linked once all nodes exist. Skins are not set here; ReadSkins does that.
void GltfSceneReader::ReadNodes() {
    for (const auto& node : m_document.nodes) {
        auto out = std::make_unique<SceneNode>();
        out->name = node->name;
        out->camera = At(m_scene->cameras, node->camera);
        out->mesh = At(m_scene->meshes, node->mesh);
        // The scene model is single precision.
        std::copy(node->translation.begin(), node->translation.end(), out->translation.begin());
        out->rotation = node->rotation;
        out->scale = node->scale;
        std::copy(node->matrix.begin(), node->matrix.end(), out->matrix.begin());
        out->weights = node->weights;
        m_scene->nodes.push_back(std::move(out));
    }
    for (std::size_t n = 0; n < m_document.nodes.size(); ++n) {
        SceneNode& node = *m_scene->nodes[n];
        for (int child : m_document.nodes[n]->children)
            if (SceneNode* childNode = At(m_scene->nodes, child)) node.children.push_back(childNode);
        if (!node.mesh) continue;
        // Raises the weight list to the largest target count among the mesh's primitives and never
        // shortens it: weights {0.5} with primitives of 2 and 3 targets become {0.5, 0, 0}.
        for (const auto& primitive : node.mesh->primitives)
            if (node.weights.size() < primitive->morphTargets.size())
                node.weights.resize(primitive->morphTargets.size(), 0.0f);
    }
}

// The largest target count among the primitives of the node's mesh, or 0 without a node or mesh.
// ReadAnimations uses it as the number of weights per key.
int GltfSceneReader::MorphTargetCount(int nodeIndex) const {
    const glTFNode* node = m_document.get<glTFNode>(nodeIndex);
    const glTFMesh* mesh = node ? m_document.get<glTFMesh>(node->mesh) : nullptr;
    std::size_t count = 0;
    if (mesh)
        for (const auto& primitive : mesh->primitives) count = std::max(count, primitive->targets.size());
    return static_cast<int>(count);
}

void GltfSceneReader::ReadAnimations() {
    for (const auto& animation : m_document.animations) {
        auto group = std::make_unique<SceneAnimationGroup>();
        group->name = animation->name;
        // Channels with the same sampler and path share one SceneAnimation and only add their node
        // to its targets. The same sampler under another path gets its own entry, because its
        // output is read into a different list.
        std::map<std::pair<int, glTFAnimationChannelTargetPath>, SceneAnimation*> made;
        for (const auto& channel : animation->channels) {
            if (!channel->target) continue;
            const glTFAnimationChannelTargetPath path = channel->target->path;
            const auto key = std::make_pair(channel->sampler, path);
            auto found = made.find(key);
            if (found == made.end()) {
                const glTFAnimationSampler* sampler = At(animation->samplers, channel->sampler);
                if (!sampler) continue;
                auto out = std::make_unique<SceneAnimation>();
                // An unset interpolation means linear. Other values keep their enumerator number,
                // so the scene constants must use the same numbering.
                out->interpolation = sampler->interpolation == glTFAnimationSamplerInterpolation::NotSet
                                         ? kSceneInterpolationLinear
                                         : static_cast<int>(sampler->interpolation);
                out->times = ReadScalars(m_document, sampler->input);
                switch (path) {
                    case glTFAnimationChannelTargetPath::Translation:
                        out->translation = ReadElements<3>(m_document, sampler->output);
                        break;
                    case glTFAnimationChannelTargetPath::Rotation:
                        out->rotation = ReadElements<4>(m_document, sampler->output);
                        break;
                    case glTFAnimationChannelTargetPath::Scale:
                        out->scale = ReadElements<3>(m_document, sampler->output);
                        break;
                    case glTFAnimationChannelTargetPath::Weights: {
                        // The count comes from the node of the channel that created this entry;
                        // channels that join later reuse the result.
                        const std::size_t m =
                            static_cast<std::size_t>(MorphTargetCount(channel->target->node));
                        // Without targets the loop below would step by 0 and never end, so the
                        // weights stay empty.
                        if (m == 0) break;
                        const std::vector<float> values = ReadScalars(m_document, sampler->output);
                        // Cuts the flat list into rows of m: 6 values with m = 2 give 3 rows, and
                        // a seventh value would be dropped as an incomplete row.
                        for (std::size_t k = 0; k + m <= values.size(); k += m)
                            out->weights.emplace_back(values.begin() + k, values.begin() + k + m);
                        break;
                    }
                    case glTFAnimationChannelTargetPath::NotSet:
                        break;
                }
                // The raw pointer is taken before the move and stays good, since moving the
                // unique_ptr into the group does not move the animation itself.
                found = made.emplace(key, out.get()).first;
                group->animations.push_back(std::move(out));
            }
            if (SceneNode* target = At(m_scene->nodes, channel->target->node))
                found->second->targets.push_back(target);
        }
        m_scene->animations.push_back(std::move(group));
    }
}

void GltfSceneReader::ReadSkins() {
    for (const auto& skin : m_document.skins) {
        auto out = std::make_unique<SceneSkin>();
        out->name = skin->name;
        // A negative joint is kept as a null entry, unlike null children and roots, so that joint
        // j still belongs to pose j.
        for (int joint : skin->joints) out->joints.push_back(At(m_scene->nodes, joint));
        out->skeleton = At(m_scene->nodes, skin->skeleton);
        // Starts with identity for every joint, then overwrites as many as there are matrices: 5
        // joints with 3 matrices leave poses 3 and 4 as identity, and surplus matrices are
        // ignored.
        out->poses.assign(skin->joints.size(), kSceneIdentityMatrix);
        if (skin->inverseBindMatrices >= 0) {
            const std::vector<SceneMatrix> matrices = ReadElements<16>(m_document, skin->inverseBindMatrices);
            const std::size_t count = std::min(matrices.size(), out->poses.size());
            std::copy(matrices.begin(), matrices.begin() + static_cast<std::ptrdiff_t>(count),
                      out->poses.begin());
        }
        m_scene->skins.push_back(std::move(out));
    }
    // Skins need the nodes for their joints and nodes need the skins, so the link from node to
    // skin is filled in once both lists are complete.
    for (std::size_t n = 0; n < m_document.nodes.size(); ++n)
        if (m_document.nodes[n]->skin >= 0)
            m_scene->nodes[n]->skin = At(m_scene->skins, m_document.nodes[n]->skin);
}

// Roots with a negative index are left out; one past the node list throws.
void GltfSceneReader::ReadScenes() {
    for (const auto& scene : m_document.scenes) {
        auto out = std::make_unique<Scene>();
        out->name = scene->name;
        for (int node : scene->nodes)
            if (SceneNode* root = At(m_scene->nodes, node)) out->nodes.push_back(root);
        m_scene->scenes.push_back(std::move(out));
    }
}

}  // namespace

Result<std::unique_ptr<SceneGroup>> GltfToScene(const glTF& document) {
    // Indices past a list, accessors that do not open and other standard exceptions from the
    // passes end here as a failure carrying their text.
    try {
        return GltfSceneReader(document).Read();
    } catch (const std::exception& failure) {
        return Status::Failure(failure.what());
    }
}

}  // namespace ygltf
