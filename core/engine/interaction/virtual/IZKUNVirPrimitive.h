#pragma once

#include <string>
#include <vector>

#include "core/engine/interaction/virobj/IZKUNVirObj.h"
#include "platform/format/SZKFTGuid.h"
#include "platform/geomodel/CZKIMPosition.h"
#include "platform/geomodel/CZKIMTransf.h"
#include "platform/geomodel/CZKIMVector.h"
#include "platform/zkg/SZKLGZkgAttr.h"

namespace ZKSmartUnigine {

// Points, lines or a filled polygon that its owner fills and flushes.
// Primitive modes: 0 points, 1 connected line, 2 separate segments, 3 image
// points, 4 filled polygon.
class IZKUNVirPrimitive : public IZKUNVirObj {
public:
    virtual void SetPrimitiveMode(int mode) = 0;
    virtual void SetImage(const std::wstring& path) = 0;
    virtual void SetTransform(const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transform) = 0;
    // The new vertex's index.
    virtual int AddVertex(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& position, float size,
                          const ZKIM::GeometryPrimitiveResource::CZKIMVector& normal) = 0;
    // Replaces every vertex; missing sizes are 0. The number of positions.
    virtual int SetVertices(const std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPosition>& positions,
                            const std::vector<int>& sizes) = 0;
    virtual void SetVertexPosition(int index, const ZKIM::GeometryPrimitiveResource::CZKIMPosition& position) = 0;
    virtual void SetVertexNormal(int index, const ZKIM::GeometryPrimitiveResource::CZKIMVector& normal) = 0;
    virtual void SetVertexSize(int index, float size) = 0;
    // Changes show only after a flush.
    virtual void Flush() = 0;
    virtual void SetCoordMode(int mode) = 0;
    virtual void SetMaterialGuid(const ZKSmartFormat::SZKFTGuid& guid) = 0;
    virtual void SetColor(const ZKSmartZkg::SZKLGZkgClr& colour) = 0;
    virtual void SetSize(float size) = 0;
    virtual void SetDepthTest(bool on) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetTwoSided(bool on) = 0;
};

}  // namespace ZKSmartUnigine
