#pragma once

namespace ZKIM {

// Process-wide tolerances of the geometry model.
class CZKIMGeoModelConfig
{
public:
    // One-time set-up; safe to call more than once.
    static void InitGeoModel();

    // Absolute distance tolerance, in model length units.
    static double getabs();
    // Normal tolerance: largest sine (parallel test) or cosine (perpendicular
    // test) between two unit vectors that still counts as zero.
    static double getnor();
};

}  // namespace ZKIM
