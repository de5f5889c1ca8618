#include "platform/geomodel/CZKIMComAlgorithm.h"

#include <algorithm>
#include <cmath>

namespace ZKIM {
namespace ALGORITHM {

bool CZKIMComAlgorithm::CalCenter(const CZKIMPosition& start, const CZKIMPosition& end, const CZKIMVector& normal,
                                  double bulge, CZKIMPosition& centre)
{
    const CZKIMVector chord = end - start;
    const double length = chord.len();
    if (bulge == 0.0 || !std::isfinite(bulge) || length == 0.0)
        return false;
    const CZKIMVector left = (normal * chord).normalise();
    if (left == CZKIMVector())
        return false;
    // Distance from the chord's middle to the centre: (L / 2) cot(sweep / 2)
    // with tan(sweep / 4) = bulge, i.e. L (1 - b^2) / (4 b); negative means the
    // centre lies to the right of the chord.
    const double offset = length * (1.0 - bulge * bulge) / (4.0 * bulge);
    centre = start + chord * 0.5 + left * offset;
    return true;
}

bool CZKIMComAlgorithm::GetValidPlane(const CZKIMPosition& p0, const CZKIMPosition& p1, const CZKIMPosition& p2,
                                      double tol)
{
    const double longest = std::max({p0.DistToPt(p1), p1.DistToPt(p2), p2.DistToPt(p0)});
    if (longest == 0.0)
        return false;
    // Twice the area over the longest edge: the height of the third point.
    const double height = ((p1 - p0) * (p2 - p0)).len() / longest;
    return height > tol;
}

bool CZKIMComAlgorithm::GetValidPlane(const CZKIMPosition& p0, const CZKIMPosition& p1, const CZKIMPosition& p2,
                                      double tol, CZKIMPlane& plane)
{
    if (!GetValidPlane(p0, p1, p2, tol))
        return false;
    plane = CZKIMPlane(p0, (p1 - p0) * (p2 - p0));
    return true;
}

double CZKIMComAlgorithm::DegreesToRadians(double degrees)
{
    return degrees * M_PI / 180.0;
}

double CZKIMComAlgorithm::RadiansToDegrees(double radians)
{
    return radians * 180.0 / M_PI;
}

}  // namespace ALGORITHM
}  // namespace ZKIM
