#pragma once

// A handle on one engine scene node for code that sees no engine type: walks
// and edits the node tree, reads and sets transforms and reads boxes. Graphs
// never create or delete nodes; each holds one reference of its own. Every
// member but construction, assignment and IsValid needs a held node.
#include <string>
#include <vector>

#include "platform/engine/Node.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMTransf.h"

namespace ZKSmartUnigine {

class CZKUNGraph {
public:
    CZKUNGraph();
    // Empty for an empty pointer.
    CZKUNGraph(const Unigine::Ptr<Unigine::Node>& node);
    CZKUNGraph(const CZKUNGraph& other);
    ~CZKUNGraph();
    CZKUNGraph& operator=(const CZKUNGraph& other);

    // By engine node id.
    bool operator==(const CZKUNGraph& other) const;
    bool operator!=(const CZKUNGraph& other) const;
    bool operator<(const CZKUNGraph& other) const;

    bool IsValid() const;
    Unigine::Ptr<Unigine::Node> GetNode() const;
    // Empty at a root.
    CZKUNGraph GetParentGraph() const;
    // Appends one graph per child, in child order.
    void GetSubGraphAry(std::vector<CZKUNGraph>& graphs) const;
    void MoverToOwner(const CZKUNGraph& owner);
    void AddSubGraph(const CZKUNGraph& graph);
    void RemoveSubGraph(const CZKUNGraph& graph);
    // Draws the objects of the subtree highlighted for this frame, children
    // first; GUI objects are left out.
    void RenderHighlight(float r, float g, float b, float a);

    int GetId() const;
    std::wstring GetName() const;
    // Grows the box by the node's world box; false, box unchanged, when the
    // subtree has no geometry.
    bool GetBoundingBox(ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box) const;
    bool IsVisibile() const;
    void SetVisibile(bool visible);
    // Relative to the parent.
    ZKIM::GeometryPrimitiveResource::CZKIMTransf GetModMatrix() const;
    void SetModMatrix(const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf);
    ZKIM::GeometryPrimitiveResource::CZKIMTransf GetWorldModMatrix() const;
    void SetWorldModMatrix(const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf);

private:
    Unigine::Ptr<Unigine::Node> GetNodeOrEmpty() const;

    struct Record;
    Record* record_ = nullptr;
};

}  // namespace ZKSmartUnigine
