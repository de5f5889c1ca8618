#pragma once

// Lets the owner of scene objects take nodes out of a node-file pack: the
// packer asks it about every node it meets.
#include "core/engine/scene/object/IZKUNSceneObject.h"
#include "platform/engine/Node.h"

namespace ZKSmartUnigine {

class IZKUNNodeExportCall {
public:
    // True when the node belongs to a scene object and is exported through it;
    // the packer then writes neither the node nor its children.
    virtual bool FilterNode(Unigine::Ptr<Unigine::Node> node) {
        (void)node;
        return false;
    }
    // The scene object owning the node; null when there is none.
    virtual IZKUNSceneObject* GetNodeObject(Unigine::Ptr<Unigine::Node> node) {
        (void)node;
        return nullptr;
    }
    virtual ~IZKUNNodeExportCall() = default;
};

}  // namespace ZKSmartUnigine
