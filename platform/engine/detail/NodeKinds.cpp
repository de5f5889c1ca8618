/*
 * Holds the file side of nodes that point to other node files, and the base save step they build
 * on. A layer links the nodes of its file as children and gives them up to the world, while a
 * reference keeps them under a root of its own and destroys them with itself. Both go through
 * readNodesFile, so they count towards the load that is running. On saving, each adds just its
 * path to what Node::saveXml wrote.
 */
#include <filesystem>

#include "platform/engine/Node.h"
#include "platform/engine/detail/NodeFile.h"
#include "platform/engine/detail/Paths.h"

namespace Unigine {

namespace {

// The text of the first child element called name ("" when absent).
std::string childText(const Xml& xml, const char* name) {
    const int found = xml.findChild(name);
    return found < 0 ? std::string() : std::string(xml.getChild(found)->getData());
}

}  // namespace

int Node::saveXml(const Ptr<Xml>& xml) const {
    if (!xml) return 0;
    detail::NodeFileAccess::writeCommon(*this, xml);
    return 1;
}

// The path also becomes the name. When read from a node file, the layer is created with "" and
// loadKind sets the path afterwards, which leaves the name from the element in place.
Ptr<NodeLayer> NodeLayer::create(const char* path) {
    Ptr<NodeLayer> layer = Ptr<NodeLayer>::adopt(new NodeLayer);
    layer->setFilePath(path);
    layer->setName(path);
    if (path && *path) layer->loadChildren();
    return layer;
}

void NodeLayer::loadChildren() {
    std::error_code error;
    // A layer may name a file that does not exist yet, so this is no error. The error_code
    // overload keeps exists() from throwing.
    if (!std::filesystem::exists(detail::resolveExisting(path_.c_str()), error)) return;
    std::vector<Ptr<Node>> roots;
    detail::readNodesFile(path_.c_str(), roots);
    for (const Ptr<Node>& root : roots) {
        addChild(root);
        root->release();
    }
}

int NodeLayer::saveXml(const Ptr<Xml>& xml) const {
    if (!Node::saveXml(xml)) return 0;
    xml->addChild("layer")->setData(path_.c_str());
    return 1;
}

bool NodeLayer::loadKind(const Xml& xml) {
    path_ = childText(xml, "layer");
    if (!path_.empty()) loadChildren();
    return true;
}

// Takes over the path without reading the file, so this step gives the copy no children.
Ptr<Node> NodeLayer::copyKind() const {
    Ptr<NodeLayer> copy = Ptr<NodeLayer>::adopt(new NodeLayer);
    copy->path_ = path_;
    return copy;
}

Ptr<NodeReference> NodeReference::create(const char* path) {
    Ptr<NodeReference> reference = Ptr<NodeReference>::adopt(new NodeReference);
    if (path && *path) reference->load(path);
    return reference;
}

// The loaded nodes are the reference's own.
NodeReference::~NodeReference() { detail::destroySubtree(root_); }

void NodeReference::load(const char* path) {
    path_ = path;
    // The old nodes go first, so a failed load leaves the reference empty and not with its former
    // content.
    detail::destroySubtree(root_);
    root_.clear();
    std::vector<Ptr<Node>> roots;
    if (!detail::readNodesFile(path, roots) || roots.empty()) {
        // A refusal has already logged its reason.
        if (!detail::NodeLoad::isRefused()) Log::error("NodeReference: \"%s\" holds no nodes", path);
        return;
    }
    root_ = roots[0];
    // A single root is used as it is; several are gathered under a new dummy so that root_ can
    // stand for them.
    if (roots.size() > 1) {
        root_ = NodeDummy::create();
        for (const Ptr<Node>& root : roots) {
            root_->addChild(root);
            root->release();
        }
    }
    root_->setPlacement(this);
}

int NodeReference::saveXml(const Ptr<Xml>& xml) const {
    if (!Node::saveXml(xml)) return 0;
    xml->addChild("reference")->setData(path_.c_str());
    return 1;
}

bool NodeReference::loadKind(const Xml& xml) {
    const std::string path = childText(xml, "reference");
    if (path.empty()) return false;
    load(path.c_str());
    return root_.isValid();
}

// Reads the file again, so the copy has nodes of its own to destroy.
Ptr<Node> NodeReference::copyKind() const { return create(path_.c_str()); }

}  // namespace Unigine
