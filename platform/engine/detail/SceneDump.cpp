/*
 * Turns live nodes into indented text by walking down from a node. dumpNode() writes one line,
 * then recurses into the children and after them into the nodes placedUnder() finds. dumpScene()
 * starts such a walk at each registered node that has no parent and is not placed under another;
 * dumpSubtree() starts at the node it is given.
 */
#include "platform/engine/detail/SceneDump.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "platform/engine/Objects.h"
#include "platform/engine/detail/NodeRegistry.h"

namespace Unigine {
namespace detail {

namespace {

std::string rounded(double value) {
    const double r = std::round(value * 1000.0) / 1000.0;
    char text[32];
    // A small negative value rounds to minus zero: -0.0004 becomes -0.4, then -0. The comparison
    // holds for it too, so "0" is printed and not "-0". %g keeps six significant digits, so
    // 12345.678 comes out as 12345.7.
    std::snprintf(text, sizeof text, "%g", r == 0.0 ? 0.0 : r);
    return text;
}

// Nodes shown under node that are not its children: a reference's root, a
// world cluster's references.
std::vector<const Node*> placedUnder(const Node& node) {
    std::vector<const Node*> placed;
    if (node.getType() == Node::NODE_REFERENCE) {
        // A reference without a root adds nothing, so the list holds no null for it.
        if (const Ptr<Node> root = static_cast<const NodeReference&>(node).getReference()) placed.push_back(root.get());
    } else if (node.getType() == Node::WORLD_CLUSTER || node.getType() == Node::WORLD_CLUTTER) {
        const auto& instances = static_cast<const WorldInstances&>(node);
        for (int i = 0; i < instances.getNumReferences(); ++i) placed.push_back(instances.getReference(i).get());
    }
    return placed;
}

void dumpNode(const Node& node, int depth, std::string& out) {
    out += std::string(size_t(depth) * 2, ' ') + node.getTypeName() + " " + std::to_string(node.getID()) + " \"" +
           node.getName() + "\" " + (node.isEnabled() ? "on" : "off") + " [";
    const Math::dmat4 world = node.getWorldTransform();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            out += (row || column ? " " : "") + rounded(world.get(row, column));
    out += "]";
    if (node.isObject()) {
        const Object& object = static_cast<const Object&>(node);
        for (int s = 0; s < object.getNumSurfaces(); ++s)
            out += std::string(" ") + object.getSurfaceName(s) + ":" + object.getMaterialName(s);
        if (node.getType() == Node::OBJECT_MESH_CLUSTER)
            out += " instances:" + std::to_string(static_cast<const ObjectMeshCluster&>(node).getNumMeshes());
    } else if (node.getType() == Node::DECAL_MESH) {
        const Ptr<Material> material = static_cast<const DecalMesh&>(node).getMaterial();
        // A decal without a material still gets its label, with an empty name.
        out += std::string(" decal:") + (material ? material->getName() : "");
    }
    out += "\n";
    for (int i = 0; i < node.getNumChildren(); ++i) dumpNode(*node.getChild(i), depth + 1, out);
    for (const Node* placed : placedUnder(node)) dumpNode(*placed, depth + 1, out);
}

}  // namespace

std::string dumpSubtree(const Node& node) {
    std::string out;
    dumpNode(node, 0, out);
    return out;
}

std::string dumpScene() {
    // Placed nodes may have no parent, so they would also be printed at top level. They are
    // collected in a full pass first, because the registry may list one before the node that
    // places it.
    std::set<const Node*> shownElsewhere;
    for (const auto& [id, node] : NodeRegistry::get().nodes())
        for (const Node* placed : placedUnder(*node)) shownElsewhere.insert(placed);
    std::string out;
    for (const auto& [id, node] : NodeRegistry::get().nodes())
        if (!node->getParent() && !shownElsewhere.count(node)) dumpNode(*node, 0, out);
    return out;
}

}  // namespace detail
}  // namespace Unigine
