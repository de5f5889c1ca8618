#pragma once

// The segment state of a walk along a polyline path. Distances are metres;
// the actor turns onto each segment's direction in the x-y plane.
#include <optional>

#include "platform/geomodel/CZKIMLineSegment.h"
#include "platform/geomodel/CZKIMPolyline3D.h"
#include "platform/geomodel/CZKIMVector.h"

namespace ZKSmartUnigine {

struct CZKUNPathWalker {
    using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;
    using CZKIMVector = ZKIM::GeometryPrimitiveResource::CZKIMVector;

    struct Start {
        CZKIMPosition position;
        CZKIMVector direction;
    };
    struct Step {
        bool pathEnd = false;
        bool segmentChanged = false;
        std::optional<CZKIMPosition> position;
        CZKIMVector direction;
    };

    // Where a walk from pos starts. The path has at least two points.
    Start StartAt(const CZKIMPosition& pos);
    // One frame's correction of an actor at pos.
    Step StepFrom(const CZKIMPosition& pos);
    // False, nothing changed, when the path has no such segment.
    bool SelectSegment(int i);
    // End minus begin in the x-y plane, normalised, negated in reverse.
    CZKIMVector FlatDirection() const;
    // End minus begin, normalised.
    CZKIMVector SegmentDirection() const;

    ZKIM::GeometryPrimitiveResource::CZKIMLineSegment segment;
    ZKIM::GeometryPrimitiveResource::CZKIMLineSegment flatSegment;
    double flatLength = 0.0;
    int index = 0;
    bool reverse = false;
    ZKIM::GeometryPrimitiveResource::CZKIMPolyline3D path;
    bool followHeight = false;
    bool loop = false;

private:
    Start StartOfPath();
    // The first segment within 0.1 of pos, else the nearest one.
    int SegmentAt(const CZKIMPosition& pos) const;
};

}  // namespace ZKSmartUnigine
