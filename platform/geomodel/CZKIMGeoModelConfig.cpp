#include "platform/geomodel/CZKIMGeoModelConfig.h"

namespace ZKIM {

namespace {
constexpr double absoluteTolerance = 1e-6;
constexpr double normalTolerance = 1e-6;
}  // namespace

void CZKIMGeoModelConfig::InitGeoModel()
{
    // The tolerances are constants; nothing needs setting up on this platform.
}

double CZKIMGeoModelConfig::getabs()
{
    return absoluteTolerance;
}

double CZKIMGeoModelConfig::getnor()
{
    return normalTolerance;
}

}  // namespace ZKIM
