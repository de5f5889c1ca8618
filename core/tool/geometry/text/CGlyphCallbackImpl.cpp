#include "core/tool/geometry/text/CGlyphCallbackImpl.h"

namespace ZKSmartTool {

void CGlyphCallbackImpl::BeginStroke()
{
    points.clear();
}

void CGlyphCallbackImpl::AddStrokePoint(double x, double y)
{
    points.emplace_back(x, y, 0.0);
}

// The points are kept until the next BeginStroke.
void CGlyphCallbackImpl::EndStroke()
{
    for (std::size_t i = 1; i < points.size(); ++i)
        segments.emplace_back(points[i - 1], points[i]);
}

}  // namespace ZKSmartTool
