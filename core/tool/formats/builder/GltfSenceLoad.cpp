/*
 * Reads a glTF file in two steps. LoadInit parses the document and resolves what is embedded in
 * it; the file list and the bounding box are answered from that document alone. LoadRelData then
 * reads the external buffers and exchanges the document for a scene, which the batch getters need.
 * PopImageMap finally hands out the images that LoadRelData moved out of the scene's textures.
 */
#include <exception>
#include <map>
#include <vector>

#include "core/tool/formats/builder/CZKTLGltfSence.h"
#include "core/tool/formats/builder/detail/GltfFileKind.h"
#include "core/tool/formats/builder/detail/GltfSenceState.h"
#include "core/tool/formats/builder/detail/RootRelativePath.h"
#include "core/tool/formats/builder/detail/SenceMatrix.h"
#include "core/tool/formats/builder/detail/TruncToInt.h"
#include "core/tool/formats/gltf/glTFBuffers.h"
#include "core/tool/formats/gltf/glTFFile.h"
#include "core/tool/formats/gltf/glTFImages.h"
#include "core/tool/formats/scene/SceneReader.h"
#include "core/tool/formats/scene/SceneTransforms.h"
#include "core/tool/formats/scene/glTFFlatten.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/geomodel/CZKIMStringAlgorithm.h"

namespace ZKSmartTool {

using ZKIM::ALGORITHM::CZKIMStringAlgorithm;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;

namespace {

// Folder of the loaded file as the file system names it.
std::string documentDir(const SZKTLGltfSenceState& state)
{
    return CZKIMStringAlgorithm::UnicodeToAnsi(state.rootDir + state.relDir);
}

// World matrix of the node at `index` and, recursively, of its children; a mesh
// keeps the world matrix of the last node visited that holds it. Indices outside
// the document and a node met again below itself are not followed.
void walkNodes(const ygltf::glTF& document, int index, const ygltf::SceneMatrix& parentWorld,
               std::vector<bool>& onPath, std::map<int, ygltf::SceneMatrix>& meshWorlds)
{
    // The index test must come first, because onPath has one entry per node and is read with the
    // same index.
    if (index < 0 || static_cast<std::size_t>(index) >= document.nodes.size() || onPath[index])
        return;
    const ygltf::glTFNode& node = *document.nodes[index];
    const ygltf::SceneMatrix world = ygltf::MultiplyMatrix(parentWorld, ygltf::GetNodeTransform(node));
    // Assigning replaces an earlier entry, so a mesh held by two nodes ends up with the matrix of
    // the second one visited.
    if (node.mesh >= 0)
        meshWorlds[node.mesh] = world;
    onPath[index] = true;
    for (int child : node.children)
        walkNodes(document, child, world, onPath, meshWorlds);
    // The mark is cleared on the way out, so it covers only the current path. A node listed under
    // two parents is therefore visited under each, while a node that is its own descendant ends
    // the recursion.
    onPath[index] = false;
}

// The declared bounds of the mesh's POSITION accessors.
CZKIMBoundingBox declaredBounds(const ygltf::glTF& document, const ygltf::glTFMesh& mesh)
{
    CZKIMBoundingBox box;
    for (const auto& primitive : mesh.primitives) {
        const auto position = primitive->attributes.find("POSITION");
        // A primitive without positions, or with an accessor index outside the document, adds
        // nothing to the box.
        if (position == primitive->attributes.end() || position->second < 0 ||
            static_cast<std::size_t>(position->second) >= document.accessors.size())
            continue;
        const ygltf::glTFAccessor& accessor = *document.accessors[position->second];
        // A position needs three components in both bounds; an accessor that declares fewer is
        // skipped, and its vertex data is not consulted.
        if (accessor.max.size() < 3 || accessor.min.size() < 3)
            continue;
        box.AddPosition(CZKIMPosition(accessor.max[0], accessor.max[1], accessor.max[2]));
        box.AddPosition(CZKIMPosition(accessor.min[0], accessor.min[1], accessor.min[2]));
    }
    return box;
}

}  // namespace

bool CZKTLGltfSence::LoadInit(const std::wstring& file, const std::wstring& rootDir)
{
    SZKTLGltfSenceState& state = *m_state;
    state.lastError.clear();
    // A document that is still held blocks a new start; LoadRelData releases it once the buffers
    // have been resolved.
    if (state.document)
        return false;
    std::wstring root = CZKTLStrTool::WithForwardSlashes(rootDir);
    CZKTLStrTool::RemoveEndExDir(root);
    // Compared normalised; the remainder must start a folder of its own, so that
    // "/proj" is no root of "/project/a.gltf".
    const std::wstring rel = CZKTLStrTool::GetDataRelPath(root, file);
    // For the root "/data" and the file "/data/a/b.gltf" the remainder is "/a/b.gltf", which
    // passes; a file outside the root is refused before any state but the error text has changed.
    if (rel.empty() || rel.front() != L'/')
        return false;
    const std::wstring path = CZKTLStrTool::WithForwardSlashes(file);
    state.rootDir = root;
    // Normalising keeps the length, so the tail of the path is `rel` with its case.
    state.relDir = CZKTLFileTool::GetFileDir(path.substr(path.size() - rel.size()));
    state.fileName = CZKTLFileTool::GetRealFileName(path);
    // Whatever is not recognised as a text file goes to the binary reader.
    state.binary = !detail::IsGltfTextFile(path);
    const std::string fileName = CZKIMStringAlgorithm::UnicodeToAnsi(path);
    ygltf::Result<std::unique_ptr<ygltf::glTF>> read =
        state.binary ? ygltf::ReadGltfBinaryFile(fileName) : ygltf::ReadGltfText(fileName);
    if (!read)
        return state.Keep(read.status());
    state.document = std::move(read).value();
    // Only embedded buffers are resolved here. External ones wait for LoadRelData, so that the
    // caller can first list them with GetRelFileAry and put them in place.
    const ygltf::Status embedded = ygltf::ResolveBuffersOfKind(*state.document, documentDir(state), true);
    if (!embedded)
        return state.Keep(embedded);
    return state.Keep(ygltf::DecodeEmbeddedImages(*state.document));
}

bool CZKTLGltfSence::GetRelFileAry(std::vector<std::wstring>& buffers, std::vector<std::wstring>& images,
                                   bool resolve) const
{
    const SZKTLGltfSenceState& state = *m_state;
    if (!state.document)
        return false;
    const auto list = [&](const std::string& uri, std::vector<std::wstring>& files) {
        const std::wstring wide = CZKTLStrTool::CvtUtf8ToWStr(uri);
        // An empty uri belongs to a buffer or image stored inside the file, and a data uri carries
        // its own content, so neither names a file to fetch.
        if (wide.empty() || CZKTLStrTool::IsPrefixStr(wide, L"data:"))
            return;
        // The path is worked out even when the raw uri is wanted, because an entry that gives no
        // path is left out in both cases.
        const std::wstring path = detail::RootRelativePath(state.relDir, wide);
        if (!path.empty())
            files.push_back(resolve ? path : wide);
    };
    for (const auto& buffer : state.document->buffers)
        list(buffer->uri, buffers);
    for (const auto& image : state.document->images)
        list(image->uri, images);
    return true;
}

CZKIMBoundingBox CZKTLGltfSence::GetBoundingBox() const
{
    if (!m_state->document)
        return {};
    const ygltf::glTF& document = *m_state->document;
    std::map<int, ygltf::SceneMatrix> meshWorlds;
    std::vector<bool> onPath(document.nodes.size(), false);
    // The walk covers every scene of the document, not just the default one, and all of them share
    // one map of mesh matrices.
    for (const auto& scene : document.scenes)
        for (int root : scene->nodes)
            walkNodes(document, root, ygltf::kSceneIdentityMatrix, onPath, meshWorlds);

    CZKIMBoundingBox total;
    for (std::size_t m = 0; m < document.meshes.size(); ++m) {
        const CZKIMBoundingBox box = declaredBounds(document, *document.meshes[m]);
        if (box.IsEmpty())
            continue;
        const auto world = meshWorlds.find(static_cast<int>(m));
        // A mesh that no visited node holds still counts, with its declared bounds taken as they
        // stand.
        total.AddBox(world == meshWorlds.end() ? box : box * detail::SceneMatrixToTransf(world->second));
    }
    // Without a usable bound there are no corners to convert, so the empty box is returned as it
    // is.
    if (total.IsEmpty())
        return total;
    const CZKIMTransf toNative = m_state->axisTransf.inverse();
    return CZKIMBoundingBox(total.LowPt() * toNative, total.HighPt() * toNative);
}

bool CZKTLGltfSence::LoadRelData()
{
    SZKTLGltfSenceState& state = *m_state;
    state.lastError.clear();
    // After a successful call the scene is set, so calling again returns false and leaves the
    // scene alone.
    if (state.scene || !state.document)
        return false;
    // A missing buffer file keeps the document, so that the caller can fetch it and call again.
    if (!state.Keep(ygltf::ResolveBuffersOfKind(*state.document, documentDir(state), false)))
        return false;
    // A document that does not convert will not convert on a second call either:
    // it is dropped, and LoadInit may start again.
    const std::unique_ptr<ygltf::glTF> document = std::move(state.document);
    ygltf::Result<std::unique_ptr<ygltf::SceneGroup>> scene = ygltf::GltfToScene(*document);
    if (!scene)
        return state.Keep(scene.status());
    state.scene = std::move(scene).value();
    for (const auto& texture : state.scene->textures)
        if (texture->image)
            state.images.try_emplace(texture.get(), std::move(texture->image));
    return true;
}

bool CZKTLGltfSence::GetBatchClassAry(std::vector<ZKSmartFormat::SZKFTGuid>& guids) const
{
    const ygltf::SceneGroup* scene = m_state->scene.get();
    if (!scene)
        return false;
    // The position in the result is the batch id, and each class hands out its GUIDs in order.
    // With class ids 0, 1, 0 and the GUIDs A, C for class 0 and B for class 1, the result is A, B,
    // C.
    std::vector<std::size_t> instancesTaken(scene->classes.size(), 0);
    for (std::int32_t classId : scene->classIds) {
        if (classId < 0 || static_cast<std::size_t>(classId) >= scene->classes.size())
            return false;
        const std::vector<std::string>& classGuids = scene->classes[classId].guids;
        std::size_t& taken = instancesTaken[classId];
        // A class with fewer GUIDs than instances ends the list with false; the GUIDs appended
        // before that stay in the caller's vector.
        if (taken >= classGuids.size())
            return false;
        ZKSmartFormat::SZKFTGuid guid;
        guid.SetText(CZKTLStrTool::CvtUtf8ToWStr(classGuids[taken++]));
        guids.push_back(guid);
    }
    return true;
}

// True with nothing appended means that the scene has no records, while false means that no scene
// has been loaded.
bool CZKTLGltfSence::GetBatchPbrMatAry(std::vector<ZKSmartPyramid::SZKTLSimpPbrMat>& records) const
{
    const ygltf::SceneGroup* scene = m_state->scene.get();
    if (!scene)
        return false;
    for (const ygltf::BatchPbrRecord& source : scene->pbrRecords) {
        ZKSmartPyramid::SZKTLSimpPbrMat record;
        record.color = {source.color[0], source.color[1], source.color[2]};
        record.factor1 = source.factor1;
        record.factor2 = source.factor2;
        record.code = detail::TruncToInt(source.code);
        records.push_back(record);
    }
    return true;
}

void CZKTLGltfSence::PopImageMap(std::map<std::wstring, ZKSmartZkg::SZKLGZkgGeoImage*>& images)
{
    // Ownership passes only when the name was free in the caller's map. Releasing after the
    // insertion means that an image is given up only once the map holds it.
    for (auto& [texture, image] : m_state->images)
        if (images.emplace(image->name, image.get()).second)
            image.release();
    // Images whose name was taken already are freed here.
    m_state->images.clear();
}

}  // namespace ZKSmartTool
