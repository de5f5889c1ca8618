// The object-manager layer packed into "objmgr.node", with the scene manager
// telling the packer which nodes belong to its scene objects.
#include "core/engine/scene/manager/CZKUNSceneManager.h"

#include "core/engine/scene/pack/CZKUNNodeFilePack.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/Xml.h"

using Unigine::Node;
using Unigine::Ptr;

namespace ZKSmartUnigine {

// Without a layer of that name under the object-manager node nothing is packed, and the rejected
// and converted sets stay as the caller passed them.
bool CZKUNSceneManager::PackObjmgrNode(const std::wstring& folder, const std::wstring& outputRoot,
                                       const std::wstring& layerName, std::set<SZKFTGuid>& rejected,
                                       std::map<std::wstring, std::wstring>& convertedTextures,
                                       std::set<std::wstring>& written) {
    const Ptr<Unigine::NodeLayer> layer =
        Unigine::NodeLayer::cast(FindChildNode(CZKTLStrTool::CvtWStrToUtf8(layerName), GetObjMgrNode()));
    if (!layer) return false;
    CZKUNNodeFilePack packer(m_context, this);
    packer.SetConvert(true);
    const bool packed = packer.Pack(layer, folder, outputRoot, L"objmgr.node", written);
    convertedTextures = packer.GetConvertedTextures();
    // Read only after Pack, since FilterNode collects the refused GUIDs in the member. Clearing it
    // then lets the next export start with an empty set.
    rejected = m_exportRejected;
    m_exportRejected.clear();
    return packed;
}

bool CZKUNSceneManager::FilterNode(Ptr<Node> node) {
    if (!node) return false;
    const std::string convertId = GetNodeConvertId(node);
    if (!convertId.empty()) {
        SZKFTGuid guid;
        guid.SetText(CZKTLStrTool::CvtUtf8ToWStr(convertId));
        // Attached before the registry lookup below, so that an entry made by attaching is already
        // seen there. With create set, GetSceneObject does not return null, hence no check.
        GetSceneObject(guid, true)->AttachNode(node->getID());
    }
    const CZKUNNodeRegistry::SZKUNNodeEntry* entry = m_nodes.Find(node->getID());
    if (!entry) return false;
    if (!dynamic_cast<CZKUNSceneObject*>(GetSceneObject(entry->guid, false))) return false;
    // Only attached nodes have their tree tested; the set records a refused GUID once, however
    // many of its nodes fail.
    if (entry->attached && !CZKUNSceneObject::IsSupportedNodeTree(node)) {
        m_exportRejected.insert(entry->guid);
        return false;
    }
    return true;
}

IZKUNSceneObject* CZKUNSceneManager::GetNodeObject(Ptr<Node> node) {
    if (!node) return nullptr;
    const CZKUNNodeRegistry::SZKUNNodeEntry* entry = m_nodes.Find(node->getID());
    return entry ? GetSceneObject(entry->guid, false) : nullptr;
}

// Accepts convert_id as the root element or as a direct child of another root. Blank data, plain
// text and failed parsing give an empty string, which FilterNode takes as no id.
std::string CZKUNSceneManager::GetNodeConvertId(const Ptr<Node>& node) {
    const std::string data = node->getData();
    // Only data that looks like XML is parsed, so plain texts log nothing.
    const std::size_t start = data.find_first_not_of(" \t\r\n");
    if (start == std::string::npos || data[start] != '<') return {};
    const Ptr<Unigine::Xml> root = Unigine::Xml::create();
    if (!root->parse(data.c_str())) return {};
    if (std::string(root->getName()) == "convert_id") return root->getData();
    const Ptr<Unigine::Xml> child = root->getChild("convert_id");
    return child ? child->getData() : std::string();
}

}  // namespace ZKSmartUnigine
