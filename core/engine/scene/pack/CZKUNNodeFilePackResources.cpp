// What a packed node needs of the engine besides plain files: its property,
// the materials of its surfaces or decal, the node files it references and,
// for a dynamic mesh object, a mesh file in place of its in-memory geometry.
#include "core/engine/scene/pack/CZKUNNodeFilePack.h"

#include "core/engine/scene/pack/PackPaths.h"
#include "core/engine/wrap/util/DataFolderText.h"
#include "core/engine/wrap/util/XmlUtils.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Properties.h"

using namespace Unigine;

namespace ZKSmartUnigine {

void CZKUNNodeFilePack::CollectNodeResources(const Ptr<Node>& node) {
    if (const Ptr<Property> property = node->getProperty()) PackProperty(property->getName());
    if (const Ptr<NodeReference> reference = NodeReference::cast(node)) {
        PackNodeReference(reference);
    } else if (const Ptr<Object> object = Object::cast(node)) {
        PackObject(object);
    } else if (const Ptr<Decal> decal = Decal::cast(node)) {
        PackMaterial(decal->getMaterial());
    } else if (const Ptr<WorldInstances> instances = node.dynamicAs<WorldInstances>()) {
        // Clutters and clusters alike.
        for (int i = 0; i < instances->getNumReferences(); ++i)
            if (const Ptr<NodeReference> reference = instances->getReference(i)) PackNodeReference(reference);
    }
}

void CZKUNNodeFilePack::PackObject(const Ptr<Object>& object) {
    // The returned GUID is not needed here; the call matters for the entry that RewriteElement
    // looks up later.
    for (int surface = 0; surface < object->getNumSurfaces(); ++surface)
        PackMaterial(object->getMaterial(surface));
    if (const Ptr<ObjectTerrain> terrain = ObjectTerrain::cast(object))
        PackTerrainFiles(terrain->getTerrainName());
}

// Returns the GUID under which the material is written, or an empty string when it is not packed.
// The values go through a temporary clone, which supplies the new GUID and takes the new texture
// paths, so the source material stays unchanged. Parents are packed by recursion.
std::string CZKUNNodeFilePack::PackMaterial(const Ptr<Material>& material) {
    if (!material) return {};
    const std::string name = PackPathText(std::string(material->getName()));
    if (name.empty()) return {};
    const std::string sourceGuid = material->getGUID().getString();
    // A material shared by several surfaces or nodes is packed once; later calls read the GUID
    // back from its document.
    const auto packed = m_materialDocuments.find(sourceGuid);
    if (packed != m_materialDocuments.end()) return GetXmlArgText(packed->second.xml, "guid");
    // A material that is not editable gets no file, and elements go on naming it by its own GUID.
    if (material->isEditable() == 0) return {};
    const Ptr<Material> clone = material->clone(CZKTLStrTool::GetNewGuid().c_str());
    if (!clone) return {};

    for (int texture = 0; texture < material->getNumTextures(); ++texture) {
        if (!material->isTextureFile(texture)) continue;
        const std::string path = ResolveFile(material->getTextureFilePath(texture), true);
        // A texture that is not resolved keeps the path the clone has taken over.
        if (!path.empty()) clone->setTextureFilePath(texture, path.c_str());
    }
    std::string parentGuid;
    const Ptr<Material> parent = material->getParent();
    // The parent is packed first because the child's element has to name the parent's new GUID.
    // When the parent is not editable or cannot be packed, parentGuid stays empty and the "parent"
    // argument is left as the clone wrote it.
    if (parent && parent->isEditable() == 1) parentGuid = PackMaterial(parent);

    const Ptr<Xml> element = Xml::create("material");
    const int saved = clone->saveXml(element);
    const std::string cloneGuid = clone->getGUID().getString();
    // The clone only carries the values into the file.
    Materials::get()->removeMaterial(clone->getGUID());
    if (!saved) return {};
    if (!parentGuid.empty()) element->setArg("parent", parentGuid.c_str());
    // A name that would leave "materials/" is written under the clone's GUID.
    const std::string fileName = IsInsideFolderText(CZKTLStrTool::CvtUtf8ToWStr(name)) ? name : cloneGuid;
    const std::string unique = MakeUniqueMaterialName(fileName);
    // The key is recorded at once, so that the next material of the same name gets another file.
    m_materialNames.insert(PackPathKey(unique));
    m_materialDocuments.emplace(sourceGuid, SZKUNMaterialDocument{unique, element});
    return cloneGuid;
}

// When "wood" is in use, "wood_0" is tried, then "wood_1" and so on. Names are compared by their
// lower-case keys, so "Wood" and "wood" do not end up as one file on a file system that ignores
// case.
std::string CZKUNNodeFilePack::MakeUniqueMaterialName(const std::string& name) const {
    if (!m_materialNames.count(PackPathKey(name))) return name;
    for (int n = 0;; ++n) {
        const std::string candidate = name + "_" + std::to_string(n);
        if (!m_materialNames.count(PackPathKey(candidate))) return candidate;
    }
}

void CZKUNNodeFilePack::PackProperty(const char* name) {
    if (!name || !*name || m_packedProperties.count(name)) return;
    const Ptr<Property> property = Properties::get()->findProperty(name);
    if (!property || property->isEditable() == 0) return;
    const Ptr<Property> clone = property->clone(CZKTLStrTool::GetNewGuid().c_str());
    if (!clone) return;
    const Ptr<Property> parent = property->getParent();
    // Recursion puts the parent into the library before the property that inherits from it.
    if (parent && parent->isEditable() == 1) PackProperty(parent->getName());

    const Ptr<Xml> element = Xml::create("property");
    const int saved = clone->saveXml(element, 0);
    // The clone was needed for saveXml only; it goes before the result is checked, so that a
    // failed save does not leave it registered.
    Properties::get()->removeProperty(clone->getName());
    if (!saved) return;
    // Unlike materials, properties keep their names in the copy. Nodes refer to them by name and
    // RewriteElement does not touch that, so the clone's name has to be replaced by the source's.
    element->setArg("name", property->getName());
    if (parent) element->setArg("parent", parent->getName());
    m_propertyDocument->addChild(element);
    // Recorded only once the element is in the document: Pack and WriteDocuments read an empty set
    // as "no property library".
    m_packedProperties.insert(name);
}

void CZKUNNodeFilePack::PackNodeReference(const Ptr<NodeReference>& reference) {
    std::string source;
    const std::string path = ResolveFile(reference->getFilePath(), false, &source);
    // One document serves all references to the same node file.
    if (path.empty() || m_nodeDocuments.count(PackPathKey(path))) return;
    const Ptr<Node> root = reference->getReference();
    // Without a root no document is added, so when RewriteElement resolves the path later, the
    // file can be listed for a plain copy instead.
    if (!root) return;
    // The engine writes the root's own transform, which is already relative
    // to the reference node.
    const Ptr<Xml> document = NewNodesDocument();
    PackNode(root, document);
    // The entry has to exist before RewriteElement reaches the path in the reference's element.
    // ResolveFile then returns the target without listing the raw file for copying.
    AddNodeDocument(path, source, document);
}

// Every mesh gets a fresh GUID as its file name, so it needs no check against other targets. The
// file is written during the walk, and its path waits in m_writtenMeshes until WriteDocuments
// reports it.
std::string CZKUNNodeFilePack::WriteMesh(const Ptr<Mesh>& mesh) {
    const std::string meshPath = m_relativeFolder + "meshes/" + CZKTLStrTool::GetNewGuid() + ".mesh";
    const std::wstring full = OutputPath(meshPath);
    CZKTLFileTool::CreateAbsentDir(full);
    if (!mesh->save(CZKTLStrTool::CvtWStrToUtf8(full).c_str())) {
        Fail("cannot write", meshPath);
        return {};
    }
    m_writtenMeshes.insert(meshPath);
    return meshPath;
}

bool CZKUNNodeFilePack::PackMemoryMesh(const Ptr<ObjectMesh>& object, const Ptr<Xml>& element) {
    const Ptr<Mesh> mesh = Mesh::create();
    if (!object->getMesh(mesh)) return false;
    const std::string meshPath = WriteMesh(mesh);
    if (meshPath.empty()) return false;
    SetXmlChildData(element, "mesh_name", meshPath);
    return true;
}

// Builds a static mesh object that stands in for the dynamic one while its element is saved. The
// mesh file is written first, since the object is created from it. The caller has to delete the
// returned node, as SerializeNode does.
Ptr<ObjectMeshStatic> CZKUNNodeFilePack::ConvertDynamicMesh(const Ptr<ObjectMeshDynamic>& dynamic) {
    const Ptr<Mesh> mesh = Mesh::create();
    if (!dynamic->getMesh(mesh)) return {};
    const std::string meshPath = WriteMesh(mesh);
    if (meshPath.empty()) return {};

    const Ptr<ObjectMeshStatic> copy =
        ObjectMeshStatic::create(CZKTLStrTool::CvtWStrToUtf8(OutputPath(meshPath)).c_str(), 0);
    if (!copy) return {};
    // The written node names the mesh by its path below the output root.
    copy->setMeshName(meshPath.c_str());
    // The loop ends at the smaller surface count, so the index is valid in both objects.
    for (int s = 0; s < dynamic->getNumSurfaces() && s < copy->getNumSurfaces(); ++s) {
        copy->setEnabled(dynamic->isEnabled(s), s);
        copy->setCollision(dynamic->getCollision(s), s);
        copy->setIntersection(dynamic->getIntersection(s), s);
        copy->setCastShadow(dynamic->getCastShadow(s), s);
        copy->setCastWorldShadow(dynamic->getCastWorldShadow(s), s);
        copy->setMinVisibleDistance(dynamic->getMinVisibleDistance(s), s);
        copy->setMaxVisibleDistance(dynamic->getMaxVisibleDistance(s), s);
        copy->setMinFadeDistance(dynamic->getMinFadeDistance(s), s);
        copy->setMaxFadeDistance(dynamic->getMaxFadeDistance(s), s);
        copy->setViewportMask(dynamic->getViewportMask(s), s);
        copy->setShadowMask(dynamic->getShadowMask(s), s);
        copy->setLightMask(dynamic->getLightMask(s), s);
        copy->setIntersectionMask(dynamic->getIntersectionMask(s), s);
        copy->setCollisionMask(dynamic->getCollisionMask(s), s);
        if (const Ptr<Material> material = dynamic->getMaterial(s)) copy->setMaterial(material, s);
        // A surface without a property is skipped, so the copy keeps what it was created with.
        if (*dynamic->getPropertyName(s)) copy->setProperty(dynamic->getPropertyName(s), s);
    }
    copy->setTransform(dynamic->getTransform());
    // The node's own state, so that the copy is written under its name.
    copy->setName(dynamic->getName());
    // Without a surface index this sets the state of the node as a whole, apart from the surface
    // states set in the loop.
    copy->setEnabled(dynamic->isEnabled());
    copy->setData(dynamic->getData());
    if (const Ptr<Property> property = dynamic->getProperty()) copy->setProperty(property->getName());
    return copy;
}

}  // namespace ZKSmartUnigine
