/*
 * Wraps an engine node in a small heap record and passes each operation on to it, converting
 * transforms, points and names between engine and model types. An empty graph has no record at
 * all, which is why most members may be called only while a node is held. Copies share the node
 * but not the record, so each graph can delete its own. Edits therefore show through all graphs of
 * the same node.
 */
#include "core/engine/wrap/graph/CZKUNGraph.h"

#include <functional>

#include "core/engine/wrap/value/ValueConversions.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/Objects.h"
#include "platform/engine/Render.h"

using Unigine::Node;
using Unigine::Ptr;
using namespace Unigine::Math;

namespace ZKSmartUnigine {

struct CZKUNGraph::Record {
    Ptr<Node> node;
};

CZKUNGraph::CZKUNGraph() = default;

CZKUNGraph::CZKUNGraph(const Ptr<Node>& node) {
    // A record is made only for a real node, so an empty pointer, such as the parent of a root,
    // yields an empty graph.
    if (node) record_ = new Record{node};
}

// Goes through the node and not the record: a copied record pointer would be deleted twice.
CZKUNGraph::CZKUNGraph(const CZKUNGraph& other) : CZKUNGraph(other.GetNodeOrEmpty()) {}

CZKUNGraph::~CZKUNGraph() { delete record_; }

CZKUNGraph& CZKUNGraph::operator=(const CZKUNGraph& other) {
    if (this == &other) return *this;
    // Held in a local before the old record goes, so the node stays referenced across the swap.
    const Ptr<Node> node = other.GetNodeOrEmpty();
    delete record_;
    record_ = node ? new Record{node} : nullptr;
    return *this;
}

Ptr<Node> CZKUNGraph::GetNodeOrEmpty() const { return record_ ? record_->node : Ptr<Node>(); }

// Two graphs made separately from one node are equal, since the records play no part. Both sides
// must hold a node, as the id is read through it.
bool CZKUNGraph::operator==(const CZKUNGraph& other) const { return GetId() == other.GetId(); }
bool CZKUNGraph::operator!=(const CZKUNGraph& other) const { return GetId() != other.GetId(); }
bool CZKUNGraph::operator<(const CZKUNGraph& other) const { return GetId() < other.GetId(); }

bool CZKUNGraph::IsValid() const { return record_ && record_->node; }

Ptr<Node> CZKUNGraph::GetNode() const { return record_->node; }

CZKUNGraph CZKUNGraph::GetParentGraph() const { return CZKUNGraph(record_->node->getParent()); }

void CZKUNGraph::GetSubGraphAry(std::vector<CZKUNGraph>& graphs) const {
    const Ptr<Node>& node = record_->node;
    for (int i = 0; i < node->getNumChildren(); ++i) graphs.emplace_back(node->getChild(i));
}

// The owner must hold a node too: an empty graph cannot be used to detach this one. RemoveSubGraph
// on the parent does that.
void CZKUNGraph::MoverToOwner(const CZKUNGraph& owner) { record_->node->setParent(owner.GetNode()); }

void CZKUNGraph::AddSubGraph(const CZKUNGraph& graph) { record_->node->addChild(graph.GetNode()); }

void CZKUNGraph::RemoveSubGraph(const CZKUNGraph& graph) { record_->node->removeChild(graph.GetNode()); }

void CZKUNGraph::RenderHighlight(float r, float g, float b, float a) {
    const vec4 colour(r, g, b, a);
    // A std::function and not a plain lambda, because the body calls itself by name.
    const std::function<void(const Ptr<Node>&)> highlight = [&](const Ptr<Node>& node) {
        // Recursing before the type checks means that children of dummies and GUI objects are
        // still drawn, though these nodes themselves are not.
        for (int i = 0; i < node->getNumChildren(); ++i) highlight(node->getChild(i));
        const Ptr<Unigine::Object> object = Unigine::Object::cast(node);
        if (!object || object->getType() == Node::OBJECT_GUI) return;
        // The object's outline box is the visualizer's highlight.
        Unigine::Visualizer::get()->renderBoundBox(object->getBoundBox(), object->getWorldTransform(), colour);
    };
    highlight(record_->node);
}

int CZKUNGraph::GetId() const { return record_->node->getID(); }

std::wstring CZKUNGraph::GetName() const { return CZKTLStrTool::CvtUtf8ToWStr(record_->node->getName()); }

bool CZKUNGraph::GetBoundingBox(ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box) const {
    const WorldBoundBox world = record_->node->getWorldBoundBox();
    // Must come before the first AddPosition, or a node without geometry would still alter the
    // caller's box.
    if (!world.isValid()) return false;
    // The two opposite corners are enough to make the box enclose the whole world box, and what it
    // held before stays inside.
    box.AddPosition(CvtDVec3ToPosition(world.minimum));
    box.AddPosition(CvtDVec3ToPosition(world.maximum));
    return true;
}

bool CZKUNGraph::IsVisibile() const { return record_->node->isEnabled() != 0; }

void CZKUNGraph::SetVisibile(bool visible) { record_->node->setEnabled(visible ? 1 : 0); }

CZKIMTransf CZKUNGraph::GetModMatrix() const { return CvtDMat4ToTransf(record_->node->getTransform()); }

void CZKUNGraph::SetModMatrix(const CZKIMTransf& transf) { record_->node->setTransform(CvtTransfToDMat4(transf)); }

CZKIMTransf CZKUNGraph::GetWorldModMatrix() const { return CvtDMat4ToTransf(record_->node->getWorldTransform()); }

void CZKUNGraph::SetWorldModMatrix(const CZKIMTransf& transf) {
    record_->node->setWorldTransform(CvtTransfToDMat4(transf));
}

}  // namespace ZKSmartUnigine
