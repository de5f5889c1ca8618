/*
 * Builds a glTF scene in memory and writes it out at the end. SaveInit creates the scene and
 * settles the output names; the adding calls then turn material maps into meshes, either placed by
 * a node at once or registered by name for later placement. The batch calls hand out ids and tie
 * vertices or instances to them. SaveToFile converts the scene to a document and writes it as text
 * or binary, after which GetAllSaveFileSet can name every file involved.
 */
#include "core/tool/formats/builder/CZKTLGltfSence.h"
#include "core/tool/formats/builder/detail/GltfFileKind.h"
#include "core/tool/formats/builder/detail/GltfSenceState.h"
#include "core/tool/formats/builder/detail/SenceMatrix.h"
#include "core/tool/formats/builder/detail/SenceSaveSteps.h"
#include "core/tool/formats/gltf/glTFFile.h"
#include "core/tool/formats/scene/SceneBatchTable.h"
#include "core/tool/formats/scene/SceneWriter.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/geomodel/CZKIMMatrix4.h"

namespace ZKSmartTool {

using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKIM::GeometryPrimitiveResource::SZKIMQuaternion;
using detail::KeyPath;

namespace {

std::string utf8(const std::wstring& text) { return CZKTLStrTool::CvtWStrToUtf8(text); }

// The scene owns the node and the default scene only points to it. The mesh is not owned either,
// so several nodes may share one.
ygltf::SceneNode& addNode(ygltf::SceneGroup& scene, const std::wstring& name, ygltf::SceneMesh* mesh)
{
    ygltf::SceneNode* node = scene.nodes.emplace_back(std::make_unique<ygltf::SceneNode>()).get();
    node->name = utf8(name);
    node->mesh = mesh;
    scene.defaultScene->nodes.push_back(node);
    return *node;
}

// A native placement moved into the glTF frame.
CZKIMTransf gltfPlacement(const SZKTLGltfSenceState& state, const CZKIMTransf& transf)
{
    // Read from left to right: a point in the glTF frame is taken to the native frame, placed
    // there and brought back.
    return state.axisTransf.inverse() * transf * state.axisTransf;
}

// A text glTF refers to every buffer by file: geometry given no buffer name
// goes to a file named after the output file.
void nameUnnamedBuffers(SZKTLGltfSenceState& state, ygltf::glTF& document)
{
    for (auto& buffer : document.buffers) {
        if (!buffer->uri.empty())
            continue;
        // The name is chosen once and kept, so a later save uses it again and GetAllSaveFileSet
        // can report it. For "a.gltf" it is "a.bin", unless a caller has already given that name
        // to a buffer; then a new GUID takes its place.
        if (state.defaultBufferName.empty()) {
            state.defaultBufferName = CZKTLFileTool::GetPureName(state.outputFileName) + L".bin";
            if (state.bufferNames.count(state.defaultBufferName) != 0)
                state.defaultBufferName = CZKTLStrTool::GetNewWGuid() + L".bin";
        }
        buffer->uri = utf8(state.defaultBufferName);
    }
}

}  // namespace

void CZKTLGltfSence::SaveInit(const std::wstring& sceneName, const std::wstring& outputFile,
                              const std::wstring& textureBaseDir, const std::wstring& textureRelDir)
{
    SZKTLGltfSenceState& state = *m_state;
    if (state.scene)
        return;
    state.scene = std::make_unique<ygltf::SceneGroup>();
    ygltf::Scene* scene = state.scene->scenes.emplace_back(std::make_unique<ygltf::Scene>()).get();
    scene->name = utf8(sceneName);
    state.scene->defaultScene = scene;

    CZKTLFileTool::CreateAbsentDir(outputFile);
    // File names are appended to this folder without a separator, so it has to end with a slash.
    state.outputDir = CZKTLStrTool::WithForwardSlashes(CZKTLFileTool::GetFileDir(outputFile));
    state.outputFileName = CZKTLFileTool::GetRealFileName(outputFile);
    state.textureBaseDir = CZKTLStrTool::WithForwardSlashes(textureBaseDir);
    state.textureRelDir = CZKTLStrTool::WithForwardSlashes(textureRelDir);
    // This must be settled before geometry is added, because the adding calls check the flag to
    // decide whether a buffer name is used.
    if (detail::IsGltfTextFile(state.outputFileName))
        state.binary = false;
}

void CZKTLGltfSence::SetSaveImageSize(unsigned width, unsigned height)
{
    m_state->maxImageWidth = width;
    m_state->maxImageHeight = height;
}

void CZKTLGltfSence::SetSaveImageBinary(bool embed) { m_state->embedImages = embed; }

void CZKTLGltfSence::SetEncodeOpt(const ZKSmartLzma::CZKFTEncodeOpt* options) { m_state->encodeOptions = options; }

void CZKTLGltfSence::AddNodeMesh(const std::wstring& nodeName, const std::wstring& bufferName, const MatMap& map,
                                 bool batch)
{
    SZKTLGltfSenceState& state = *m_state;
    if (map.empty())
        return;
    ygltf::SceneMesh* mesh = nullptr;
    if (batch) {
        MatMap merged;
        MatMap rest;
        // The split gives two maps, and both go into the same mesh, because the result of the
        // first call is handed to the second.
        detail::SplitBatchMap(state, map, merged, rest);
        mesh = detail::AddMapPrimitives(state, merged, mesh);
        mesh = detail::AddMapPrimitives(state, rest, mesh);
    } else {
        mesh = detail::AddMapPrimitives(state, map, mesh);
    }
    // Null means that no map gave any geometry; a node without a mesh is not added.
    if (mesh == nullptr)
        return;
    // Binary output keeps the geometry in the file's own buffer.
    if (!bufferName.empty() && !state.binary) {
        // The name is noted for GetAllSaveFileSet and so that the default buffer name can avoid
        // it.
        state.bufferNames.insert(bufferName);
        mesh->path = utf8(bufferName);
    }
    addNode(*state.scene, nodeName, mesh);
}

bool CZKTLGltfSence::IsHaveMeshByName(const std::wstring& name) const { return m_state->relMeshes.count(name) != 0; }

bool CZKTLGltfSence::AddRelMesh(const std::wstring& name, const std::wstring& bufferName, const MatMap& map)
{
    SZKTLGltfSenceState& state = *m_state;
    // Passing null asks for a new mesh, so geometry registered under different names is not mixed.
    ygltf::SceneMesh* mesh = detail::AddMapPrimitives(state, map, nullptr);
    if (mesh == nullptr)
        return false;
    // A GLB holds one buffer only, so binary output keeps instanced geometry in it too.
    if (!state.binary && !bufferName.empty()) {
        state.bufferNames.insert(bufferName);
        mesh->path = utf8(bufferName);
    }
    // Using a name again points it to the new mesh; nodes and instances made earlier stay with the
    // old one.
    state.relMeshes[name] = mesh;
    return true;
}

void CZKTLGltfSence::AddNodeRel(const std::wstring& nodeName, const std::pair<std::wstring, CZKIMTransf>& placement)
{
    SZKTLGltfSenceState& state = *m_state;
    const auto mesh = state.relMeshes.find(placement.first);
    // A name that was never registered places nothing, and no node is created.
    if (mesh == state.relMeshes.end())
        return;
    ygltf::SceneNode& node = addNode(*state.scene, nodeName, mesh->second);
    const CZKIMTransf matrix = gltfPlacement(state, placement.second);
    const CZKIMVector translation = matrix.translation();
    SZKIMQuaternion rotation;
    CZKIMVector scale;
    // The node takes its placement as separate translation, rotation and scale, so the matrix is
    // taken apart here, after it has been moved into the glTF frame.
    CZKIMMatrix4::Decompose(matrix, rotation, scale);
    node.translation = {static_cast<float>(translation.GetX()), static_cast<float>(translation.GetY()),
                        static_cast<float>(translation.GetZ())};
    node.rotation = {static_cast<float>(rotation.x), static_cast<float>(rotation.y), static_cast<float>(rotation.z),
                     static_cast<float>(rotation.w)};
    node.scale = {static_cast<float>(scale.GetX()), static_cast<float>(scale.GetY()),
                  static_cast<float>(scale.GetZ())};
}

int CZKTLGltfSence::DealBatch(const std::wstring& className, const std::wstring& guid, int index,
                              const std::wstring& dir, const std::wstring& info)
{
    return ygltf::AddBatchInstance(*m_state->scene, className, guid, index, dir, info);
}

void CZKTLGltfSence::DealBatchForMatMap(const std::wstring& className, const std::wstring& guid, int index,
                                        const std::wstring& dir, const std::wstring& info, MatMap& map)
{
    // Returning before the registration keeps an empty map from using up a batch id.
    if (!m_state->scene || map.empty())
        return;
    const int batchId = ygltf::AddBatchInstance(*m_state->scene, className, guid, index, dir, info);
    for (auto& [mat, gether] : map) {
        std::map<std::uint8_t, ZKSmartZkg::SZKLGZkgGeoTrangle> sets;
        // The sets are taken out and added again because they are filed by a flag that tells which
        // data they carry. A set without batch ids gains them here and so belongs under another
        // flag; adding to the map while walking through it could also meet the same set twice.
        sets.swap(gether.trangleMap);
        for (auto& [flag, set] : sets) {
            if (set.IsEmpty())
                continue;
            // A set that already carries ids keeps them; otherwise each position gets the new id.
            if ((flag & ZKSmartZkg::SZKLGZkgGeoTrangle::kBatchIds) == 0)
                set.batchIds.assign(set.positions.size(), batchId);
            gether.AddGeoTrangle(set);
        }
        auto& lines = gether.stepLine;
        if (!lines.points.empty())
            lines.batchIds.assign(lines.points.size(), batchId);
    }
}

void CZKTLGltfSence::DealBatchRel(const std::wstring& className, const std::wstring& guid, int index,
                                  const std::wstring& dir, const std::wstring& info,
                                  const std::map<std::wstring, std::vector<CZKIMTransf>>& placements)
{
    SZKTLGltfSenceState& state = *m_state;
    // As in DealBatchForMatMap, nothing to place means that no id is taken.
    if (placements.empty())
        return;
    const int batchId = ygltf::AddBatchInstance(*state.scene, className, guid, index, dir, info);
    for (const auto& [name, transfs] : placements) {
        const auto mesh = state.relMeshes.find(name);
        // An unknown name is passed over while the other placements go on under the same id.
        if (mesh == state.relMeshes.end())
            continue;
        for (const auto& transf : transfs) {
            // Both lists must grow together, since the reading side accepts the table only when
            // their lengths match. One mesh can collect instances of several batch ids this way.
            mesh->second->transfs.push_back(detail::TransfToSceneMatrix(gltfPlacement(state, transf)));
            mesh->second->transfbatchids.push_back(batchId);
        }
    }
}

void CZKTLGltfSence::GetNewTextureFileMap(std::map<std::wstring, std::wstring>& files) const
{
    // Entries already in the caller's map win over those of this scene, because insert does not
    // overwrite.
    files.insert(m_state->newTextureFiles.begin(), m_state->newTextureFiles.end());
}

void CZKTLGltfSence::SetNewTextureFileMap(const std::map<std::wstring, std::wstring>& files)
{
    // The given map replaces the one held. Its keys go through KeyPath, and of two sources that
    // give the same key the first one stays.
    m_state->newTextureFiles.clear();
    for (const auto& [source, written] : files)
        m_state->newTextureFiles.emplace(KeyPath(source), written);
}

void CZKTLGltfSence::GetAllSaveFileSet(std::set<std::wstring>& files) const
{
    const SZKTLGltfSenceState& state = *m_state;
    // These include files taken over through SetNewTextureFileMap, even if this scene wrote none
    // of them itself.
    for (const auto& entry : state.newTextureFiles)
        files.insert(entry.second);
    for (const auto& entry : state.textureCache)
        files.insert(entry.second.file);
    for (const auto& name : state.bufferNames)
        files.insert(state.outputDir + name);
    // This name exists only once SaveToFile has had to choose it, so the list is complete only
    // after saving.
    if (!state.defaultBufferName.empty())
        files.insert(state.outputDir + state.defaultBufferName);
    files.insert(state.outputDir + state.outputFileName);
}

bool CZKTLGltfSence::SaveToFile()
{
    SZKTLGltfSenceState& state = *m_state;
    state.lastError.clear();
    if (!state.scene)
        return false;
    // The encoding options are read here, which is why the caller's object has to live until this
    // call is done.
    ygltf::Result<std::unique_ptr<ygltf::glTF>> converted = ygltf::SceneToGltf(*state.scene, state.encodeOptions);
    if (!state.Keep(converted.status()))
        return false;
    ygltf::glTF& document = *converted.value();
    document.asset->generator = "Kelvarnsoft";
    const std::string path = utf8(state.outputDir + state.outputFileName);
    bool written = false;
    if (state.binary) {
        written = state.Keep(ygltf::WriteGltfBinary(path, document, detail::IsB3dmFile(state.outputFileName)));
    } else {
        // The buffers exist only after the conversion and need their names before the text is
        // written, so this step belongs between the two.
        nameUnnamedBuffers(state, document);
        written = state.Keep(ygltf::WriteGltfText(path, document));
    }
    // Texture failures are remembered in a flag of their own, so the scene file may have been
    // written although the answer is false, and the error text can then be empty.
    return written && !state.textureWriteFailed;
}

}  // namespace ZKSmartTool
