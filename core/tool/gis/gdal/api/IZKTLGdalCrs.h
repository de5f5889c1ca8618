#pragma once

namespace ZKSmartTool {

// A spatial reference system made by the GDAL library. Its coordinates put
// longitude (easting) before latitude (northing) whatever the authority's
// axis order.
class IZKTLGdalCrs
{
public:
    virtual ~IZKTLGdalCrs() = default;

    // Whether the authority's first axis runs north (latitude or northing first).
    virtual bool NorthFirst() const = 0;
};

// A transformation between two reference systems of the GDAL library; one
// thread at a time.
class IZKTLGdalCoordTransform
{
public:
    virtual ~IZKTLGdalCoordTransform() = default;

    // False when the point cannot be transformed; it may then be changed.
    virtual bool Transform(double& x, double& y, double& z) = 0;
};

}  // namespace ZKSmartTool
