/*
 * Walks node trees and turns them into XML documents, holding most of the output back until the
 * walk has ended. Pack fixes the paths, then PackNode serializes each node, gathers its resources
 * and rewrites the file references in its element before it descends to the children. Materials,
 * properties, layer and reference documents and the files to copy gather in members on the way,
 * while mesh files are written at once. After the walk the property library is saved first, then
 * the main node file, then the rest. The path members must be set before the walk, because targets
 * and library links are built from them.
 */
#include "core/engine/scene/pack/CZKUNNodeFilePack.h"

#include "core/engine/api/IZKUNContext.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/scene/pack/PackPaths.h"
#include "core/engine/wrap/util/DataFolderText.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "core/engine/wrap/util/XmlUtils.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

using namespace Unigine;

namespace ZKSmartUnigine {

namespace {

constexpr const char* kNodesVersion = "2.5.0.2";

std::wstring Wide(const std::string& text) {
    return CZKTLStrTool::CvtUtf8ToWStr(text);
}

// The mesh objects whose element names their mesh file ("mesh_name"); a
// terrain is drawn from its own files.
Ptr<ObjectMesh> MeshFileObject(const Ptr<Node>& node) {
    if (ObjectMeshStatic::cast(node) || ObjectMeshSkinned::cast(node) || ObjectWaterMesh::cast(node) ||
        ObjectMeshCluster::cast(node))
        return node.dynamicAs<ObjectMesh>();
    return {};
}

// A bare file name: no folder, not "." or "..", something before the extension.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != ".." &&
           !PackPathStem(name).empty();
}

}  // namespace

CZKUNNodeFilePack::CZKUNNodeFilePack(IZKUNContext* context, IZKUNNodeExportCall* exportCall)
    : m_context(context), m_exportCall(exportCall) {}

bool CZKUNNodeFilePack::Pack(const Ptr<Node>& node, const std::wstring& folder,
                             const std::wstring& outputRoot, const std::wstring& fileName,
                             std::set<std::wstring>& written) {
    if (!node) return false;
    return Pack(std::vector<Ptr<Node>>{node}, folder, outputRoot, fileName, written);
}

bool CZKUNNodeFilePack::Pack(const std::vector<Ptr<Node>>& nodes, const std::wstring& folder,
                             const std::wstring& outputRoot, const std::wstring& fileName,
                             std::set<std::wstring>& written) {
    if (nodes.empty() || folder.empty() || outputRoot.empty() || fileName.empty() || !m_context) return false;
    // One empty node refuses the whole call, before a member is changed or a folder created.
    for (const Ptr<Node>& node : nodes)
        if (!node) return false;
    const std::string name = PackPathText(fileName);
    if (!IsSubFolderText(folder) || !IsPlainFileName(name)) {
        Log::error(
            "CZKUNNodeFilePack::Pack(): refused the folder \"%s\" and file name \"%s\": they must stay "
            "inside the output "
            "root\n",
            CZKTLStrTool::CvtWStrToUtf8(folder).c_str(), name.c_str());
        return false;
    }

    const std::string stem = PackPathStem(name);
    m_relativeFolder = PackFolderText(folder);
    m_outputRoot = PackFolderText(outputRoot);
    m_dataRoot = PackFolderText(m_context->GetEngineMgr()->GetDataPath());
    // With the folder "props/car" and the file name "body.node" these are "props/car/body.node"
    // and "props/car/body.prop".
    m_nodePath = m_relativeFolder + stem + ".node";
    m_propertyPath = m_relativeFolder + stem + ".prop";
    m_failed = false;
    CZKTLFileTool::CreateAbsentDir(OutputPath(m_nodePath));
    // The index is built from m_dataRoot, so this has to follow the assignments above; ResolveFile
    // finds no source without it.
    if (m_fileDataMap.empty()) BuildFileDataMap();

    // PackProperty appends to this document during the walk, so it has to exist before the first
    // PackNode call.
    m_propertyDocument = Xml::create("properties");
    m_propertyDocument->setArg("version", kNodesVersion);
    const Ptr<Xml> document = NewNodesDocument();
    for (const Ptr<Node>& node : nodes) PackNode(node, document);

    // Each nodes document gets its library link when it is created, before it is known whether a
    // property will be packed. When none was, no .prop file is written, and the link is taken out
    // here and in WriteDocuments.
    if (!m_packedProperties.empty())
        SaveXml(m_propertyDocument, m_propertyPath, written);
    else
        RemoveXmlChild(document, "properties");
    // A main file that cannot be written ends the call here. A property file that cannot be
    // written only sets m_failed, so the other files are still written before the call returns
    // false.
    if (!SaveXml(document, m_nodePath, written)) return false;
    WriteDocuments(written);
    return !m_failed;
}

void CZKUNNodeFilePack::WriteDocuments(std::set<std::wstring>& written) {
    for (const auto& [guid, material] : m_materialDocuments)
        SaveXml(material.xml, m_relativeFolder + "materials/" + material.name + ".mat", written);
    for (const auto& [key, document] : m_nodeDocuments) {
        if (m_packedProperties.empty()) RemoveXmlChild(document.xml, "properties");
        SaveXml(document.xml, document.path, written);
    }
    CopyFiles(written);
    // Converted images and meshes were produced during the walk, so only their paths are left to
    // add.
    for (const auto& [key, produced] : m_producedList) written.insert(Wide(produced.target));
    for (const std::string& mesh : m_writtenMeshes) written.insert(Wide(mesh));
}

bool CZKUNNodeFilePack::SaveXml(const Ptr<Xml>& xml, const std::string& path,
                                std::set<std::wstring>& written) {
    const std::wstring full = OutputPath(path);
    CZKTLFileTool::CreateAbsentDir(full);
    if (!xml->save(CZKTLStrTool::CvtWStrToUtf8(full).c_str())) {
        Fail("cannot write", path);
        return false;
    }
    written.insert(Wide(path));
    return true;
}

void CZKUNNodeFilePack::CopyFiles(std::set<std::wstring>& written) {
    for (const auto& [key, file] : m_copyList) {
        const std::wstring target = OutputPath(file.target);
        CZKTLFileTool::CreateAbsentDir(target);
        if (!CZKTLFileTool::Copy(DataPath(file.source), target)) {
            // The pack is marked as failed, but the remaining files are still tried.
            Fail("cannot copy", file.source);
            continue;
        }
        written.insert(Wide(file.target));
    }
}

void CZKUNNodeFilePack::PackNode(const Ptr<Node>& node, const Ptr<Xml>& receiver) {
    // A filtered node stays out of the document together with its children, since the return comes
    // before the child loop.
    if (m_exportCall && m_exportCall->FilterNode(node)) {
        ConvertObjectTextures(node);
        return;
    }
    const Ptr<Xml> element = Xml::create("node");
    // A node that cannot be serialized is dropped with its whole subtree; this alone does not make
    // Pack return false.
    if (!SerializeNode(node, element)) return;
    StripConvertId(element);
    receiver->addChild(element);

    // The children of a layer belong to the layer's own file, so PackLayer puts them into a
    // separate document and the child loop below is skipped.
    if (const Ptr<NodeLayer> layer = NodeLayer::cast(node)) {
        PackLayer(layer, element);
        return;
    }
    // The resources come before the rewrite, because RewriteElement can only replace the GUID of a
    // material that is already in m_materialDocuments. The packed children are added after both
    // steps, and each rewrites its own element in its own PackNode call.
    CollectNodeResources(node);
    RewriteElement(element);
    if (ObjectWaterMesh::cast(node)) RemoveXmlChild(element, "reference");
    for (int i = 0; i < node->getNumChildren(); ++i) PackNode(node->getChild(i), element);
}

bool CZKUNNodeFilePack::SerializeNode(const Ptr<Node>& node, const Ptr<Xml>& element) {
    const Ptr<ObjectMeshDynamic> dynamic = ObjectMeshDynamic::cast(node);
    if (!dynamic) {
        if (!node->saveXml(element)) {
            Log::warning("CZKUNNodeFilePack::Pack(): the node \"%s\" cannot be written and is left out\n",
                         node->getName());
            return false;
        }
        const Ptr<ObjectMesh> mesh = MeshFileObject(node);
        // No mesh file is needed when the object is of another kind, already names a mesh or has
        // no surfaces. Only an object with surfaces and an empty mesh name reaches PackMemoryMesh,
        // and its failure drops the node.
        return !mesh || *mesh->getMeshName() || mesh->getNumSurfaces() == 0 || PackMemoryMesh(mesh, element);
    }
    const Ptr<ObjectMeshStatic> copy = ConvertDynamicMesh(dynamic);
    if (!copy) return false;
    const int saved = copy->saveXml(element);
    // The copy serves saveXml only and is deleted before the result is checked, so that a failed
    // save leaves no extra node in the editor either.
    DeleteEditorNodeTree(copy);
    if (!saved) return false;
    std::string id;
    CZKTLStrTool::FormatStr(id, "%d", dynamic->getID());
    // The element was saved with the temporary copy's id; it gets the id of the node it stands
    // for.
    element->setArg("id", id.c_str());
    return true;
}

void CZKUNNodeFilePack::PackLayer(const Ptr<NodeLayer>& layer, const Ptr<Xml>& element) {
    std::string source;
    const std::string path = ResolveFile(layer->getFilePath(), false, &source);
    // Without a target the element keeps the path it was saved with, and the layer's children are
    // not packed.
    if (path.empty()) return;
    SetXmlChildData(element, "layer", path);
    const Ptr<Xml> document = NewNodesDocument();
    for (int i = 0; i < layer->getNumChildren(); ++i) PackNode(layer->getChild(i), document);
    AddNodeDocument(path, source, document);
}

void CZKUNNodeFilePack::AddNodeDocument(const std::string& path, const std::string& source,
                                        const Ptr<Xml>& xml) {
    // emplace keeps the first document of a target, so a second layer with the same file adds
    // nothing. The source key lets IsTargetTaken tell that file from another source that wants the
    // same target.
    m_nodeDocuments.emplace(PackPathKey(path), SZKUNNodeDocument{path, PackPathKey(source), xml});
}

void CZKUNNodeFilePack::RewriteElement(const Ptr<Xml>& element) {
    const std::string text = element->getData();
    // Only text with both a folder and an extension is treated as a path: "textures/wood.dds" is
    // looked up, "wood.dds" and "textures/wood" are not. A mesh path fresh from WriteMesh has a
    // new GUID that the index does not hold, so it stays as it is.
    if (!text.empty() && !PackPathFolder(text).empty() && !PackPathExtension(text).empty()) {
        const std::string target = ResolveFile(text.c_str(), true);
        if (!target.empty()) element->setData(target.c_str());
    }
    // The element names the source material's GUID, which is the key of the map, while the written
    // material carries its clone's GUID. A material that was not packed has no entry and keeps its
    // reference.
    const auto material = m_materialDocuments.find(GetXmlArgText(element, "material"));
    if (material != m_materialDocuments.end())
        element->setArg("material", GetXmlArgText(material->second.xml, "guid").c_str());
    for (int i = 0; i < element->getNumChildren(); ++i) RewriteElement(element->getChild(i));
}

void CZKUNNodeFilePack::StripConvertId(const Ptr<Xml>& element) {
    const Ptr<Xml> data = element->getChild("data");
    if (!data || data->getNumChildren() == 0) return;
    const Ptr<Xml> first = data->getChild(0);
    // The mark is looked for in two places: as the first child of "data", in which case all of
    // "data" goes, or one level deeper inside that first child, which then keeps its other
    // content.
    if (std::string(first->getName()) == "convert_id")
        element->removeChild(data);
    else
        RemoveXmlChild(first, "convert_id");
}

void CZKUNNodeFilePack::AddPropertyLibrary(const Ptr<Xml>& document) const {
    RemoveXmlChild(document, "properties");
    document->addChild("properties")->addChild("library")->setData(m_propertyPath.c_str());
}

Ptr<Xml> CZKUNNodeFilePack::NewNodesDocument() const {
    const Ptr<Xml> document = Xml::create("nodes");
    document->setArg("version", kNodesVersion);
    AddPropertyLibrary(document);
    return document;
}

std::wstring CZKUNNodeFilePack::OutputPath(const std::string& relative) const {
    return Wide(m_outputRoot + relative);
}

std::wstring CZKUNNodeFilePack::DataPath(const std::string& source) const {
    // Scene objects may name textures by absolute paths.
    return Wide(CZKTLStrTool::IsPrefixStr(source, "/") ? source : m_dataRoot + source);
}

void CZKUNNodeFilePack::Fail(const char* what, const std::string& path) {
    Log::error("CZKUNNodeFilePack::Pack(): %s \"%s\"\n", what, path.c_str());
    m_failed = true;
}

}  // namespace ZKSmartUnigine
