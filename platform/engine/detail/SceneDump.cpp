#include "platform/engine/detail/SceneDump.h"

#include <cmath>
#include <cstdio>

#include "platform/engine/Objects.h"
#include "platform/engine/detail/NodeRegistry.h"

namespace Unigine {
namespace detail {

namespace {

std::string rounded(double value) {
    const double r = std::round(value * 1000.0) / 1000.0;
    char text[32];
    std::snprintf(text, sizeof text, "%g", r == 0.0 ? 0.0 : r);
    return text;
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
    }
    out += "\n";
    for (int i = 0; i < node.getNumChildren(); ++i) dumpNode(*node.getChild(i), depth + 1, out);
    if (node.getType() == Node::NODE_REFERENCE) {
        const Ptr<Node> root = static_cast<const NodeReference&>(node).getReference();
        if (root) dumpNode(*root, depth + 1, out);
    }
}

}  // namespace

std::string dumpScene() {
    std::string out;
    for (const auto& [id, node] : NodeRegistry::get().nodes()) {
        if (node->getParent()) continue;
        bool referenced = false;
        for (const auto& [otherId, other] : NodeRegistry::get().nodes())
            if (other->getType() == Node::NODE_REFERENCE &&
                static_cast<const NodeReference*>(other)->getReference().get() == node)
                referenced = true;
        if (!referenced) dumpNode(*node, 0, out);
    }
    return out;
}

}  // namespace detail
}  // namespace Unigine
