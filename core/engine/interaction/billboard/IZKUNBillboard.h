#pragma once

#include <string>
#include <vector>

#include "core/engine/interaction/virobj/IZKUNVirObj.h"
#include "core/engine/wrap/graph/CZKUNGraph.h"
#include "platform/geomodel/CZKIMPosition.h"
#include "platform/zkg/SZKLGZkgAttr.h"

namespace ZKSmartUnigine {

// A camera-facing panel of image quads, thick lines and square markers laid
// out in panel pixels (x right, y down; one pixel is one world unit). Indices
// of each family count from its oldest remaining entry: a negative index
// means every entry, one past the end nothing. Adds return -1 on failure.
class IZKUNBillboard : public IZKUNVirObj {
public:
    virtual CZKUNGraph GetGraph() const = 0;
    virtual void SetSize(float width, float height) = 0;
    virtual void SetPosition(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& position) = 0;
    virtual void SetMaxVisibleDistance(float distance) = 0;
    virtual void SetMinVisibleDistance(float distance) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;

    virtual int AddImageQuad(float left, float bottom, float right, float top) = 0;
    virtual void SetImageQuadColor(const ZKSmartZkg::SZKLGZkgClr& colour, int index) = 0;
    // An empty path does nothing.
    virtual void SetImageQuadImage(const std::wstring& path, int index) = 0;
    // Images shown one per frame, looping.
    virtual void SetImageQuadFrames(const std::vector<std::wstring>& paths, int index) = 0;
    virtual void RemoveImageQuad(int index) = 0;

    virtual int AddLine(float x0, float y0, float x1, float y1, float width) = 0;
    virtual void SetLineColor(const ZKSmartZkg::SZKLGZkgClr& colour, int index) = 0;
    virtual void SetLineImage(const std::wstring& path, int index) = 0;
    virtual void RemoveLine(int index) = 0;

    virtual int AddMarker(float x, float y, float halfSize) = 0;
    virtual void SetMarkerColor(const ZKSmartZkg::SZKLGZkgClr& colour, int index) = 0;
    virtual void SetMarkerImage(const std::wstring& path, int index) = 0;
    virtual void RemoveMarker(int index) = 0;
};

}  // namespace ZKSmartUnigine
