#pragma once

namespace ZKSmartTool {

// Receives the pen strokes of SHX text as polylines.
class IGlyphCallback
{
public:
    virtual void BeginStroke() = 0;
    // The first point after BeginStroke starts the polyline.
    virtual void AddStrokePoint(double x, double y) = 0;
    virtual void EndStroke() = 0;

protected:
    virtual ~IGlyphCallback() = default;
};

}  // namespace ZKSmartTool
