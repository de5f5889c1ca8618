#pragma once

// What a scene object needs of the scene that holds it: the node registry, the
// GUID index, the spatial index and preview images. The scene manager is the host.
#include <set>
#include <vector>

#include "core/engine/wrap/graph/CZKUNGraph.h"
#include "core/engine/wrap/image/CZKUNImage.h"
#include "core/tool/geometry/CZKTLSpatialMgr.h"
#include "platform/engine/Node.h"
#include "platform/format/SZKFTGuid.h"
#include "platform/geomodel/CZKIMBoundingBox.h"

namespace ZKSmartUnigine {

class CZKUNSceneObject;

class IZKUNSceneNodeHost {
public:
    // A node that is not attached goes under the scene root.
    virtual void RegisterNode(const Unigine::Ptr<Unigine::Node>& node, const ZKSmartFormat::SZKFTGuid& guid,
                              bool attached) = 0;
    // Forgets the node; one that is not attached is deleted with its children.
    virtual void UnregisterNode(const Unigine::Ptr<Unigine::Node>& node, bool attached) = 0;
    // Null before the scene is set up.
    virtual ZKSmartTool::CZKTLSpatialMgr* GetSpatialMgr() = 0;
    // Before the object's GUID set becomes guids.
    virtual void ChangeGuidSet(CZKUNSceneObject& object, const std::set<ZKSmartFormat::SZKFTGuid>& guids) = 0;
    // The graphs' nodes seen from above the box into a width x height image;
    // the nodes are back under their own parents afterwards.
    virtual bool RenderPreview(const std::vector<CZKUNGraph>& graphs,
                               const ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box, int width, int height,
                               CZKUNImage& image, bool renderFirst) = 0;

protected:
    ~IZKUNSceneNodeHost() = default;
};

}  // namespace ZKSmartUnigine
