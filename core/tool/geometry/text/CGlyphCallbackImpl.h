#pragma once

#include <vector>

#include "core/tool/geometry/text/IGlyphCallback.h"
#include "platform/geomodel/CZKIMLineSegment.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartTool {

// Collects SHX strokes as line segments (z = 0), one per pair of consecutive points.
class CGlyphCallbackImpl : public IGlyphCallback
{
public:
    void BeginStroke() override;
    void AddStrokePoint(double x, double y) override;
    void EndStroke() override;

    std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPosition> points;
    std::vector<ZKIM::GeometryPrimitiveResource::CZKIMLineSegment> segments;
};

}  // namespace ZKSmartTool
