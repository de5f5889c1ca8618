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

// Destroys the node with its descendants.
void destroySubtree(const Ptr<Node>& node);

// A node file naming a material that isn't known warns once per name.
void warnMissingMaterial(const std::string& name);

// One load of node files: a call of the readers or a world's nodes, with the
// layer and reference files it opens in turn (each read from disk once).
// Their nesting is bounded, but that bounds the depth only: a file naming
// itself twice would open 2^32 files.
// So the files one load opens and the nodes it makes are bounded too. Past any
// bound the load is refused with the reason logged, and every reader of it
// destroys what it made and gives no nodes.
class NodeLoad {
public:
    static constexpr int MAX_FILES = 100000;
    static constexpr int MAX_NODES = 1000000;

    // What the reader reads, named in the reason of a refusal.
    explicit NodeLoad(const char* source);
    ~NodeLoad();
    NodeLoad(const NodeLoad&) = delete;
    NodeLoad& operator=(const NodeLoad&) = delete;

    // True once the running load went past a bound.
    static bool isRefused();
    // Counts the file of this reader, or a node of the running load; false
    // past the bound.
    bool countFile() const;
    static bool countNode();
    // The document of the file, read once per load; empty when unreadable.
    static Ptr<Xml> readDocument(const char* path);
    // What a reader of the load gives: read, unless the load was refused;
    // then the roots and their subtrees are destroyed.
    static bool finish(bool read, std::vector<Ptr<Node>>& roots);

private:
    std::string outerSource_;
};

// Reads the common parts of a "node" element and the kind's own; used by the readers.
struct NodeFileAccess {
    static Ptr<Node> read(const Xml& element, int depth);
    static void writeCommon(const Node& node, const Ptr<Xml>& xml);
    static bool readChildren(Node& node, const Xml& element, int depth);
};

}  // namespace detail
}  // namespace Unigine
