#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/tool/geometry/PyramidRecords.h"
#include "platform/geomodel/CZKIMPosition.h"
#include "platform/zkg/SZKLGZkgGeo.h"

namespace ZKSmartTool {

class IZKTLI3sLayer;

// One node of an I3S scene layer. Names handed out are relative to the layer
// folder and begin with "/"; the caller fetches those files before the next step.
class IZKTLI3sNode
{
public:
    // Deletes the child nodes first.
    virtual ~IZKTLI3sNode() = default;

    // Node path + "/3dNodeIndexDocument.json".
    virtual std::wstring GetNodeFile() const = 0;
    virtual bool IsLoaded() const = 0;
    virtual bool HasGeometry() const = 0;
    virtual IZKTLI3sNode* GetParent() const = 0;
    virtual IZKTLI3sLayer* GetLayer() const = 0;
    // The children, made once on the first call with `create`; owned by this node.
    virtual std::vector<IZKTLI3sNode*> GetSubNodeAry(bool create) = 0;
    virtual std::wstring GetId() const = 0;
    virtual std::int32_t GetLevel() const = 0;
    virtual ZKIM::GeometryPrimitiveResource::CZKIMPosition GetMbsCenter() const = 0;
    virtual double GetMbsRadius() const = 0;
    // "maxError" of the "maxScreenThreshold" selection, 0 without one.
    virtual double GetLodThreshold() const = 0;
    // Reads the node index document; false without it or without a bounding sphere.
    virtual bool LoadNode() = 0;
    // Appends the names of the feature data and shared resource documents.
    virtual bool GetResFileAry(std::vector<std::wstring>& names) const = 0;
    // Reads those documents and appends the names of the geometry buffers and
    // textures; false when no feature data document could be read.
    virtual bool LoadFeatureData(std::vector<std::wstring>& names) = 0;
    // Decodes the geometry buffers into triangle batches per material, the
    // textures into images named by GUID, and appends the new feature ids; the
    // batch id of a vertex is the position of its feature id in `featureIds`.
    // False, with the outputs untouched, for a buffer description with an
    // unknown value type.
    virtual bool LoadGeometry(std::map<ZKSmartPyramid::SZKTLMat, ZKSmartPyramid::SZKTLTrangleGether>& matMap,
                              std::map<std::wstring, ZKSmartZkg::SZKLGZkgGeoImage>& images,
                              std::vector<std::int32_t>& featureIds) = 0;
};

}  // namespace ZKSmartTool
