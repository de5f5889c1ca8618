/*
 * Builds a glTF document from a scene model, with every primitive stored as a TORVE compressed
 * block. Mesh blocks go straight into the document's buffers, while skin and animation data
 * gathers in pending views that FlushBufferViews appends once all of it is known. Buffers are
 * shared by name and created on first use. Pointers between scene objects become positions in the
 * scene's lists, so the document lists must keep the same order. Failures come as a Status from
 * compression or as exceptions, which SceneToGltf turns into a failure.
 */
#include "core/tool/formats/scene/SceneWriter.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "core/tool/formats/codec/PrimitiveCodec.h"
#include "core/tool/formats/scene/SceneBatchTable.h"
#include "core/tool/formats/scene/SceneMaterialWriter.h"
#include "platform/os/ParallelFor.h"

namespace ygltf {
namespace {

constexpr const char* kCompressionExtension = "TORVE_primitive_compression";

// Finds an object by address, not by content, with a linear search. Gives -1 for null and also for
// an object that the list does not own.
template <typename T>
int IndexOf(const std::vector<std::unique_ptr<T>>& list, const T* item) {
    if (!item) return -1;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == item) return static_cast<int>(i);
    return -1;
}

// The counterpart of the cast in the reader, but through a table, so a number outside the four
// known ones throws and makes the whole conversion fail.
glTFAnimationSamplerInterpolation GltfInterpolation(int interpolation) {
    static const std::map<int, glTFAnimationSamplerInterpolation> table = {
        {kSceneInterpolationLinear, glTFAnimationSamplerInterpolation::Linear},
        {kSceneInterpolationStep, glTFAnimationSamplerInterpolation::Step},
        {kSceneInterpolationCatmullRom, glTFAnimationSamplerInterpolation::CatmullRomSpline},
        {kSceneInterpolationCubicSpline, glTFAnimationSamplerInterpolation::CubicSpline},
    };
    const auto found = table.find(interpolation);
    if (found == table.end()) throw std::out_of_range("invalid map<K, T> key");
    return found->second;
}

// The size is in bytes, not elements: two SceneVec3 take 24. Values are copied just as they lie in
// memory, so T must be a plain type without pointers.
template <typename T>
void AppendBytes(std::vector<std::uint8_t>& out, const T* data, std::size_t bytes) {
    const auto* first = reinterpret_cast<const std::uint8_t*>(data);
    out.insert(out.end(), first, first + bytes);
}

// Holds the state of one conversion: the document being built, the buffers by name and the data
// still waiting for its place. Write moves the document out, so a writer serves one call.
class SceneGltfWriter {
public:
    // The caller's options are referenced, not copied, and must live as long as the writer; null
    // selects the writer's own default set.
    SceneGltfWriter(const SceneGroup& scene, const ZKSmartLzma::CZKFTEncodeOpt* options)
        : m_scene(scene),
          m_document(std::make_unique<glTF>()),
          m_options(options ? *options : m_defaultOptions) {}

    Result<std::unique_ptr<glTF>> Write();

private:
    // A buffer view that collects accessor data until FlushBufferViews.
    struct TypedView {
        int view = -1;
        std::vector<std::uint8_t> pending;
    };
    // Remembers a buffer by its position in the document, with the views still collecting data for
    // it.
    struct BufferEntry {
        int index = -1;
        // Keyed by (index flag, accessor type).
        std::map<std::pair<bool, int>, TypedView> views;
    };

    BufferEntry& GetBuffer(const std::string& name);
    void WriteCameras();
    Status WriteMeshes();
    // Stores the compressed block of a primitive and describes its arrays.
    void AddCompressedPrimitive(const std::string& bufferName, const ScenePrimitive& primitive,
                                const std::vector<std::uint8_t>& block, glTFMeshPrimitive& documentPrimitive);
    int AddAccessor(const std::string& bufferName, glTFAccessorType type,
                    glTFAccessorComponentType componentType, int count, int elementSize, const void* data);
    int AddDataAccessor(glTFAccessorType type, glTFAccessorComponentType componentType, int count);
    void WriteNodes();
    void WriteSkins();
    void WriteAnimations();
    void FlushBufferViews();
    void WriteScenes();

    const SceneGroup& m_scene;
    std::unique_ptr<glTF> m_document;
    ZKSmartLzma::CZKFTEncodeOpt m_defaultOptions;
    // Refers either to the caller's options or to the member above, which is why that member has
    // to stay part of the same object.
    const ZKSmartLzma::CZKFTEncodeOpt& m_options;
    // Ordered by byte comparison of the names.
    std::map<std::string, BufferEntry> m_buffers;
};

// Runs the steps in the order their data needs: nodes exist before WriteSkins sets their skin, and
// all calls of AddAccessor come before the flush.
Result<std::unique_ptr<glTF>> SceneGltfWriter::Write() {
    glTF& document = *m_document;
    document.asset = std::make_unique<glTFAsset>();
    document.asset->generator = "kelvarnsoft/gltf";
    document.asset->version = "2.0";
    // Listed as required too, because the geometry exists only inside the compressed blocks: a
    // loader without the extension would find accessors with no data behind them.
    document.extensionsRequired.push_back(kCompressionExtension);
    document.extensionsUsed.push_back(kCompressionExtension);
    WriteBatchInfo(m_scene, document.asset->extras);
    WriteCameras();

    // The writer of materials gets its buffers through GetBuffer, so encoded images and mesh data
    // with the same buffer name end up in one buffer.
    SceneMaterialWriter materials(m_scene, document,
                                  [this](const std::string& name) { return GetBuffer(name).index; });
    materials.WriteImages();
    materials.WriteMaterials();

    if (Status meshes = WriteMeshes(); !meshes) return meshes;
    if (!m_scene.pbrRecords.empty()) {
        // The records go into the buffer of the last mesh, or into the one with the empty name
        // when there are no meshes.
        const std::string name = m_scene.meshes.empty() ? std::string() : m_scene.meshes.back()->path;
        WritePbrBuffer(m_scene, document, GetBuffer(name).index);
    }
    WriteNodes();
    WriteSkins();
    WriteAnimations();
    // Must follow the last AddAccessor, since data added later would stay pending and never reach
    // a buffer. WriteScenes adds no data and can come after it.
    FlushBufferViews();
    WriteScenes();
    return std::move(m_document);
}

// Finds or creates the buffer of that name; the first name gets index 0, the next new one 1. The
// returned reference stays good when more names are added, because a std::map does not move its
// entries.
SceneGltfWriter::BufferEntry& SceneGltfWriter::GetBuffer(const std::string& name) {
    const auto found = m_buffers.find(name);
    if (found != m_buffers.end()) return found->second;
    BufferEntry& entry = m_buffers[name];
    // Taken before the push, when the list size is still the position the new buffer will get.
    entry.index = static_cast<int>(m_document->buffers.size());
    auto buffer = std::make_unique<glTFBuffer>();
    buffer->uri = name;
    m_document->buffers.push_back(std::move(buffer));
    return entry;
}

void SceneGltfWriter::WriteCameras() {
    for (const auto& camera : m_scene.cameras) {
        auto out = std::make_unique<glTFCamera>();
        out->name = camera->name;
        if (camera->ortho) {
            out->type = glTFCameraType::Orthographic;
            out->orthographic = std::make_unique<glTFCameraOrthographic>();
            // Undoes the reader's split into height and ratio: yfov 6 with aspect 1.333 gives xmag
            // 8.
            out->orthographic->xmag = camera->aspect * camera->yfov;
            out->orthographic->ymag = camera->yfov;
            out->orthographic->znear = camera->near;
            out->orthographic->zfar = camera->far;
        } else {
            out->type = glTFCameraType::Perspective;
            out->perspective = std::make_unique<glTFCameraPerspective>();
            out->perspective->yfov = camera->yfov;
            out->perspective->aspectRatio = camera->aspect;
            out->perspective->znear = camera->near;
            out->perspective->zfar = camera->far;
        }
        m_document->cameras.push_back(std::move(out));
    }
}

// Works in two stages: all primitives are compressed in parallel into separate blocks, then the
// document is filled by this thread alone. Offsets and indices therefore depend only on the
// scene's order and not on which block was ready first.
Status SceneGltfWriter::WriteMeshes() {
    // Compression takes most of the time of writing, so every primitive is
    // compressed first, as many at once as the machine has cores.
    std::vector<const ScenePrimitive*> primitives;
    for (const auto& mesh : m_scene.meshes)
        for (const auto& primitive : mesh->primitives) primitives.push_back(primitive.get());
    std::vector<std::vector<std::uint8_t>> blocks(primitives.size());
    // Uses char and not bool, because std::vector<bool> packs several flags into one byte and
    // parallel writes to neighbours would collide.
    std::vector<char> compressed(primitives.size(), 0);
    // Each call writes only slot i of two lists that already have their full size, so the calls
    // need no lock. The scene and the options are only passed as input.
    zkos::ParallelFor(primitives.size(), std::thread::hardware_concurrency(), [&](std::size_t i) {
        const ScenePrimitive& primitive = *primitives[i];
        compressed[i] = ZKSmartTool::EncodeCompressedPrimitive(
            primitive.positions, primitive.texcoords, primitive.normals, primitive.batchIds, primitive.materialIds,
            primitive.outlineCoords, primitive.triangles, primitive.cornerBytes, blocks[i], &m_options);
    });

    // Runs through the flat list in the same mesh and primitive order in which it was filled. With
    // meshes of 2 and 3 primitives, primitive 0 of the second mesh is block 2.
    std::size_t next = 0;
    for (std::size_t m = 0; m < m_scene.meshes.size(); ++m) {
        const SceneMesh& mesh = *m_scene.meshes[m];
        auto out = std::make_unique<glTFMesh>();
        out->name = mesh.name;
        WriteTransfInfo(mesh, out->extras);
        for (std::size_t p = 0; p < mesh.primitives.size(); ++p, ++next) {
            const ScenePrimitive& primitive = *mesh.primitives[p];
            auto documentPrimitive = std::make_unique<glTFMeshPrimitive>();
            documentPrimitive->material = IndexOf(m_scene.materials, primitive.material);
            if (primitive.mode == 1) documentPrimitive->mode = glTFMeshPrimitiveMode::Lines;
            // Checked here and not in the parallel stage, so the failure reported is the first one
            // in scene order, whichever finished first.
            if (!compressed[next])
                return Status::Failure("could not compress primitive " + std::to_string(p) + " of mesh " +
                                       std::to_string(m));
            AddCompressedPrimitive(mesh.path, primitive, blocks[next], *documentPrimitive);
            // Swapping with an empty vector gives the memory back at once, where clear() would
            // keep it. Otherwise each block would stay in memory beside its copy in the buffer
            // until the end.
            std::vector<std::uint8_t>().swap(blocks[next]);
            out->primitives.push_back(std::move(documentPrimitive));
        }
        m_document->meshes.push_back(std::move(out));
    }
    return Status();
}

// Appends the block to the named buffer with a view of its own, then adds one accessor per
// non-empty array. These accessors state only type and count; the values are in the block. Corner
// bytes get no accessor and travel in the block alone.
void SceneGltfWriter::AddCompressedPrimitive(const std::string& bufferName, const ScenePrimitive& primitive,
                                             const std::vector<std::uint8_t>& block,
                                             glTFMeshPrimitive& documentPrimitive) {
    const BufferEntry& entry = GetBuffer(bufferName);
    glTFBuffer& buffer = *m_document->buffers[entry.index];
    auto view = std::make_unique<glTFBufferView>();
    view->buffer = entry.index;
    // Blocks follow each other without padding: lengths 10 and 7 in an empty buffer give offsets 0
    // and 10. Only the data added by FlushBufferViews is aligned.
    view->byteOffset = static_cast<int>(buffer.data.size());
    view->byteLength = static_cast<int>(block.size());
    buffer.data.insert(buffer.data.end(), block.begin(), block.end());
    buffer.byteLength += static_cast<int>(block.size());
    const int viewIndex = static_cast<int>(m_document->bufferViews.size());
    m_document->bufferViews.push_back(std::move(view));

    documentPrimitive.TORVE_primitive_compression = std::make_unique<glTFTorvePrimitiveCompression>();
    documentPrimitive.TORVE_primitive_compression->bufferView = viewIndex;

    const auto count = [](const auto& list) { return static_cast<int>(list.size()); };
    const auto floats = glTFAccessorComponentType::Float;
    if (!primitive.positions.empty()) {
        const int accessor = AddDataAccessor(glTFAccessorType::Vec3, floats, count(primitive.positions));
        glTFAccessor& position = *m_document->accessors[accessor];
        // Starts from the opposite extremes so that the first point replaces both. The lower start
        // is -max(), since min() of a float type is its smallest positive normal value. Points (1,
        // 5, 0) and (3, 2, 0) end with min (1, 2, 0) and max (3, 5, 0).
        position.min.assign(3, std::numeric_limits<float>::max());
        position.max.assign(3, -std::numeric_limits<float>::max());
        for (const SceneVec3& p : primitive.positions) {
            for (int c = 0; c < 3; ++c) {
                // The bounds are held as double, and std::min needs both arguments to be of one
                // type.
                position.min[c] = std::min(position.min[c], double(p[c]));
                position.max[c] = std::max(position.max[c], double(p[c]));
            }
        }
        documentPrimitive.attributes["POSITION"] = accessor;
    }
    if (!primitive.texcoords.empty())
        documentPrimitive.attributes["TEXCOORD_0"] =
            AddDataAccessor(glTFAccessorType::Vec2, floats, count(primitive.texcoords));
    if (!primitive.normals.empty())
        documentPrimitive.attributes["NORMAL"] =
            AddDataAccessor(glTFAccessorType::Vec3, floats, count(primitive.normals));
    if (!primitive.batchIds.empty())
        documentPrimitive.attributes["_BATCHID"] =
            AddDataAccessor(glTFAccessorType::Scalar, floats, count(primitive.batchIds));
    if (!primitive.materialIds.empty())
        documentPrimitive.attributes["_MATERIALID"] =
            AddDataAccessor(glTFAccessorType::Scalar, floats, count(primitive.materialIds));
    if (!primitive.outlineCoords.empty())
        documentPrimitive.attributes["_OUTLINECOORD"] =
            AddDataAccessor(glTFAccessorType::Scalar, glTFAccessorComponentType::UnsignedByte,
                            count(primitive.outlineCoords));
    // Counts indices, not triangles: 4 triangles are announced as 12.
    if (!primitive.triangles.empty())
        documentPrimitive.indices = AddDataAccessor(
            glTFAccessorType::Scalar, glTFAccessorComponentType::UnsignedInt, 3 * count(primitive.triangles));
}

// Leaves the buffer view unset, which marks the accessor as a description of data held elsewhere.
// AddAccessor is the variant that stores values.
int SceneGltfWriter::AddDataAccessor(glTFAccessorType type, glTFAccessorComponentType componentType,
                                     int count) {
    auto accessor = std::make_unique<glTFAccessor>();
    accessor->componentType = componentType;
    accessor->count = count;
    accessor->type = type;
    m_document->accessors.push_back(std::move(accessor));
    return static_cast<int>(m_document->accessors.size()) - 1;
}

// Copies the data into the pending bytes of the view for this buffer and type, so the caller may
// release it afterwards. The position of the view within the buffer stays open until
// FlushBufferViews; only the accessor's offset inside the view is final.
int SceneGltfWriter::AddAccessor(const std::string& bufferName, glTFAccessorType type,
                                 glTFAccessorComponentType componentType, int count, int elementSize,
                                 const void* data) {
    BufferEntry& entry = GetBuffer(bufferName);
    // All accessors of one type in a buffer share a view. The stride is set by the first of them,
    // so later calls with the same type must pass the same element size.
    const auto key = std::make_pair(false, static_cast<int>(type));
    auto found = entry.views.find(key);
    if (found == entry.views.end()) {
        auto view = std::make_unique<glTFBufferView>();
        view->buffer = entry.index;
        if (type != glTFAccessorType::Scalar) {
            view->target = glTFBufferViewTarget::ArrayBuffer;
            view->byteStride = elementSize;
        } else {
            view->target = glTFBufferViewTarget::ElementArrayBuffer;
        }
        TypedView typed;
        typed.view = static_cast<int>(m_document->bufferViews.size());
        m_document->bufferViews.push_back(std::move(view));
        found = entry.views.emplace(key, std::move(typed)).first;
    }
    TypedView& typed = found->second;
    glTFBufferView& view = *m_document->bufferViews[typed.view];
    // The view's length so far is where the new data starts. Vec3 float accessors of 4 and then 2
    // elements get offsets 0 and 48, and the view ends at 72 bytes.
    const int offset = view.byteLength;
    const std::size_t bytes = static_cast<std::size_t>(count) * static_cast<std::size_t>(elementSize);
    AppendBytes(typed.pending, static_cast<const std::uint8_t*>(data), bytes);
    view.byteLength += static_cast<int>(bytes);

    auto accessor = std::make_unique<glTFAccessor>();
    accessor->bufferView = typed.view;
    accessor->byteOffset = offset;
    accessor->componentType = componentType;
    accessor->count = count;
    accessor->type = type;
    m_document->accessors.push_back(std::move(accessor));
    return static_cast<int>(m_document->accessors.size()) - 1;
}

// Writes the rest pose and the fixed matrix only. Parent pointers, world matrices and the animated
// pose are left out; the reader works out parents and matrices again from the children.
void SceneGltfWriter::WriteNodes() {
    for (const auto& node : m_scene.nodes) {
        auto out = std::make_unique<glTFNode>();
        out->name = node->name;
        out->camera = IndexOf(m_scene.cameras, node->camera);
        out->mesh = IndexOf(m_scene.meshes, node->mesh);
        std::copy(node->matrix.begin(), node->matrix.end(), out->matrix.begin());
        out->rotation = node->rotation;
        out->scale = node->scale;
        std::copy(node->translation.begin(), node->translation.end(), out->translation.begin());
        out->weights = node->weights;
        m_document->nodes.push_back(std::move(out));
    }
    // Relies on the loop above having added exactly one document node per scene node, so that n
    // means the same node in both lists.
    for (std::size_t n = 0; n < m_scene.nodes.size(); ++n)
        for (const SceneNode* child : m_scene.nodes[n]->children)
            m_document->nodes[n]->children.push_back(IndexOf(m_scene.nodes, child));
}

void SceneGltfWriter::WriteSkins() {
    for (const auto& skin : m_scene.skins) {
        auto out = std::make_unique<glTFSkin>();
        out->name = skin->name;
        out->skeleton = IndexOf(m_scene.nodes, skin->skeleton);
        for (const SceneNode* joint : skin->joints) out->joints.push_back(IndexOf(m_scene.nodes, joint));
        // Without poses the index stays unset, and the reader then gives each joint the identity
        // matrix.
        if (!skin->poses.empty())
            out->inverseBindMatrices =
                AddAccessor(skin->path, glTFAccessorType::Mat4, glTFAccessorComponentType::Float,
                            static_cast<int>(skin->poses.size()), sizeof(SceneMatrix), skin->poses.data());
        m_document->skins.push_back(std::move(out));
    }
    // Needs the document's nodes, so WriteNodes must have run before.
    for (std::size_t n = 0; n < m_scene.nodes.size(); ++n)
        if (m_scene.nodes[n]->skin)
            m_document->nodes[n]->skin = IndexOf(m_scene.skins, m_scene.nodes[n]->skin);
}

// Each scene animation becomes one sampler, plus one channel for each of its targets, which is the
// reverse of the grouping done by ReadAnimations.
void SceneGltfWriter::WriteAnimations() {
    const auto floats = glTFAccessorComponentType::Float;
    for (const auto& group : m_scene.animations) {
        auto out = std::make_unique<glTFAnimation>();
        out->name = group->name;
        for (const auto& animation : group->animations) {
            auto sampler = std::make_unique<glTFAnimationSampler>();
            // Converted before the values are looked at, so an unknown interpolation fails the
            // conversion even for an animation that would be skipped below.
            sampler->interpolation = GltfInterpolation(animation->interpolation);
            glTFAnimationChannelTargetPath path;
            int output;
            // A sampler has a single output, so the first non-empty list wins, in the order
            // translation, rotation, scale, weights; further filled lists are not written.
            if (!animation->translation.empty()) {
                path = glTFAnimationChannelTargetPath::Translation;
                output = AddAccessor(group->path, glTFAccessorType::Vec3, floats,
                                     static_cast<int>(animation->translation.size()), sizeof(SceneVec3),
                                     animation->translation.data());
            } else if (!animation->rotation.empty()) {
                path = glTFAnimationChannelTargetPath::Rotation;
                output = AddAccessor(group->path, glTFAccessorType::Vec4, floats,
                                     static_cast<int>(animation->rotation.size()), sizeof(SceneQuat),
                                     animation->rotation.data());
            } else if (!animation->scale.empty()) {
                path = glTFAnimationChannelTargetPath::Scale;
                output = AddAccessor(group->path, glTFAccessorType::Vec3, floats,
                                     static_cast<int>(animation->scale.size()), sizeof(SceneVec3),
                                     animation->scale.data());
            } else if (!animation->weights.empty()) {
                path = glTFAnimationChannelTargetPath::Weights;
                // Lays the rows end to end: 3 keys of 2 weights become 6 scalars. The row length
                // is not stored; the reader gets it back from the target count of the node's mesh.
                std::vector<float> values;
                for (const auto& key : animation->weights)
                    values.insert(values.end(), key.begin(), key.end());
                output = AddAccessor(group->path, glTFAccessorType::Scalar, floats,
                                     static_cast<int>(values.size()), sizeof(float), values.data());
            } else {
                // An animation without values adds neither sampler nor channel, and its times are
                // not stored either.
                continue;
            }
            sampler->input = AddAccessor(group->path, glTFAccessorType::Scalar, floats,
                                         static_cast<int>(animation->times.size()), sizeof(float),
                                         animation->times.data());
            sampler->output = output;
            // The sampler joins the list only after its channels are made, so its future position
            // is taken from the current size.
            const int samplerIndex = static_cast<int>(out->samplers.size());
            for (const SceneNode* target : animation->targets) {
                auto channel = std::make_unique<glTFAnimationChannel>();
                channel->sampler = samplerIndex;
                channel->target = std::make_unique<glTFAnimationChannelTarget>();
                channel->target->node = IndexOf(m_scene.nodes, target);
                channel->target->path = path;
                out->channels.push_back(std::move(channel));
            }
            out->samplers.push_back(std::move(sampler));
        }
        m_document->animations.push_back(std::move(out));
    }
}

// Appends the pending bytes of each view to its buffer and only now fixes the view's offset,
// because mesh blocks and other data could still lengthen the buffer before. Meant to run once: a
// second call would move the offsets to the buffer's end without any data there.
void SceneGltfWriter::FlushBufferViews() {
    for (auto& named : m_buffers) {
        BufferEntry& entry = named.second;
        glTFBuffer& buffer = *m_document->buffers[entry.index];
        for (auto& keyed : entry.views) {
            TypedView& typed = keyed.second;
            // Rounds up to a multiple of 4, the alignment that float data needs: a size of 10
            // becomes 12, and 12 stays 12. The gap is filled with zeros.
            const std::size_t offset = (buffer.data.size() + 3) / 4 * 4;
            buffer.data.resize(offset, 0);
            m_document->bufferViews[typed.view]->byteOffset = static_cast<int>(offset);
            buffer.data.insert(buffer.data.end(), typed.pending.begin(), typed.pending.end());
            std::vector<std::uint8_t>().swap(typed.pending);
        }
        // Set from the real size, so it covers the padding as well as everything appended
        // directly.
        buffer.byteLength = static_cast<int>(buffer.data.size());
    }
}

void SceneGltfWriter::WriteScenes() {
    for (const auto& scene : m_scene.scenes) {
        auto out = std::make_unique<glTFScene>();
        out->name = scene->name;
        for (const SceneNode* node : scene->nodes) out->nodes.push_back(IndexOf(m_scene.nodes, node));
        m_document->scenes.push_back(std::move(out));
    }
    // Without a default scene this gives -1, which the reader takes as none.
    m_document->scene = IndexOf(m_scene.scenes, m_scene.defaultScene);
}

}  // namespace

Result<std::unique_ptr<glTF>> SceneToGltf(const SceneGroup& scene, const ZKSmartLzma::CZKFTEncodeOpt* options) {
    // An unknown interpolation or a sampling value outside the tables is thrown deep inside Write
    // and ends here as a failure with its text; the unfinished document is freed with the writer.
    try {
        return SceneGltfWriter(scene, options).Write();
    } catch (const std::exception& failure) {
        return Status::Failure(failure.what());
    }
}

}  // namespace ygltf
