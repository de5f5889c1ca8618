/*
 * Turns node trees into XML and back. Reading runs from a text or file to readNodes, which hands
 * each "node" element to NodeFileAccess::read; that creates the node, fills the common parts, lets
 * the kind load its own and descends into nested elements. A kind that names another file comes
 * back through readNodesFile, so nested readers share one LoadWork and one depth counter. The
 * outermost NodeLoad resets the LoadWork, and a reader keeps its NodeLoad alive until finish() has
 * settled the result. Writing recurses through writeSubtree, which sends a layer's children to the
 * layer's own file.
 */
#include "platform/engine/detail/NodeFile.h"

#include <map>
#include <set>

#include "platform/engine/Objects.h"
#include "platform/engine/Players.h"
#include "platform/engine/detail/EngineFiles.h"
#include "platform/engine/detail/NodeData.h"
#include "platform/engine/detail/NodeRegistry.h"
#include "platform/engine/detail/NodeTypes.h"
#include "platform/engine/detail/Paths.h"
#include "platform/engine/detail/XmlValues.h"

namespace Unigine {
namespace detail {

namespace {

// Node files may name layer and reference files; deeper nesting is a loop,
// which refuses the load.
constexpr int MAX_FILE_DEPTH = 32;
// Node elements nested in one document.
constexpr int MAX_NODE_DEPTH = 200;

// Gives a blank node of the type for read() to fill in. The empty paths keep layers and references
// from opening a file here; loadKind does that later. A type without a case gives an empty Ptr,
// which read() skips together with the element's children.
Ptr<Node> createOfType(int type) {
    switch (type) {
        case Node::NODE_DUMMY:
            return NodeDummy::create();
        case Node::NODE_LAYER:
            return NodeLayer::create("");
        case Node::NODE_REFERENCE:
            return NodeReference::create("");
        case Node::WORLD_CLUSTER:
            return WorldCluster::create();
        case Node::WORLD_CLUTTER:
            return WorldClutter::create();
        case Node::LIGHT_WORLD:
            return LightWorld::create();
        case Node::OBJECT_MESH_STATIC:
            return ObjectMeshStatic::create("");
        case Node::OBJECT_MESH_CLUSTER:
            return ObjectMeshCluster::create("");
        case Node::OBJECT_MESH_SKINNED:
            return ObjectMeshSkinned::create("");
        case Node::OBJECT_MESH_DYNAMIC:
            return ObjectMeshDynamic::create(Ptr<Mesh>());
        case Node::OBJECT_WATER_MESH:
            return ObjectWaterMesh::create(Ptr<Mesh>());
        case Node::OBJECT_TERRAIN:
            return ObjectTerrain::create("");
        case Node::OBJECT_SKY:
            return ObjectSky::create();
        case Node::OBJECT_PARTICLES:
            return ObjectParticles::create();
        case Node::OBJECT_TEXT:
            return ObjectText::create();
        case Node::DECAL_MESH:
            return DecalMesh::create(Ptr<Mesh>(), 10.0f, "");
        case Node::OBJECT_GUI:
            return ObjectGui::create(1.0f, 1.0f);
        case Node::PLAYER_DUMMY:
            return PlayerDummy::create();
        case Node::PLAYER_SPECTATOR:
            return PlayerSpectator::create();
        case Node::PLAYER_PERSECUTOR:
            return PlayerPersecutor::create();
        case Node::PLAYER_ACTOR:
            return PlayerActor::create();
        default:
            return {};
    }
}

void writeSubtree(const Node& node, const Ptr<Xml>& into) {
    const Ptr<Xml> element = into->addChild("node");
    // The element is added before the node can fill it, so a node that fails to save must take it
    // out again; its children are then not written either.
    if (!node.saveXml(element)) {
        into->removeChild(element);
        return;
    }
    const bool inOwnFile = node.getType() == Node::NODE_LAYER;
    std::vector<Ptr<Node>> children;
    for (int i = 0; i < node.getNumChildren(); ++i) children.push_back(node.getChild(i));
    if (!inOwnFile) {
        for (const Ptr<Node>& child : children) writeSubtree(*child, element);
        return;
    }
    // A layer's children are not nested in this document. Without a path they are not written at
    // all.
    const char* path = static_cast<const NodeLayer&>(node).getFilePath();
    if (*path) writeNodesFile(path, children);
}

// Documents being read right now, one inside another. It is shared by the nested readNodes calls,
// so each increment needs its decrement.
int fileDepth = 0;

struct LoadWork {
    int loads = 0;
    int files = 0;
    int nodes = 0;
    bool refused = false;
    std::string source;
    // Each file is read once per load, however often it is named.
    std::map<std::string, Ptr<Xml>> documents;
};

// One state for the whole process, without a lock: nested readers find the running load here, so
// loads must not run on two threads at once.
LoadWork& loadWork() {
    static LoadWork work;
    return work;
}

// Refuses the running load; the first reason is logged.
bool refuse(const std::string& reason) {
    LoadWork& work = loadWork();
    if (!work.refused) Log::error("Node file: %s at \"%s\"; the load is refused", reason.c_str(), work.source.c_str());
    work.refused = true;
    return false;
}

bool refuseOverBounds() {
    return refuse("one load opens at most " + std::to_string(NodeLoad::MAX_FILES) + " files and makes at most " +
                  std::to_string(NodeLoad::MAX_NODES) + " nodes");
}

}  // namespace

NodeLoad::NodeLoad(const char* source) {
    LoadWork& work = loadWork();
    // Only the outermost reader starts afresh, with loads back at 1 for itself. The refused flag
    // is cleared here and not at the end, so isRefused() still answers for a load that has just
    // finished.
    if (work.loads++ == 0) work = LoadWork{1, 0, 0, false, {}, {}};
    // If file A names layer B, the inner NodeLoad parks "A" here and a refusal names "B"; the
    // destructor puts "A" back.
    outerSource_ = std::move(work.source);
    work.source = source ? source : "";
}

NodeLoad::~NodeLoad() {
    LoadWork& work = loadWork();
    if (--work.loads == 0) work.documents.clear();
    work.source = std::move(outerSource_);
}

Ptr<Xml> NodeLoad::readDocument(const char* path) {
    const std::string resolved = resolveExisting(path);
    // The reference into the map stays valid while the file is read. A file that fails to load
    // leaves an empty entry, so naming it again tries the disk again.
    Ptr<Xml>& document = loadWork().documents[resolved];
    if (document) return document;
    const Ptr<Xml> read = Xml::create();
    if (!read->load(resolved.c_str())) return {};
    document = read;
    return document;
}

bool NodeLoad::isRefused() {
    return loadWork().refused;
}

bool NodeLoad::countFile() const {
    LoadWork& work = loadWork();
    // Once refused, nothing more is counted or opened, so the readers still on the stack run out
    // quickly.
    if (work.refused) return false;
    if (++work.files > MAX_FILES) return refuseOverBounds();
    return true;
}

bool NodeLoad::countNode() {
    LoadWork& work = loadWork();
    if (work.refused) return false;
    // The node numbered MAX_NODES is still made; the one after it refuses the load.
    if (++work.nodes > MAX_NODES) return refuseOverBounds();
    return true;
}

bool NodeLoad::finish(bool read, std::vector<Ptr<Node>>& roots) {
    if (!isRefused()) return read;
    // Each nested reader clears its own roots this way, and the outer ones follow as the calls
    // return.
    for (auto root = roots.rbegin(); root != roots.rend(); ++root) destroySubtree(*root);
    roots.clear();
    return false;
}

void destroySubtree(const Ptr<Node>& node) {
    if (!node) return;
    // Detaching the last child shortens the list on each pass, which ends the loop. Descendants
    // are destroyed before the node itself.
    while (node->getNumChildren() > 0) {
        Ptr<Node> child = node->getChild(node->getNumChildren() - 1);
        node->removeChild(child);
        destroySubtree(child);
    }
    Ptr<Node>(node).destroy();
}

void warnMissingMaterial(const std::string& name) {
    static std::set<std::string> warned;
    if (warned.insert(name).second)
        Log::warning("Node file: unknown material \"%s\", mesh_base is drawn", name.c_str());
}

Ptr<Node> NodeFileAccess::read(const Xml& element, int depth) {
    // Counted before anything is created, so a refused load makes no further nodes.
    if (!NodeLoad::countNode()) return {};
    // Top nodes have depth 0, so depth 200 is still read and 201 is dropped with its subtree.
    // Unlike the file depth, this does not refuse the load.
    if (depth > MAX_NODE_DEPTH) {
        Log::error("Node file: nodes nested deeper than %d", MAX_NODE_DEPTH);
        return {};
    }
    const int type = nodeTypeByName(element.getArg("type"));
    Ptr<Node> node = createOfType(type);
    if (!node) {
        Log::warning("Node file: node type \"%s\" is not supported, skipped", element.getArg("type"));
        return {};
    }
    long long id = 0;
    if (element.isArg("id")) {
        // The id is claimed before the kind and the children are read, so it is settled before
        // descendants ask for theirs. The registry must accept it first; otherwise the node keeps
        // the id it has.
        if (parseInt(element.getArg("id"), id) && id >= 1 && id <= 0x7fffffff &&
            NodeRegistry::get().rekey(node.get(), node->id_, int(id)))
            node->id_ = int(id);
        else
            Log::warning("Node file: id \"%s\" is taken or bad, the node gets %d", element.getArg("id"),
                         node->id_);
    }
    node->setName(element.getArg("name"));
    for (int i = 0; i < element.getNumChildren(); ++i) {
        const Ptr<Xml> child = element.getChild(i);
        const std::string name = child->getName();
        if (name == "enabled") {
            // Any text but "0" enables the node, even an empty one.
            node->setEnabled(std::string(child->getData()) != "0");
        } else if (name == "transform") {
            if (!parseTransform(child->getData(), node->transform_))
                Log::warning("Node file: bad transform of node %d kept as identity", node->id_);
        } else if (name == "property") {
            if (*child->getData() && !(node->property_ = Properties::get()->findProperty(child->getData())))
                Log::warning("Node file: unknown property \"%s\"", child->getData());
        } else if (name == "data") {
            node->data_ = readNodeData(*child);
        }
    }
    // May open further files through readNodesFile. A failure costs only a warning: the node and
    // its children are kept.
    if (!node->loadKind(element)) Log::warning("Node file: node %d is read only in part", node->id_);
    if (!readChildren(*node, element, depth)) return {};
    return node;
}

bool NodeFileAccess::readChildren(Node& node, const Xml& element, int depth) {
    for (int i = 0; i < element.getNumChildren(); ++i) {
        const Ptr<Xml> child = element.getChild(i);
        if (std::string(child->getName()) != "node") continue;
        const Ptr<Node> read = NodeFileAccess::read(*child, depth + 1);
        if (!read) continue;
        // The link does not own the child, so the Ptr must release it afterwards or the node would
        // go away with the local handle.
        node.addChild(read);
        read->release();
    }
    return true;
}

void NodeFileAccess::writeCommon(const Node& node, const Ptr<Xml>& xml) {
    xml->setName("node");
    xml->setArg("type", node.getTypeName());
    xml->setArg("id", std::to_string(node.id_).c_str());
    xml->setArg("name", node.name_.c_str());
    xml->addChild("enabled")->setData(node.enabled_ ? "1" : "0");
    xml->addChild("transform")->setData(formatTransform(node.transform_).c_str());
    // Property and data are left out when unset; read() then leaves the new node's own values
    // alone.
    if (node.property_) xml->addChild("property")->setData(node.property_->getName());
    if (!node.data_.empty()) writeNodeData(node.data_, xml->addChild("data"));
}

bool readNodes(const Xml& document, std::vector<Ptr<Node>>& roots) {
    roots.clear();
    if (std::string(document.getName()) != "nodes") {
        Log::error("Node file: the root element is \"%s\", not \"nodes\"", document.getName());
        return false;
    }
    // Depths 0 to 31 pass, so 32 documents may be open inside one another and the next one refuses
    // the whole load.
    if (fileDepth >= MAX_FILE_DEPTH)
        return refuse("layer or reference files nest deeper than " + std::to_string(MAX_FILE_DEPTH));
    ++fileDepth;
    for (int i = 0; i < document.getNumChildren(); ++i) {
        const Ptr<Xml> child = document.getChild(i);
        const std::string name = child->getName();
        // Children are handled in document order, so a library must stand before the nodes whose
        // properties it defines.
        if (name == "properties") {
            for (int l = 0; l < child->getNumChildren(); ++l)
                if (std::string(child->getChild(l)->getName()) == "library")
                    Properties::get()->loadProperties(child->getChild(l)->getData());
        } else if (name == "node") {
            if (Ptr<Node> node = NodeFileAccess::read(*child, 0)) roots.push_back(node);
        }
    }
    --fileDepth;
    return true;
}

bool readNodesText(const char* text, std::vector<Ptr<Node>>& roots) {
    const NodeLoad load("a node document");
    roots.clear();
    const Ptr<Xml> document = Xml::create();
    if (!document->parse(text)) return false;
    return NodeLoad::finish(readNodes(*document, roots), roots);
}

bool readNodesFile(const char* path, std::vector<Ptr<Node>>& roots) {
    const NodeLoad load(path);
    roots.clear();
    // Counted for each mention, even when readDocument can answer from its map, since each mention
    // makes nodes again.
    if (!load.countFile()) return false;
    const Ptr<Xml> document = NodeLoad::readDocument(path);
    if (!document) return false;
    return NodeLoad::finish(readNodes(*document, roots), roots);
}

// Building the document already has an effect on disk: layers with a path write their files on the
// way. Empty entries are skipped.
Ptr<Xml> writeNodes(const std::vector<Ptr<Node>>& nodes) {
    const Ptr<Xml> document = Xml::create("nodes");
    document->setArg("version", ENGINE_FILE_VERSION);
    for (const Ptr<Node>& node : nodes)
        if (node) writeSubtree(*node, document);
    return document;
}

bool writeNodesFile(const char* path, const std::vector<Ptr<Node>>& nodes) {
    return writeNodes(nodes)->save(absolutePath(path).c_str()) != 0;
}

}  // namespace detail
}  // namespace Unigine
