#pragma once

#include <string>
#include <vector>

#include "platform/engine/Node.h"

namespace Unigine {
namespace detail {

// Node files: <nodes version> with an optional property library and nested
// <node> elements. Loaded descendants belong to the world (links do not own);
// the top nodes go to the caller. A refused document is logged and gives no nodes.
bool readNodes(const Xml& document, std::vector<Ptr<Node>>& roots);
bool readNodesText(const char* text, std::vector<Ptr<Node>>& roots);
bool readNodesFile(const char* path, std::vector<Ptr<Node>>& roots);

// A "nodes" document of the subtrees; children of a layer go into its own file,
// written too when it has a path.
Ptr<Xml> writeNodes(const std::vector<Ptr<Node>>& nodes);
bool writeNodesFile(const char* path, const std::vector<Ptr<Node>>& nodes);

// A node file naming a material that isn't known warns once per name.
void warnMissingMaterial(const std::string& name);

// Reads the common parts of a "node" element and the kind's own; used by the readers.
struct NodeFileAccess {
    static Ptr<Node> read(const Xml& element, int depth);
    static void writeCommon(const Node& node, const Ptr<Xml>& xml);
    static bool readChildren(Node& node, const Xml& element, int depth);
};

}  // namespace detail
}  // namespace Unigine
